/*
 * Draws rects, textured quads and triangles through SDL, either into an off-screen surface or into
 * a window. A headless renderer hands each draw straight to SDL. A window renderer records the
 * draws and clips made after BeginFrame, and EndFrame hashes them and compares them with the frame
 * last shown: it then replays them all, replays just the changed area, or shows nothing new.
 * Replays go into a frame texture that keeps the picture between frames, which is what makes
 * partial redrawing and Capture possible. Each frame therefore needs BeginFrame, then its draws,
 * then EndFrame.
 */
#include "engine/render/renderer.h"

#include <cmath>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string_view>

#include <SDL2/SDL_image.h>
#ifdef __linux__
#include <unistd.h>
#endif
#if PLONK_HAVE_X11
#include <SDL2/SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

#include "engine/core/log.h"
#include "engine/core/screen.h"
#include "engine/storage/file_io.h"

namespace eng {

// Gives null, with a warning logged, when either the surface or its software renderer cannot be
// made. The renderer draws into surface_'s own memory, so the surface has to outlive it.
std::unique_ptr<Renderer> Renderer::CreateHeadless(int width, int height) {
    std::unique_ptr<Renderer> r(new Renderer());
    r->surface_.reset(
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888));
    if (r->surface_) r->renderer_.reset(SDL_CreateSoftwareRenderer(r->surface_.get()));
    if (!r->renderer_) {
        Log::Warn("RENDER", std::string("cannot make the off-screen target: ") + SDL_GetError());
        return nullptr;
    }
    r->Ready();
    return r;
}

// Needs renderer_ to be set. Both caches are tied to that one renderer, so Resize runs this again
// after putting a new one in place.
void Renderer::Ready() {
    SDL_SetRenderDrawBlendMode(renderer_.get(), SDL_BLENDMODE_BLEND);
    sprites_ = std::make_unique<SpriteCache>(renderer_.get());
    text_ = std::make_unique<TextCache>(renderer_.get());
    SyncSize();
}

namespace {

// Whether this machine may have a graphics card we can use: without a device
// node for one that this process may open, OpenGL could only be a software
// rasteriser, and loading it would cost tens of megabytes and a thread per
// core for nothing (Mesa stays loaded even after its renderer is dropped).
bool MayHaveGpu() {
#ifdef __linux__
    std::error_code ec;
    if (access("/dev/nvidia0", R_OK | W_OK) == 0) return true;
    // Given ec, a missing /dev/dri yields an empty range here instead of an exception.
    for (const auto& e : std::filesystem::directory_iterator("/dev/dri", ec)) {
        std::string name = e.path().filename().string();
        if ((name.starts_with("renderD") || name.starts_with("card")) &&
            access(e.path().c_str(), R_OK | W_OK) == 0)
            return true;
    }
    return false;
#else
    // No cheap test here, so the answer is yes, and CreateWindow finds a software rasteriser
    // afterwards by asking OpenGL itself.
    return true;
#endif
}

// Whether an OpenGL renderer runs on a software rasteriser (llvmpipe,
// softpipe, swrast): then SDL's own software renderer draws the same for less.
bool OnSoftwareRasteriser(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0) return false;
    std::string name = info.name ? info.name : "";
    if (name == "software") return true;
    // Drivers other than OpenGL are taken as they are; the string below exists for OpenGL alone.
    if (!name.starts_with("opengl")) return false;
    using GetString = const unsigned char* (*)(unsigned int);
    // Looked up at run time through SDL. glGetString answers for the current context, so the
    // renderer passed in must already exist.
    auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* text = get ? get(0x1F01 /* GL_RENDERER */) : nullptr;
    if (!text) return false;
    std::string gl = reinterpret_cast<const char*>(text);
    std::transform(gl.begin(), gl.end(), gl.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const char* soft : {"llvmpipe", "softpipe", "swrast", "software rasterizer"})
        if (gl.find(soft) != std::string::npos) return true;
    return false;
}

// With high DPI allowed the drawable may have more pixels than the window size says, so SyncSize
// asks the renderer for its output size. A null result is left to the caller to check.
WindowPtr OpenWindow(int width, int height) {
    return WindowPtr(SDL_CreateWindow("Plonkaroo", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                      width, height,
                                      SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI));
}

}  // namespace

std::unique_ptr<Renderer> Renderer::CreateWindow(int width, int height) {
    // The software renderer shows its frames through X's shared memory
    // image, not through a hidden OpenGL texture.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Log::Warn("RENDER", std::string("cannot start video: ") + SDL_GetError());
        return nullptr;
    }
    std::unique_ptr<Renderer> r(new Renderer());
    // Set before the steps below can fail: an early return destroys r, and its destructor then
    // gives the video subsystem back.
    r->ownsVideo_ = true;
    // SDL reads this hint when a texture is made, so it has to be set before the caches and the
    // frame texture exist.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    r->window_ = OpenWindow(width, height);
    if (!r->window_) {
        Log::Warn("RENDER", std::string("cannot open the window: ") + SDL_GetError());
        return nullptr;
    }
    // A driver named through SDL's hint is tried without looking for a card, and is kept even if
    // it turns out to be a software rasteriser.
    const char* forced = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    bool chosen = forced && *forced;
    if (chosen || MayHaveGpu()) {
        r->renderer_.reset(SDL_CreateRenderer(
            r->window_.get(), -1,
            SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC | SDL_RENDERER_TARGETTEXTURE));
        if (r->renderer_ && !chosen && OnSoftwareRasteriser(r->renderer_.get())) {
            // A fresh window: the OpenGL one would keep its driver loaded.
            r->renderer_.reset();
            r->window_ = OpenWindow(width, height);
            if (!r->window_) {
                Log::Warn("RENDER", std::string("cannot open the window: ") + SDL_GetError());
                return nullptr;
            }
        }
    }
    // Reached with no card found, with a failed accelerated renderer, and after a software
    // rasteriser was dropped above.
    if (!r->renderer_)  // no graphics card: the software renderer draws into the window
        r->renderer_.reset(SDL_CreateRenderer(r->window_.get(), -1,
                                              SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE));
    if (!r->renderer_) {
        Log::Warn("RENDER",
                  std::string("cannot make a renderer for the window: ") + SDL_GetError());
        return nullptr;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(r->renderer_.get(), &info);
    // SDL's software renderer reports vsync it cannot give.
    r->vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0 && info.name &&
                std::string_view(info.name) != "software";
    // From here on draws go into calls_ and reach SDL when EndFrame replays them.
    r->record_ = true;
    // The software renderer draws into the window's own image, which keeps
    // its pixels from one frame to the next.
    r->partialShow_ = info.name && std::string_view(info.name) == "software";
    Log::Write(std::string("RENDER: drawing with ") + (info.name ? info.name : "?") +
               (r->vsync_ ? " (vsync)" : ""));
    r->Ready();
    return r;
}

