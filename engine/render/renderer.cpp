#include "engine/render/renderer.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include <SDL2/SDL_image.h>

#include "engine/core/log.h"
#include "engine/core/screen.h"

namespace eng {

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

void Renderer::Ready() {
    SDL_SetRenderDrawBlendMode(renderer_.get(), SDL_BLENDMODE_BLEND);
    sprites_ = std::make_unique<SpriteCache>(renderer_.get());
    text_ = std::make_unique<TextCache>(renderer_.get());
    SyncSize();
}

std::unique_ptr<Renderer> Renderer::CreateWindow(int width, int height) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Log::Warn("RENDER", std::string("cannot start video: ") + SDL_GetError());
        return nullptr;
    }
    std::unique_ptr<Renderer> r(new Renderer());
    r->ownsVideo_ = true;
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    r->window_.reset(SDL_CreateWindow("Plonkaroo", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                      width, height,
                                      SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI));
    if (!r->window_) {
        Log::Warn("RENDER", std::string("cannot open the window: ") + SDL_GetError());
        return nullptr;
    }
    r->renderer_.reset(SDL_CreateRenderer(
        r->window_.get(), -1,
        SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC | SDL_RENDERER_TARGETTEXTURE));
    if (!r->renderer_)  // no GPU: the software renderer still draws into the window
        r->renderer_.reset(SDL_CreateRenderer(r->window_.get(), -1,
                                              SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE));
    if (!r->renderer_) {
        Log::Warn("RENDER",
                  std::string("cannot make a renderer for the window: ") + SDL_GetError());
        return nullptr;
    }
    r->Ready();
    return r;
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

void Renderer::SyncSize() {
    int w = width_, h = height_;
    if (surface_) {
        w = surface_->w;
        h = surface_->h;
    } else {
        SDL_SetRenderTarget(renderer_.get(), nullptr);
        SDL_GetRendererOutputSize(renderer_.get(), &w, &h);
        w = std::max(w, 1);
        h = std::max(h, 1);
        if (!frameTexture_ || w != width_ || h != height_) {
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

void Renderer::BeginFrame(Color clear) {
    SyncSize();
    SDL_RenderSetClipRect(renderer_.get(), nullptr);
    SDL_Color c = ToSdl(clear);
    SDL_SetRenderDrawColor(renderer_.get(), c.r, c.g, c.b, 255);
    SDL_RenderClear(renderer_.get());
}

void Renderer::EndFrame() {
    SDL_RenderSetClipRect(renderer_.get(), nullptr);
    if (window_) {
        SDL_SetRenderTarget(renderer_.get(), nullptr);
        SDL_RenderCopy(renderer_.get(), frameTexture_.get(), nullptr, nullptr);
        SDL_RenderPresent(renderer_.get());
        SDL_SetRenderTarget(renderer_.get(), frameTexture_.get());
    } else {
        SDL_RenderFlush(renderer_.get());
    }
    ++frame_;
    sprites_->EndFrame(frame_);
    text_->EndFrame(frame_);
}

bool Renderer::HandleEvent(const SDL_Event& e) {
    if (!window_) return false;
    if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F11 && !e.key.repeat) {
        ToggleFullscreen();
        return true;
    }
    if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        SyncSize();
        return true;
    }
    return false;
}

void Renderer::ToggleFullscreen() {
    if (!window_) return;
    bool full = (SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window_.get(), full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    SyncSize();
}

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

bool Renderer::SavePng(const std::string& path) {
    SurfacePtr frame = Capture();
    if (!frame) return false;
    std::error_code ec;
    auto parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    std::string tmp = path + ".tmp";
    if (IMG_SavePNG(frame.get(), tmp.c_str()) != 0) {
        Log::Warn("RENDER", path + ": cannot write PNG (" + IMG_GetError() + ")");
        std::filesystem::remove(tmp, ec);
        return false;
    }
    std::filesystem::rename(tmp, path, ec);
    if (ec) {
        Log::Warn("RENDER", path + ": cannot replace the file (" + ec.message() + ")");
        std::filesystem::remove(tmp, ec);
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
    DrawTexture(nullptr, m, local, {0, 0, 1, 1}, color);
}

void Renderer::DrawTexture(SDL_Texture* texture, const Affine& m, Rect r, Rect uv, Color tint) {
    if (tint.a <= 0 || r.w == 0 || r.h == 0) return;
    SDL_Color c = ToSdl(tint);
    auto vert = [&](float x, float y, float u, float v) {
        Vec2 p = m.Apply({x, y});
        return SDL_Vertex{{p.x, p.y}, c, {u, v}};
    };
    // Corners: top-left, top-right, bottom-right, bottom-left (y up).
    SDL_Vertex v[4] = {
        vert(r.x, r.y + r.h, uv.x, uv.y), vert(r.x + r.w, r.y + r.h, uv.x + uv.w, uv.y),
        vert(r.x + r.w, r.y, uv.x + uv.w, uv.y + uv.h), vert(r.x, r.y, uv.x, uv.y + uv.h)};
    static const int kIdx[6] = {0, 1, 2, 0, 2, 3};
    DrawGeometry(texture, v, kIdx);
}

void Renderer::DrawGeometry(SDL_Texture* texture, std::span<const SDL_Vertex> vertices,
                            std::span<const int> indices) {
    if (vertices.empty()) return;
    SDL_RenderGeometry(renderer_.get(), texture, vertices.data(), static_cast<int>(vertices.size()),
                       indices.empty() ? nullptr : indices.data(),
                       static_cast<int>(indices.size()));
}

void Renderer::SetClip(const SDL_Rect* clip) {
    SDL_RenderSetClipRect(renderer_.get(), clip);
}

SDL_Color PixelAt(const SDL_Surface& s, int x, int y) {
    SDL_Color c{0, 0, 0, 0};
    if (x < 0 || y < 0 || x >= s.w || y >= s.h || s.format->BytesPerPixel != 4) return c;
    const auto* row = static_cast<const Uint8*>(s.pixels) + y * s.pitch;
    Uint32 px = reinterpret_cast<const Uint32*>(row)[x];
    SDL_GetRGBA(px, s.format, &c.r, &c.g, &c.b, &c.a);
    return c;
}

}  // namespace eng
