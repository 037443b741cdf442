// Text rendered by SDL_ttf into textures of the owning renderer. Text is
// rendered white and tinted when drawn, so a colour change (or a colour
// tween) reuses the same texture. Fonts: DejaVuSans.ttf and
// DejaVuSans-Bold.ttf in the font folder.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <tuple>

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include "engine/render/sdl_ptr.h"

namespace eng {

class TextCache {
  public:
    explicit TextCache(SDL_Renderer* renderer);
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    // Default /usr/share/fonts/truetype/dejavu; $PLONK_FONT_DIR overrides it.
    static const std::string& FontDir();
    static void SetFontDir(std::string dir);

    enum class Align { Left, Center, Right };
    struct Rendered {
        SDL_Texture* texture = nullptr;
        int w = 0, h = 0;  // pixels
    };
    // The text at pixelSize, broken into lines no wider than wrapWidth
    // pixels (0: only at line feeds). Empty when the text is empty or the
    // font is missing (which warns once).
    Rendered Get(const std::string& text, int pixelSize, bool bold, int wrapWidth, Align align);

    void EndFrame(std::uint64_t frame, std::uint64_t keepFrames = 120);
    std::size_t textureCount() const { return textures_.size(); }

  private:
    TTF_Font* Font(bool bold, int size);
    struct Entry {
        TexturePtr texture;
        int w = 0, h = 0;
        std::uint64_t lastUsed = 0;
    };
    using Key = std::tuple<std::string, int, bool, int, int>;

    SDL_Renderer* renderer_;
    bool ttfReady_ = false;
    std::map<std::pair<bool, int>, TTF_Font*> fonts_;
    std::map<Key, Entry> textures_;
    std::uint64_t frame_ = 0;
};

}  // namespace eng