std::string Renderer::driverName() const {
    SDL_RendererInfo info{};
    if (!renderer_ || SDL_GetRendererInfo(renderer_.get(), &info) != 0 || !info.name) return {};
    return info.name;
}

Renderer::~Renderer() {
    // Textures go before their renderer, the renderer before its target.
    text_.reset();
    sprites_.reset();
    frameTexture_.reset();
    renderer_.reset();
    surface_.reset();
    window_.reset();
    if (ownsVideo_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// Brings width_, height_ and Screen in line with the real target. For a window it also makes the
// frame texture anew when the size has changed, and leaves that texture bound as the target.
void Renderer::SyncSize() {
    int w = width_, h = height_;
    if (surface_) {
        w = surface_->w;
        h = surface_->h;
    } else {
        // The window has to be the target while its size is asked: with the frame texture bound,
        // SDL would report the texture's size and a resize would go unnoticed.
        SDL_SetRenderTarget(renderer_.get(), nullptr);
        SDL_GetRendererOutputSize(renderer_.get(), &w, &h);
        // An output size of zero is raised to 1, since a texture cannot have an empty side.
        w = std::max(w, 1);
        h = std::max(h, 1);
        if (!frameTexture_ || w != width_ || h != height_) {
            // A new texture holds nothing of the last frame, so the next frame must not be skipped
            // or drawn in part.
            redraw_ = true;
            frameTexture_.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_ARGB8888,
                                                  SDL_TEXTUREACCESS_TARGET, w, h));
            if (!frameTexture_)
                Log::Warn("RENDER",
                          std::string("cannot make the frame texture: ") + SDL_GetError());
        }
        SDL_SetRenderTarget(renderer_.get(), frameTexture_.get());
    }
    width_ = w;
    height_ = h;
    Screen::SetSize(w, h);
}

// When recording, this just empties the lists, and Replay does the clearing. Otherwise the target
// is cleared at once. In both cases the background is opaque, whatever alpha the colour has.
void Renderer::BeginFrame(Color clear) {
    SyncSize();
    if (record_) {
        clear_ = clear;
        calls_.clear();
        vertices_.clear();
        indices_.clear();
        return;
    }
    SDL_RenderSetClipRect(renderer_.get(), nullptr);
    SDL_Color c = ToSdl(clear);
    SDL_SetRenderDrawColor(renderer_.get(), c.r, c.g, c.b, 255);
    SDL_RenderClear(renderer_.get());
}

namespace {
// 64-bit FNV-1a over raw bytes, enough to tell one frame's calls from another's.
void Mix(std::uint64_t& h, const void* data, std::size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) h = (h ^ p[i]) * 1099511628211ull;
}
// A window frame that has not changed is still drawn once a second, so a
// recycled texture address can never keep a stale picture for long.
constexpr std::uint64_t kMaxSkippedFrames = 60;
}  // namespace

// Covers the size, the background and what each call would draw. Two frames with equal hashes are
// taken to be the same picture, and EndFrame then shows nothing new.
std::uint64_t Renderer::RecordedHash() const {
    std::uint64_t h = 14695981039346656037ull;
    Mix(h, &width_, sizeof width_);
    Mix(h, &height_, sizeof height_);
    SDL_Color c = ToSdl(clear_);
    Mix(h, &c, sizeof c);
    for (const Call& call : calls_) {
        // The texture counts by its address, not by its pixels, so new contents at the same
        // address leave the hash as it was.
        Mix(h, &call.texture, sizeof call.texture);
        Mix(h, &call.vertexCount, sizeof call.vertexCount);
        Mix(h, &call.indexCount, sizeof call.indexCount);
        Mix(h, &call.setsClip, sizeof call.setsClip);
        if (call.setsClip && call.clipped) Mix(h, &call.clip, sizeof call.clip);
        if (call.copy) {
            Mix(h, &call.src, sizeof call.src);
            Mix(h, &call.dst, sizeof call.dst);
            Mix(h, &call.flip, sizeof call.flip);
            Mix(h, &call.color, sizeof call.color);
        }
    }
    // The vertices and indices of all calls are hashed in one go; the counts mixed in above say
    // which call owns which.
    Mix(h, vertices_.data(), vertices_.size() * sizeof(SDL_Vertex));
    Mix(h, indices_.data(), indices_.size() * sizeof(int));
    return h;
}

