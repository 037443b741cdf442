// Records the SDL drawing calls the engine makes while recording is on (the
// bench links with --wrap for each of them), so one frame's draw list can be
// replayed as bare SDL calls.
#pragma once

#include <vector>

#include <SDL2/SDL.h>

namespace bench {

struct DrawCall {
    enum class Kind { Clear, Clip, Geometry, Copy, CopyEx, FillRect };
    Kind kind = Kind::Geometry;
    SDL_Texture* texture = nullptr;
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
    bool hasRect = false;  // clip / copy destination given
    SDL_FRect src{}, dst{};
    bool hasSrc = false;
    double angle = 0;
    SDL_RendererFlip flip = SDL_FLIP_NONE;
    SDL_Color color{255, 255, 255, 255};
    SDL_Rect clip{};
};

// Starts or stops recording; Take() hands over what was recorded.
void Record(bool on);
std::vector<DrawCall> Take();

}  // namespace bench
