// The draw target: a resizable window ("Plonkaroo", F11 toggles fullscreen
// desktop) or an off-screen software image for headless runs. Both draw
// through one SDL_Renderer into a frame that stays readable after it is
// shown, so the last drawn frame can be captured at any time.
//
// The window draws with the graphics card (vsync) where there is one. Where
// OpenGL would only be a software rasteriser (llvmpipe and the like) it draws
// with SDL's software renderer straight into the window's shared memory
// image: the same pictures for a fraction of the processor time and memory.
// SDL_RENDER_DRIVER still chooses when set.
//
// The window's drawing calls are recorded during the frame and carried out at
// EndFrame; a frame whose calls are the same as the last shown frame's (a
// menu at rest) is neither drawn nor shown again. A frame with the same calls
// but a few changed ones (a pulsing icon, a turning ring) is drawn again only
// inside the rectangle that covers what changed, old place and new; the
// software renderer shows only that rectangle too. Headless targets draw at
// once.
//
// Per frame (DrawSystem does this): BeginFrame(clear colour), drawing calls,
// EndFrame(). BeginFrame keeps eng::Screen at the target's pixel size.
// The app passes every SDL event to HandleEvent.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <SDL2/SDL.h>

#include "engine/core/math.h"
#include "engine/core/screen.h"
#include "engine/core/transform.h"
#include "engine/render/sdl_ptr.h"
#include "engine/render/sprite_cache.h"
#include "engine/render/text_cache.h"

namespace eng {

class Renderer {
  public:
    // Off-screen software target; needs no video driver.
    static std::unique_ptr<Renderer> CreateHeadless(int width = Screen::kReferenceWidth,
                                                    int height = Screen::kReferenceHeight);
    // A window; initialises SDL video. nullptr (with a logged reason) when no
    // window can be made: a start-up failure for the caller to report.
    static std::unique_ptr<Renderer> CreateWindow(int width = Screen::kReferenceWidth,
                                                  int height = Screen::kReferenceHeight);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    bool headless() const { return !window_; }
    SDL_Renderer* sdl() const { return renderer_.get(); }
    SDL_Window* window() const { return window_.get(); }
    int width() const { return width_; }
    int height() const { return height_; }
    std::uint64_t frame() const { return frame_; }
    // Frames actually drawn and shown (window) or drawn (headless).
    std::uint64_t presented() const { return presented_; }
    // Window: the pixels drawn again for the last frame shown (its width
    // times its height when it was drawn whole).
    std::uint64_t redrawnPixels() const { return redrawnPixels_; }
    // The window presents in step with the display (vsync).
    bool vsync() const { return vsync_; }
    // The SDL renderer's name ("software", "opengl", ...).
    std::string driverName() const;

    void BeginFrame(Color clear);
    // Window: shows the frame. Headless: keeps it. Ages the caches.
    void EndFrame();
    // F11 and window resizes; returns whether the event was used.
    bool HandleEvent(const SDL_Event& e);
    void ToggleFullscreen();
    // A new size, as a player dragging the window's edge would give it: the
    // window asks for it (the size follows with SDL's resize event); the
    // off-screen target takes it at once (its cached pictures are made anew).
    void Resize(int width, int height);
    bool fullscreen() const { return fullscreen_; }

    // The last drawn frame as a 32-bit RGBA surface (byte order R, G, B, A).
    SurfacePtr Capture();
    // Writes the last drawn frame as PNG with the crash-safe writer
    // (engine/storage/file_io.h: a fresh temporary file, never through a
    // link, flushed, renamed over `path`); false, with a warning naming the
    // file, when it cannot, and an earlier file at `path` is then untouched.
    bool SavePng(const std::string& path);
    // The last drawn frame encoded as PNG; false when it cannot be.
    bool EncodePng(std::string& out);

    // Drawing. `m` maps local units (y up) to target pixels (y down).
    void FillRect(const Affine& m, Rect local, Color color);
    // uv is in texture fractions with v = 0 at the top edge of `local`.
    void DrawTexture(SDL_Texture* texture, const Affine& m, Rect local, Rect uv, Color tint);
    void DrawGeometry(SDL_Texture* texture, std::span<const SDL_Vertex> vertices,
                      std::span<const int> indices);
    // Limits drawing to a pixel rectangle; nullptr lifts the limit.
    void SetClip(const SDL_Rect* clip);