// The target pixels a call can touch, or an empty rect. The vertices are a parameter so that the
// same code measures this frame's calls and the shown ones. The clip has to be the one in force at
// that call, null for none.
SDL_Rect Renderer::Bounds(const Call& call, const std::vector<SDL_Vertex>& vertices,
                          const SDL_Rect* clip) const {
    SDL_Rect box{};
    if (call.copy) {
        box = call.dst;
    } else if (call.vertexCount > 0) {
        const SDL_Vertex* v = vertices.data() + call.firstVertex;
        float x0 = v[0].position.x, x1 = x0, y0 = v[0].position.y, y1 = y0;
        for (int i = 1; i < call.vertexCount; ++i) {
            x0 = std::min(x0, v[i].position.x);
            x1 = std::max(x1, v[i].position.x);
            y0 = std::min(y0, v[i].position.y);
            y1 = std::max(y1, v[i].position.y);
        }
        // A pixel of margin round what the triangles cover; far-off corners
        // are held to the target (the view below cuts them anyway).
        auto px = [](float f) { return static_cast<int>(std::clamp(f, -1e6f, 1e6f)); };
        // For x from 10.2 to 20.5 the box starts at 10 - 1 = 9 and ends at 21 + 1 = 22, so w is
        // 13.
        box = {px(std::floor(x0)) - 1, px(std::floor(y0)) - 1, 0, 0};
        box.w = px(std::ceil(x1)) + 1 - box.x;
        box.h = px(std::ceil(y1)) + 1 - box.y;
    }
    SDL_Rect view{0, 0, width_, height_}, out{};
    if (!SDL_IntersectRect(&box, clip ? clip : &view, &out)) return {};
    SDL_Rect seen{};
    if (!SDL_IntersectRect(&out, &view, &seen)) return {};
    return seen;
}

// Whether the call gives the same pixels under a smaller clip as it does whole. An unmirrored
// 32x32 to 32x32 copy does; the same source stretched to 64x64 does not, and ChangedArea then
// takes in its whole box.
bool Renderer::Cuttable(const Call& call) {
    if (!call.copy) return false;    // triangles: SDL steps their edges from the clip's corner
    if (!call.texture) return true;  // a filled rect
    // A scaled or mirrored copy works out its source pixels from the part
    // it draws, so a cut one may sample them a pixel apart.
    return call.flip == SDL_FLIP_NONE && call.src.w == call.dst.w && call.src.h == call.dst.h;
}

namespace {
// Widens area to take in r. An empty r changes nothing, and an empty area becomes r, so a caller
// can start from {}.
void Grow(SDL_Rect& area, const SDL_Rect& r) {
    if (r.w <= 0 || r.h <= 0) return;
    if (area.w <= 0 || area.h <= 0) {
        area = r;
        return;
    }
    SDL_UnionRect(&area, &r, &area);
}
// Sharing an edge is not meeting: x 0..10 and x 10..15 have no pixel in common.
bool Meets(const SDL_Rect& a, const SDL_Rect& b) {
    return a.w > 0 && a.h > 0 && b.w > 0 && b.h > 0 && SDL_HasIntersection(&a, &b);
}
// Drawing again more than this share of the target costs about as much as
// drawing it whole.
constexpr double kMostOfTheFrame = 0.6;
}  // namespace

// Compares this frame's calls with the shown ones, index by index, and collects where they differ.
// False means "draw the whole frame", and area is then not to be used. An added or removed call
// changes the count and ends in a whole redraw.
bool Renderer::ChangedArea(SDL_Rect& area) const {
    if (calls_.size() != shownCalls_.size() ||
        std::memcmp(&clear_, &shownClear_, sizeof clear_) != 0)
        return false;
    area = {};
    const SDL_Rect* clip = nullptr;
    for (std::size_t i = 0; i < calls_.size(); ++i) {
        const Call& a = calls_[i];
        const Call& b = shownCalls_[i];
        if (a.setsClip || b.setsClip) {
            // Clips in the same places: the rest is matched call by call.
            if (a.setsClip != b.setsClip || a.clipped != b.clipped ||
                (a.clipped && !SDL_RectEquals(&a.clip, &b.clip)))
                return false;
            // Both frames have the same clip at this point, so one pointer serves the bounds of
            // either.
            clip = a.clipped ? &a.clip : nullptr;
            continue;
        }
        bool same = a.texture == b.texture && a.copy == b.copy && a.vertexCount == b.vertexCount &&
                    a.indexCount == b.indexCount;
        if (same && a.copy)
            same = SDL_RectEquals(&a.src, &b.src) && SDL_RectEquals(&a.dst, &b.dst) &&
                   a.flip == b.flip && std::memcmp(&a.color, &b.color, sizeof a.color) == 0;
        // Compared by content and not by offset: when an earlier call gains vertices, the later
        // ones move in the list but still count as unchanged.
        if (same && !a.copy)
            same =
                std::memcmp(vertices_.data() + a.firstVertex, shownVertices_.data() + b.firstVertex,
                            sizeof(SDL_Vertex) * static_cast<std::size_t>(a.vertexCount)) == 0 &&
                (a.indexCount == 0 ||
                 std::memcmp(indices_.data() + a.firstIndex, shownIndices_.data() + b.firstIndex,
                             sizeof(int) * static_cast<std::size_t>(a.indexCount)) == 0);
        if (same) continue;
        // The new place and the old one both need drawing, the old one to bring back what lay
        // behind. A 20 pixel wide sprite moved from x 100 to 130 gives x 100..150.
        Grow(area, Bounds(a, vertices_, clip));
        Grow(area, Bounds(b, shownVertices_, clip));
    }
    // The differences lie outside the target or the clip, so there is no part to redraw.
    if (area.w <= 0 || area.h <= 0) return false;
    // What is drawn in part must be a call that draws the same pixels cut
    // as whole: the others join the area whole, which may bring in more.
    for (bool grew = true; grew;) {
        grew = false;
        clip = nullptr;
        for (const Call& call : calls_) {
            if (call.setsClip) {
                clip = call.clipped ? &call.clip : nullptr;
                continue;
            }
            if (Cuttable(call)) continue;
            SDL_Rect box = Bounds(call, vertices_, clip), both{};
            if (!Meets(box, area)) continue;
            SDL_UnionRect(&area, &box, &both);
            if (!SDL_RectEquals(&both, &area)) {
                area = both;
                grew = true;
            }
        }
    }
    // On a 1000x800 target the limit is 480000 pixels: an area of 500x400 (200000) is drawn in
    // part, one of 900x600 (540000) makes the frame be drawn whole.
    return static_cast<double>(area.w) * area.h <
           kMostOfTheFrame * static_cast<double>(width_) * height_;
}

// Draws the recorded calls into the frame texture, all of it when area is null. With an area, the
// texture must still hold the frame shown last, because the pixels outside the area are kept.
void Renderer::Replay(const SDL_Rect* area) {
    SDL_Renderer* sdl = renderer_.get();
    SDL_SetRenderTarget(sdl, frameTexture_.get());
    SDL_Color c = ToSdl(clear_);
    SDL_SetRenderDrawColor(sdl, c.r, c.g, c.b, 255);
    if (area) {
        // SDL_RenderClear takes no notice of the clip and would wipe the kept pixels too, so the
        // area is filled with the background instead.
        SDL_RenderSetClipRect(sdl, area);
        SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_NONE);  // the same as clearing there
        SDL_RenderFillRect(sdl, area);
        SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
    } else {
        SDL_RenderSetClipRect(sdl, nullptr);
        SDL_RenderClear(sdl);
    }
    // Makes Copy draw. Without it Copy would append to calls_, the very list the loop below walks
    // through.
    replaying_ = true;
    const SDL_Rect* clip = nullptr;
    bool shut = false;  // the clip and the area do not meet
    for (const Call& call : calls_) {
        if (call.setsClip) {
            clip = call.clipped ? &call.clip : nullptr;
            if (!area) {
                SDL_RenderSetClipRect(sdl, clip);
            } else {
                SDL_Rect both{};
                // Each recorded clip is narrowed to the area: x 0..100 with an area of x 80..140
                // leaves x 80..100. With nothing left, SDL's clip stays as it was and shut skips
                // the draws up to the next clip call.
                shut = !SDL_IntersectRect(clip ? clip : area, area, &both);
                if (!shut) SDL_RenderSetClipRect(sdl, &both);
            }
            continue;
        }
        if (area && (shut || !Meets(Bounds(call, vertices_, clip), *area))) continue;
        if (call.copy) {
            Copy(call);
            continue;
        }
        // A call's indices count from its own first vertex, so the vertex pointer is moved to
        // firstVertex and the indices are passed unchanged.
        SDL_RenderGeometry(sdl, call.texture, vertices_.data() + call.firstVertex, call.vertexCount,
                           call.indexCount ? indices_.data() + call.firstIndex : nullptr,
                           call.indexCount);
    }
    replaying_ = false;
    SDL_RenderSetClipRect(sdl, nullptr);
}

// Ends the frame. A window shows it if something changed, if redraw_ demands it or if too many
// frames were skipped; a headless target just gets its pending draws carried out.
void Renderer::EndFrame() {
    SDL_RenderSetClipRect(renderer_.get(), nullptr);
    if (window_) {
        std::uint64_t hash = RecordedHash();
        if (redraw_ || hash != shownHash_ || sinceShown_ >= kMaxSkippedFrames) {
            // The whole frame after a skip of a second too: a texture freed and
            // made again at the same address would look unchanged.
            SDL_Rect area{};
            bool part = !redraw_ && sinceShown_ < kMaxSkippedFrames && ChangedArea(area);
            Replay(part ? &area : nullptr);
            redrawnPixels_ = part ? static_cast<std::uint64_t>(area.w) * area.h
                                  : static_cast<std::uint64_t>(width_) * height_;
            SDL_SetRenderTarget(renderer_.get(), nullptr);
            SDL_RenderSetClipRect(renderer_.get(), nullptr);
            // Just a window image that keeps its pixels can take the changed part alone. Elsewhere
            // the back buffer's contents are undefined after a present, so the whole texture is
            // copied.
            if (part && partialShow_)
                SDL_RenderCopy(renderer_.get(), frameTexture_.get(), &area, &area);
            else
                SDL_RenderCopy(renderer_.get(), frameTexture_.get(), nullptr, nullptr);
            SDL_RenderPresent(renderer_.get());
            SDL_SetRenderTarget(renderer_.get(), frameTexture_.get());
            shownClear_ = clear_;
            // The shown lists must describe what the frame texture holds, because ChangedArea
            // relies on that, so they change hands just after a replay. Swapping keeps the old
            // buffers for reuse, and BeginFrame empties them.
            std::swap(shownCalls_, calls_);
            std::swap(shownVertices_, vertices_);
            std::swap(shownIndices_, indices_);
            shownHash_ = hash;
            redraw_ = false;
            sinceShown_ = 0;
            ++presented_;
        } else {
            // After 60 skips in a row the count has reached the limit, and the 61st unchanged
            // frame is drawn whole.
            ++sinceShown_;
        }
    } else {
        // Nothing is presented here, so SDL's queued draws have to be pushed into the surface
        // explicitly.
        SDL_RenderFlush(renderer_.get());
        ++presented_;
    }
    // Counts skipped frames as well, unlike presented_, so the caches' clock goes on while the
    // picture stands still.
    ++frame_;
    sprites_->EndFrame(frame_);
    text_->EndFrame(frame_);
}