    // The pixels that drawing calls cover, for a map of what was drawn
    // where: OpenTally starts an empty rectangle, each call from then on
    // grows it by its pixel bounds (within the target), CloseTally returns it
    // (w = 0 when nothing showed) and stops.
    void OpenTally();
    SDL_Rect CloseTally();

    // A map of what a frame draws where (DrawSystem::Map): while one is
    // kept, drawers that draw many parts (a canvas) add an entry per part.
    struct Drawn {
        std::string path, type;
        SDL_Rect rect{};
        std::string text;  // labels: the text and its pixel size
        int pixels = 0;
    };
    std::vector<Drawn>* map() const { return map_; }
    // Whether labels are drawn while mapping.
    bool mapTexts() const { return mapTexts_; }
    void SetMap(std::vector<Drawn>* map, bool texts) {
        map_ = map;
        mapTexts_ = texts;
    }

    SpriteCache& sprites() { return *sprites_; }
    TextCache& text() { return *text_; }

    static SDL_Color ToSdl(Color c);

  private:
    Renderer() = default;
    // The set-up both targets share once their SDL renderer exists.
    void Ready();
    void SyncSize();
    // Window: replays the recorded calls into the frame texture; inside
    // `area` only, when given.
    void Replay(const SDL_Rect* area);
    std::uint64_t RecordedHash() const;

    struct Call {
        SDL_Texture* texture = nullptr;
        int firstVertex = 0, vertexCount = 0, firstIndex = 0, indexCount = 0;
        bool setsClip = false, clipped = false;
        SDL_Rect clip{};
        // A copy (or, without a texture, a filled rect) instead of triangles.
        bool copy = false;
        SDL_Rect src{}, dst{};
        int flip = SDL_FLIP_NONE;
        SDL_Color color{255, 255, 255, 255};
    };
    // The pixels a recorded call can touch, within `clip` (nullptr: the target).
    SDL_Rect Bounds(const Call& call, const std::vector<SDL_Vertex>& vertices,
                    const SDL_Rect* clip) const;
    // Whether a call draws the same pixels inside any rectangle as it would
    // whole (a copy pixel for pixel, a filled rect): only these may be cut.
    static bool Cuttable(const Call& call);
    // The rectangle to draw again for the recorded frame against the shown
    // one; false when the whole frame must be drawn.
    bool ChangedArea(SDL_Rect& area) const;
    // DrawTexture's path for unrotated quads; false when m rotates or shears.
    bool CopyAligned(SDL_Texture* texture, const Affine& m, Rect r, Rect uv, SDL_Color c);
    void Copy(const Call& call);
    void Tally(float x0, float y0, float x1, float y1);

    WindowPtr window_;
    SurfacePtr surface_;  // headless target
    RendererPtr renderer_;
    TexturePtr frameTexture_;  // window: the frame, kept readable after present
    std::unique_ptr<SpriteCache> sprites_;
    std::unique_ptr<TextCache> text_;
    int width_ = 0, height_ = 0;
    std::uint64_t frame_ = 0;
    std::uint64_t presented_ = 0;
    bool ownsVideo_ = false;
    bool vsync_ = false;
    bool fullscreen_ = false;
    SDL_Rect windowed_{};  // the window's place and size before fullscreen

    // The window's frame, as recorded.
    bool record_ = false;
    bool replaying_ = false;  // Replay is drawing the recorded calls
    Color clear_{};
    std::vector<Call> calls_;
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
    std::uint64_t shownHash_ = 0;
    // The last shown frame's calls, for ChangedArea.
    Color shownClear_{};
    std::vector<Call> shownCalls_;
    std::vector<SDL_Vertex> shownVertices_;
    std::vector<int> shownIndices_;
    bool partialShow_ = false;  // the window keeps its pixels between frames
    std::uint64_t redrawnPixels_ = 0;
    bool redraw_ = true;            // the next frame is drawn whatever it holds
    std::uint64_t sinceShown_ = 0;  // frames skipped in a row

    std::vector<Drawn>* map_ = nullptr;
    bool mapTexts_ = true;
    bool tallying_ = false;
    bool clipped_ = false;  // the limit SetClip set, for the tally
    SDL_Rect clip_{};
    float tally_[4] = {0, 0, 0, 0};  // x0, y0, x1, y1; x1 < x0 while empty
};

// A pixel of a 32-bit surface (as made by Capture).
SDL_Color PixelAt(const SDL_Surface& s, int x, int y);

}  // namespace eng