// Returns true when the event was meant for the renderer. Without a window nothing is.
bool Renderer::HandleEvent(const SDL_Event& e) {
    if (!window_) return false;
    // Key repeats are left out, or holding F11 would switch back and forth.
    if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F11 && !e.key.repeat) {
        ToggleFullscreen();
        return true;
    }
    if (e.type == SDL_WINDOWEVENT) {
        switch (e.window.event) {
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                SyncSize();
                redraw_ = true;
                return true;
            // The window may have lost its pixels although the calls are the same as before, so
            // the hash alone would wrongly skip the frame.
            case SDL_WINDOWEVENT_EXPOSED:
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_SHOWN:
                redraw_ = true;
                return true;
            default:
                break;
        }
    }
    return false;
}

// Sizes below 1 are ignored. For a window this is a request to SDL, and width_ and height_ follow
// when SyncSize next runs. A headless target is replaced at once, and textures made with the old
// renderer end with it.
void Renderer::Resize(int width, int height) {
    if (width < 1 || height < 1) return;
    if (window_) {
        if (fullscreen_) ToggleFullscreen();
        SDL_SetWindowSize(window_.get(), width, height);
        return;
    }
    if (width == width_ && height == height_) return;
    // Both new parts are made before an old one is touched, so a failure leaves the present target
    // working.
    SurfacePtr surface(
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888));
    RendererPtr renderer(surface ? SDL_CreateSoftwareRenderer(surface.get()) : nullptr);
    if (!renderer) {
        Log::Warn("RENDER", std::string("cannot resize the off-screen target: ") + SDL_GetError());
        return;
    }
    // The caches go first, as their textures belong to the old renderer. Then renderer_ is
    // replaced before surface_, because the old renderer still points at the old surface.
    text_.reset();
    sprites_.reset();
    renderer_ = std::move(renderer);
    surface_ = std::move(surface);
    Ready();
}

namespace {
// Whether a window manager looks after the window. On a bare X server (no
// window manager) nothing acts on a fullscreen request, and SDL would go on
// drawing at the screen's size into the small window.
bool WindowManaged(SDL_Window* window) {
#if PLONK_HAVE_X11
    SDL_SysWMinfo info;
    // SDL wants the version filled in before the call, to know which layout of the struct it is
    // given.
    SDL_VERSION(&info.version);
    // Where X11 is not what shows the window, it is taken as managed.
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
    Display* d = info.info.x11.display;
    // True asks for the atom just if it exists already. If no client has ever named it, no window
    // manager has announced itself here.
    Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool found = XGetWindowProperty(d, DefaultRootWindow(d), check, 0, 1, False, XA_WINDOW, &type,
                                    &format, &count, &after, &data) == Success &&
                 type == XA_WINDOW && count == 1;
    // Xlib may hand out a buffer even when the type is not the expected one, so it is freed
    // whatever the outcome.
    if (data) XFree(data);
    return found;
#else
    (void)window;
    return true;
#endif
}
}  // namespace

// Moves between three states: windowed, fullscreen through SDL, and placed over the screen by
// hand. SDL's window flag tells the two fullscreen kinds apart, since fullscreen_ is set for both.
void Renderer::ToggleFullscreen() {
    if (!window_) return;
    SDL_Window* w = window_.get();
    bool askedWm = (SDL_GetWindowFlags(w) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    if (askedWm) {
        SDL_SetWindowFullscreen(w, 0);
        // Not every video driver gives the window its old size back by itself.
        if (windowed_.w > 0) SDL_SetWindowSize(w, windowed_.w, windowed_.h);
        fullscreen_ = false;
    } else if (fullscreen_) {  // placed over the screen by hand: back to the old place
        SDL_SetWindowBordered(w, SDL_TRUE);
        SDL_SetWindowSize(w, windowed_.w, windowed_.h);
        SDL_SetWindowPosition(w, windowed_.x, windowed_.y);
        fullscreen_ = false;
    } else {
        // Noted before the window is moved; both ways back restore from windowed_.
        SDL_GetWindowPosition(w, &windowed_.x, &windowed_.y);
        SDL_GetWindowSize(w, &windowed_.w, &windowed_.h);
        if (WindowManaged(w)) {
            SDL_SetWindowFullscreen(w, SDL_WINDOW_FULLSCREEN_DESKTOP);
        } else {
            SDL_Rect screen{};
            // A display index of -1 means SDL could not tell, and the first display is used. If
            // the bounds fail too, the window has not been touched and fullscreen_ stays false.
            if (SDL_GetDisplayBounds(std::max(SDL_GetWindowDisplayIndex(w), 0), &screen) != 0) {
                Log::Warn("RENDER", std::string("cannot go fullscreen: ") + SDL_GetError());
                return;
            }
            SDL_SetWindowBordered(w, SDL_FALSE);
            SDL_SetWindowPosition(w, screen.x, screen.y);
            SDL_SetWindowSize(w, screen.w, screen.h);
        }
        fullscreen_ = true;
    }
    redraw_ = true;
    SyncSize();
}

// A copy of the picture with bytes in R, G, B, A order, or null on failure. For a window it reads
// the frame texture, so draws recorded since BeginFrame are not in it until EndFrame has replayed
// them.
SurfacePtr Renderer::Capture() {
    SurfacePtr out(SDL_CreateRGBSurfaceWithFormat(0, width_, height_, 32, SDL_PIXELFORMAT_RGBA32));
    if (!out) return nullptr;
    if (window_) SDL_SetRenderTarget(renderer_.get(), frameTexture_.get());
    SDL_RenderSetClipRect(renderer_.get(), nullptr);
    if (SDL_RenderReadPixels(renderer_.get(), nullptr, SDL_PIXELFORMAT_RGBA32, out->pixels,
                             out->pitch) != 0) {
        Log::Warn("RENDER", std::string("cannot read the frame: ") + SDL_GetError());
        return nullptr;
    }
    return out;
}

namespace {

// An SDL stream that appends what is written to a string.
SDL_RWops* StringWriter(std::string& out) {
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) return nullptr;
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->hidden.unknown.data1 = &out;
    rw->size = [](SDL_RWops* self) -> Sint64 {
        return static_cast<Sint64>(static_cast<std::string*>(self->hidden.unknown.data1)->size());
    };
    rw->seek = [](SDL_RWops* self, Sint64 offset, int whence) -> Sint64 {
        // Only "where am I" is answered: the writer appends.
        auto* s = static_cast<std::string*>(self->hidden.unknown.data1);
        // SDL_RWtell arrives here as a seek of 0 from RW_SEEK_CUR.
        if (offset == 0 && (whence == RW_SEEK_CUR || whence == RW_SEEK_END))
            return static_cast<Sint64>(s->size());
        return SDL_SetError("this stream only appends");
    };
    rw->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
    rw->write = [](SDL_RWops* self, const void* data, size_t size, size_t count) -> size_t {
        static_cast<std::string*>(self->hidden.unknown.data1)
            ->append(static_cast<const char*>(data), size * count);
        // The answer is in items, not bytes: 3 items of 4 bytes append 12 bytes and return 3.
        return count;
    };
    // Frees the stream alone; the string stays with its owner.
    rw->close = [](SDL_RWops* self) -> int {
        SDL_FreeRW(self);
        return 0;
    };
    return rw;
}

}  // namespace

bool Renderer::EncodePng(std::string& out) {
    out.clear();
    SurfacePtr frame = Capture();
    if (!frame) return false;
    SDL_RWops* rw = StringWriter(out);
    if (!rw) return false;
    // With freedst set, SDL_image closes the stream, which runs the close callback above and frees
    // it.
    if (IMG_SavePNG_RW(frame.get(), rw, /*freedst=*/1) != 0) {
        out.clear();
        return false;
    }
    return true;
}

// The PNG is made in memory first, so a failed encoding never touches the file at path.
bool Renderer::SavePng(const std::string& path) {
    std::string png;
    if (!EncodePng(png)) {
        Log::Warn("RENDER", path + ": cannot make the PNG (" + IMG_GetError() + ")");
        return false;
    }
    std::error_code ec;
    auto parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    std::string error;
    if (!WriteFileAtomic(path, png, &error)) {
        Log::Warn("RENDER", path + ": not saved, the file there is unchanged (" + error + ")");
        return false;
    }
    return true;
}

SDL_Color Renderer::ToSdl(Color c) {
    auto ch = [](float v) { return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return {ch(c.r), ch(c.g), ch(c.b), ch(c.a)};
}

void Renderer::FillRect(const Affine& m, Rect local, Color color) {
    if (color.a <= 0) return;
    // No texture means a plain fill; the texture coordinates have no effect then.
    DrawTexture(nullptr, m, local, {0, 0, 1, 1}, color);
}

namespace {
int RoundPx(float v) {
    // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
    return static_cast<int>(std::lround(v));
}
}  // namespace

// Tries to draw the quad as a pixel copy. True means it is dealt with, also when nothing of it
// shows; false means the caller has to draw triangles.
bool Renderer::CopyAligned(SDL_Texture* texture, const Affine& m, Rect r, Rect uv, SDL_Color c) {
    // Only a map without rotation or shear keeps the quad a pixel rectangle.
    if (m.b != 0 || m.c != 0 || m.a == 0 || m.d == 0) return false;
    // Without rotation two opposite corners are enough. A negative scale may swap them, hence the
    // min and max below.
    Vec2 p0 = m.Apply({r.x, r.y}), p1 = m.Apply({r.x + r.w, r.y + r.h});
    float x0 = std::min(p0.x, p1.x), x1 = std::max(p0.x, p1.x);
    float y0 = std::min(p0.y, p1.y), y1 = std::max(p0.y, p1.y);
    if (!std::isfinite(x0) || !std::isfinite(x1) || !std::isfinite(y0) || !std::isfinite(y1) ||
        x1 - x0 > 1e6f || y1 - y0 > 1e6f)
        return false;
    Call call;
    call.copy = true;
    call.texture = texture;
    call.color = c;
    // The edges are rounded, not the width, so neighbours stay joined: 0..10.4 and 10.4..20.8
    // become 0..10 and 10..21, with no gap or overlap.
    call.dst = {RoundPx(x0), RoundPx(y0), RoundPx(x1) - RoundPx(x0), RoundPx(y1) - RoundPx(y0)};
    SDL_Rect& dst = call.dst;
    if (dst.w <= 0 || dst.h <= 0) return true;  // less than half a pixel: nothing shows
    if (!texture) {
        Copy(call);
        return true;
    }
    int tw = 0, th = 0;
    SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th);
    // Which way the texture runs on screen: u along +x of local units, v
    // from the top edge of the rect down (y up locally, down on screen).
    int flip = SDL_FLIP_NONE;
    // Two mirrorings cancel out, so a flip is set just when one of the scale and the texture width
    // is negative.
    if ((m.a < 0) != (uv.w < 0)) flip |= SDL_FLIP_HORIZONTAL;
    // The unmirrored case has m.d below zero, since y runs up locally and down on screen.
    if ((m.d > 0) != (uv.h < 0)) flip |= SDL_FLIP_VERTICAL;
    // A negative extent runs backwards from its start: x 1 with w -1 covers 0..1. The flip above
    // has already kept the direction.
    float u0 = std::min(uv.x, uv.x + uv.w), v0 = std::min(uv.y, uv.y + uv.h);
    SDL_Rect& src = call.src;
    src = {RoundPx(u0 * static_cast<float>(tw)), RoundPx(v0 * static_cast<float>(th)),
           RoundPx(std::fabs(uv.w) * static_cast<float>(tw)),
           RoundPx(std::fabs(uv.h) * static_cast<float>(th))};
    // Rounding start and size apart can run past the texture's edge. With tw 5, u 0.5 and width
    // 0.5, both round to 3, and the width is cut to 5 - 3 = 2.
    src.w = std::min(src.w, tw - src.x);
    src.h = std::min(src.h, th - src.y);
    if (src.w <= 0 || src.h <= 0) return true;
    // A texture made for this size is copied pixel for pixel; rounding the
    // edges may leave the rect a pixel off its size.
    if (std::abs(dst.w - src.w) <= 1) dst.w = src.w;
    if (std::abs(dst.h - src.h) <= 1) dst.h = src.h;
    call.flip = flip;
    // Only the part inside the target is copied: wide landscape strips lie
    // mostly outside it (and a mirrored copy costs by its whole size).
    SDL_Rect view{0, 0, width_, height_}, seen;
    if (!SDL_IntersectRect(&dst, &view, &seen)) return true;
    if (!SDL_RectEquals(&seen, &dst)) {
        float sx = static_cast<float>(src.w) / static_cast<float>(dst.w);
        float sy = static_cast<float>(src.h) / static_cast<float>(dst.h);
        // Pixels cut off the left / top of what the texture shows there.
        int cutX =
            (flip & SDL_FLIP_HORIZONTAL) ? dst.x + dst.w - (seen.x + seen.w) : seen.x - dst.x;
        int cutY = (flip & SDL_FLIP_VERTICAL) ? dst.y + dst.h - (seen.y + seen.h) : seen.y - dst.y;
        // With dst x -50..150 on a wide enough target and a source 100 wide, sx is 0.5.
        // Unmirrored, 50 pixels are cut on the left, so the crop starts 25 in and is 75 wide.
        // Mirrored, the texture's left edge shows on the right, where nothing is cut, so the crop
        // starts at 0.
        SDL_Rect crop{src.x + RoundPx(static_cast<float>(cutX) * sx),
                      src.y + RoundPx(static_cast<float>(cutY) * sy),
                      RoundPx(static_cast<float>(seen.w) * sx),
                      RoundPx(static_cast<float>(seen.h) * sy)};
        crop.w = std::min(crop.w, src.x + src.w - crop.x);
        crop.h = std::min(crop.h, src.y + src.h - crop.y);
        if (crop.w <= 0 || crop.h <= 0) return true;
        src = crop;
        dst = seen;
    }
    Copy(call);
    return true;
}

// Called in two roles: while a window frame is being built it stores the call, and during Replay
// or without recording it carries it out.
void Renderer::Copy(const Call& call) {
    if (record_ && !replaying_) {
        calls_.push_back(call);
        return;
    }
    SDL_Renderer* sdl = renderer_.get();
    const SDL_Color& c = call.color;
    if (!call.texture) {
        SDL_SetRenderDrawColor(sdl, c.r, c.g, c.b, c.a);
        SDL_RenderFillRect(sdl, &call.dst);
        return;
    }
    SDL_SetTextureColorMod(call.texture, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(call.texture, c.a);
    if (call.flip == SDL_FLIP_NONE)
        SDL_RenderCopy(sdl, call.texture, &call.src, &call.dst);
    else
        SDL_RenderCopyEx(sdl, call.texture, &call.src, &call.dst, 0, nullptr,
                         static_cast<SDL_RendererFlip>(call.flip));
    // The tint belongs to the texture and not to the one copy, so it is taken off again for the
    // next user of that texture.
    SDL_SetTextureColorMod(call.texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(call.texture, 255);
}

// A tint without alpha or a side of zero draws nothing. A turned or sheared quad goes on to
// DrawGeometry as two triangles.
void Renderer::DrawTexture(SDL_Texture* texture, const Affine& m, Rect r, Rect uv, Color tint) {
    if (tint.a <= 0 || r.w == 0 || r.h == 0) return;
    // Tallied here because CopyAligned does not do it. A quad that ends up in DrawGeometry is
    // tallied twice with the same corners, which leaves the bounds unchanged. All four corners are
    // needed, as rotation can make any of them the outermost.
    if (tallying_) {
        Vec2 a = m.Apply({r.x, r.y}), b = m.Apply({r.x + r.w, r.y}), c2 = m.Apply({r.x, r.y + r.h}),
             d = m.Apply({r.x + r.w, r.y + r.h});
        Tally(std::min({a.x, b.x, c2.x, d.x}), std::min({a.y, b.y, c2.y, d.y}),
              std::max({a.x, b.x, c2.x, d.x}), std::max({a.y, b.y, c2.y, d.y}));
    }
    SDL_Color c = ToSdl(tint);
    // Unrotated quads are copies (much cheaper than triangles in software).
    if (CopyAligned(texture, m, r, uv, c)) return;
    auto vert = [&](float x, float y, float u, float v) {
        Vec2 p = m.Apply({x, y});
        return SDL_Vertex{{p.x, p.y}, c, {u, v}};
    };
    // Corners: top-left, top-right, bottom-right, bottom-left (y up).
    SDL_Vertex v[4] = {
        vert(r.x, r.y + r.h, uv.x, uv.y), vert(r.x + r.w, r.y + r.h, uv.x + uv.w, uv.y),
        vert(r.x + r.w, r.y, uv.x + uv.w, uv.y + uv.h), vert(r.x, r.y, uv.x, uv.y + uv.h)};
    // Two triangles that share the diagonal from top-left to bottom-right.
    static const int kIdx[6] = {0, 1, 2, 0, 2, 3};
    DrawGeometry(texture, v, kIdx);
}

// Positions are in target pixels. With no indices, each three vertices in turn make a triangle.
void Renderer::DrawGeometry(SDL_Texture* texture, std::span<const SDL_Vertex> vertices,
                            std::span<const int> indices) {
    if (vertices.empty()) return;
    if (tallying_)
        for (const SDL_Vertex& v : vertices)
            Tally(v.position.x, v.position.y, v.position.x, v.position.y);
    if (record_) {
        Call call;
        call.texture = texture;
        call.firstVertex = static_cast<int>(vertices_.size());
        call.vertexCount = static_cast<int>(vertices.size());
        call.firstIndex = static_cast<int>(indices_.size());
        call.indexCount = static_cast<int>(indices.size());
        // The data is copied, so the caller's arrays need not last until the replay. The call
        // keeps offsets and not pointers, because these vectors may move as they grow.
        vertices_.insert(vertices_.end(), vertices.begin(), vertices.end());
        indices_.insert(indices_.end(), indices.begin(), indices.end());
        calls_.push_back(call);
        return;
    }
    SDL_RenderGeometry(renderer_.get(), texture, vertices.data(), static_cast<int>(vertices.size()),
                       indices.empty() ? nullptr : indices.data(),
                       static_cast<int>(indices.size()));
}

// Holds for the draws that follow, until the next call; null lifts it. The clip is also kept in
// clip_, as Tally needs it while the frame is being recorded.
void Renderer::SetClip(const SDL_Rect* clip) {
    clipped_ = clip != nullptr;
    if (clip) clip_ = *clip;
    if (record_) {
        // Stored among the draws, so that the replay changes the clip at the same point in the
        // order.
        Call call;
        call.setsClip = true;
        call.clipped = clip != nullptr;
        if (clip) call.clip = *clip;
        calls_.push_back(call);
        return;
    }
    SDL_RenderSetClipRect(renderer_.get(), clip);
}

// Starts measuring what is drawn until CloseTally.
void Renderer::OpenTally() {
    tallying_ = true;
    // A minimum above the maximum marks "nothing drawn yet"; Tally and CloseTally test for it.
    tally_[0] = tally_[1] = 1;
    tally_[2] = tally_[3] = 0;
}

SDL_Rect Renderer::CloseTally() {
    tallying_ = false;
    if (tally_[2] < tally_[0] || tally_[3] < tally_[1]) return {0, 0, 0, 0};
    // Rounded outwards and held to the target: 10.2..20.7 becomes 10..21, 11 pixels wide.
    // Something wholly outside ends up with no width or height and gives an empty rect.
    int x0 = std::clamp(static_cast<int>(std::floor(tally_[0])), 0, width_);
    int y0 = std::clamp(static_cast<int>(std::floor(tally_[1])), 0, height_);
    int x1 = std::clamp(static_cast<int>(std::ceil(tally_[2])), 0, width_);
    int y1 = std::clamp(static_cast<int>(std::ceil(tally_[3])), 0, height_);
    if (x1 <= x0 || y1 <= y0) return {0, 0, 0, 0};
    return {x0, y0, x1 - x0, y1 - y0};
}

// Widens the running bounds by one box in target pixels. Values that are not finite are passed
// over, as they would spoil the bounds for good.
void Renderer::Tally(float x0, float y0, float x1, float y1) {
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1))
        return;
    if (clipped_) {  // what the clip hides does not show
        x0 = std::max(x0, static_cast<float>(clip_.x));
        y0 = std::max(y0, static_cast<float>(clip_.y));
        x1 = std::min(x1, static_cast<float>(clip_.x + clip_.w));
        y1 = std::min(y1, static_cast<float>(clip_.y + clip_.h));
        if (x1 < x0 || y1 < y0) return;
    }
    // The first box replaces the marker; merging with it would pull the bounds towards the
    // target's corner.
    if (tally_[2] < tally_[0]) {
        tally_[0] = x0, tally_[1] = y0, tally_[2] = x1, tally_[3] = y1;
        return;
    }
    tally_[0] = std::min(tally_[0], x0), tally_[1] = std::min(tally_[1], y0);
    tally_[2] = std::max(tally_[2], x1), tally_[3] = std::max(tally_[3], y1);
}

// Gives transparent black outside the surface and for formats that do not have 4 bytes per pixel.
SDL_Color PixelAt(const SDL_Surface& s, int x, int y) {
    SDL_Color c{0, 0, 0, 0};
    if (x < 0 || y < 0 || x >= s.w || y >= s.h || s.format->BytesPerPixel != 4) return c;
    // Rows are pitch bytes apart, which may be more than 4 * w, so the row is found in bytes
    // before the pixel is picked.
    const auto* row = static_cast<const Uint8*>(s.pixels) + y * s.pitch;
    Uint32 px = reinterpret_cast<const Uint32*>(row)[x];
    SDL_GetRGBA(px, s.format, &c.r, &c.g, &c.b, &c.a);
    return c;
}

}  // namespace eng
