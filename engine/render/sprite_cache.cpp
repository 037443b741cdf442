#include "engine/render/sprite_cache.h"
#include "engine/render/cache_eviction.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>

#include <SDL2/SDL_image.h>

#include "engine/core/asset_root.h"
#include "engine/core/log.h"
#include "engine/core/system.h"
#include "engine/storage/file_io.h"

namespace eng {

int SpriteCache::Bucket(float pixels) {
    int p = std::max(1, static_cast<int>(std::ceil(pixels)));
    auto roundUp = [](int v, int step) { return (v + step - 1) / step * step; };
    if (p <= 64) return roundUp(p, 8);
    if (p <= 512) return roundUp(p, 32);
    return std::min(4096, roundUp(p, 128));
}

namespace {

// One length attribute of the <svg> element, in pixels at 96 per inch; 0
// when absent, -1 when unreadable or in a relative unit (%, em).
float Length(std::string_view tag, std::string_view attr) {
    std::string key = " " + std::string(attr) + "=";
    auto at = tag.find(key);
    if (at == std::string_view::npos) return 0;
    at += key.size();
    if (at >= tag.size() || (tag[at] != '"' && tag[at] != '\'')) return -1;
    char quote = tag[at++];
    auto end = tag.find(quote, at);
    if (end == std::string_view::npos) return -1;
    std::string value(tag.substr(at, end - at));
    char* rest = nullptr;
    double v = std::strtod(value.c_str(), &rest);
    std::string_view unit(rest);
    while (!unit.empty() && unit.back() == ' ') unit.remove_suffix(1);
    double scale = unit.empty() || unit == "px" ? 1
                   : unit == "pt"               ? 96.0 / 72
                   : unit == "pc"               ? 16
                   : unit == "mm"               ? 96 / 25.4
                   : unit == "cm"               ? 96 / 2.54
                   : unit == "in"               ? 96
                                                : 0;
    v *= scale;
    return std::isfinite(v) && v > 0 ? static_cast<float>(std::min(v, 1e9)) : -1;
}

// The size the file declares (width and height, else the viewBox); false
// when it declares none we can read.
bool DeclaredSize(const std::string& bytes, Vec2& size) {
    auto open = bytes.find("<svg");
    if (open == std::string::npos) return false;
    auto close = bytes.find('>', open);
    std::string tag = bytes.substr(open, close == std::string::npos ? 4096 : close - open);
    for (char& c : tag)
        if (c == '\n' || c == '\r' || c == '\t') c = ' ';
    size = {Length(tag, "width"), Length(tag, "height")};
    if (size.x > 0 && size.y > 0) return true;
    if (size.x != 0 || size.y != 0) return false;  // one missing or unreadable
    auto vb = tag.find(" viewBox=");
    if (vb == std::string::npos || vb + 10 >= tag.size()) return false;
    double x = 0, y = 0, w = 0, h = 0;
    if (std::sscanf(tag.c_str() + vb + 10, "%lf%*[ ,]%lf%*[ ,]%lf%*[ ,]%lf", &x, &y, &w, &h) != 4)
        return false;
    if (!(w > 0 && h > 0 && std::isfinite(w) && std::isfinite(h))) return false;
    size = {static_cast<float>(std::min(w, 1e9)), static_cast<float>(std::min(h, 1e9))};
    return true;
}

}  // namespace

bool SpriteCache::StatedSize(std::string_view svg, Vec2& size) {
    std::size_t open = svg.find("<svg");
    if (open == std::string_view::npos) return false;
    std::size_t close = svg.find('>', open);
    if (close == std::string_view::npos) return false;
    std::string_view tag = svg.substr(open, close - open);
    // A whole positive number of pixels, as in width="1600".
    auto number = [&](std::string_view attr, float& out) {
        std::string key = " " + std::string(attr) + "=\"";
        std::size_t at = tag.find(key);
        if (at == std::string_view::npos) return false;
        at += key.size();
        std::size_t end = tag.find('"', at);
        if (end == std::string_view::npos) return false;
        std::string text(tag.substr(at, end - at));
        if (text.size() > 2 && text.compare(text.size() - 2, 2, "px") == 0)
            text.resize(text.size() - 2);
        if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
        char* stop = nullptr;
        out = std::strtof(text.c_str(), &stop);
        return stop && *stop == '\0' && out > 0 && out <= 16384;
    };
    float w = 0, h = 0;
    if (!number("width", w) || !number("height", h)) return false;
    // Rasterised at its own size, the image is this many whole pixels.
    size = {std::ceil(w), std::ceil(h)};
    return true;
}

namespace {

// A sprite's name is a path under the sprites folder, never leaving it.
bool InsideSprites(const std::string& name) {
    return sys::IsResourcePath(name);
}

}  // namespace

std::string SpriteCache::PathOf(const std::string& name) {
    return (AssetRoot() / "sprites" / (name + ".svg")).string();
}

const SpriteCache::Source& SpriteCache::Load(const std::string& name) {
    // Files under a new asset root are new sprites.
    if (files_ != AssetFilesGeneration()) {
        Clear();
        files_ = AssetFilesGeneration();
    }
    auto it = sources_.find(name);
    if (it != sources_.end()) return it->second;
    Source src;
    std::string path = PathOf(name);
    std::string readError;
    std::error_code ec;
    if (!InsideSprites(name)) {
        Log::Warn("RENDER", "sprite '" + Log::Quote(name) +
                                "' is not a name inside the sprites folder; not drawn");
    } else if (!std::filesystem::exists(path, ec)) {
        Log::Warn("RENDER", path + ": sprite file not found");
    } else if (!ReadFile(path, src.bytes, &readError, kMaxSpriteBytes)) {
        Log::Warn("RENDER", readError + "; not drawn");
    } else {
        // SDL_image leaks its parse result when a file has no drawable <svg>
        // root, so such files are turned away before it sees them.
        if (src.bytes.find("<svg") == std::string::npos) {
            Log::Warn("RENDER", path + ": not an SVG file (no <svg> element)");
            sources_.emplace(name, Source{});
            return sources_.find(name)->second;
        }
        // The natural size comes from one rasterisation at the file's own
        // size, kept within kMaxRaster a side: a file declaring 30000x30000
        // would otherwise take gigabytes and seconds.
        Vec2 declared;
        int box = 0;
        if (StatedSize(src.bytes, declared) && declared.x <= kMaxRaster &&
            declared.y <= kMaxRaster) {
            // Whole pixels stated outright are the rasterised size: no need
            // to rasterise the file just to learn it.
            src.ok = true;
            src.size = declared;
            return sources_.emplace(name, std::move(src)).first->second;
        }
        if (!DeclaredSize(src.bytes, declared)) {
            box = kProbeBox;
            Log::Warn("RENDER", path + ": declares no size; sized to fit " +
                                    std::to_string(kProbeBox) + " px");
        } else if (declared.x > kMaxRaster || declared.y > kMaxRaster) {
            box = kMaxRaster;
            Log::Warn("RENDER", path + ": declares " + std::to_string(std::lround(declared.x)) +
                                    "x" + std::to_string(std::lround(declared.y)) +
                                    " px, more than " + std::to_string(kMaxRaster) +
                                    " a side; drawn at most that size");
        }
        SDL_RWops* rw = SDL_RWFromConstMem(src.bytes.data(), static_cast<int>(src.bytes.size()));
        SurfacePtr s(rw ? IMG_LoadSizedSVG_RW(rw, box, box) : nullptr);
        if (rw) SDL_RWclose(rw);
        if (!s || s->w <= 0 || s->h <= 0) {
            Log::Warn("RENDER", path + ": not a readable SVG (" + SDL_GetError() + ")");
        } else {
            src.ok = true;
            src.size = {static_cast<float>(s->w), static_cast<float>(s->h)};
        }
    }
    if (!src.ok) src.bytes.clear();
    return sources_.emplace(name, std::move(src)).first->second;
}

bool SpriteCache::NaturalSize(const std::string& name, Vec2& size) {
    const Source& src = Load(name);
    if (src.ok) size = src.size;
    return src.ok;
}

SDL_Texture* SpriteCache::Rasterise(const Source& src, const std::string& name, int width,
                                    int height) {
    SDL_RWops* rw = SDL_RWFromConstMem(src.bytes.data(), static_cast<int>(src.bytes.size()));
    SurfacePtr s(rw ? IMG_LoadSizedSVG_RW(rw, width, height) : nullptr);
    if (rw) SDL_RWclose(rw);
    TexturePtr tex(s ? SDL_CreateTextureFromSurface(renderer_, s.get()) : nullptr);
    if (!tex) {
        Log::Warn("RENDER", PathOf(name) + ": cannot rasterise at " + std::to_string(height) +
                                " px (" + SDL_GetError() + ")");
    } else {
        SDL_SetTextureBlendMode(tex.get(), SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(tex.get(), SDL_ScaleModeLinear);
    }
    SDL_Texture* raw = tex.get();
    textures_[Key{name, width, height}] = Entry{std::move(tex), frame_};
    return raw;
}

SDL_Texture* SpriteCache::Get(const std::string& name, float pixelWidth, float pixelHeight) {
    const Source& src = Load(name);
    if (!src.ok || !renderer_) return nullptr;
    int w = std::max(1, static_cast<int>(std::lround(std::fabs(pixelWidth))));
    int h = std::max(1, static_cast<int>(std::lround(std::fabs(pixelHeight))));
    if (w <= kMaxRaster && h <= kMaxRaster) {
        Key exact{name, w, h};
        if (auto it = textures_.find(exact); it != textures_.end()) {
            it->second.lastUsed = frame_;
            return it->second.texture.get();
        }
        // Exact when the size has held since the last frame, or when the
        // sprite has no texture yet; a size changing every frame would
        // otherwise be rasterised every frame.
        auto asked = asked_.find(exact);
        bool steady = asked != asked_.end() && asked->second.lastUsed + 1 >= frame_;
        auto first = textures_.lower_bound(Key{name, -1, -1});
        bool none = first == textures_.end() || std::get<0>(first->first) != name;
        if (asked == asked_.end())
            asked_.emplace(exact, Entry{nullptr, frame_});
        else
            asked->second.lastUsed = frame_;
        if (steady || none) return Rasterise(src, name, w, h);
    }
    float fh = std::max(std::fabs(pixelHeight), std::fabs(pixelWidth) * src.size.y / src.size.x);
    int bucket = Bucket(fh);
    // Width 0 keeps the file's aspect; a very wide sprite is fitted into
    // kMaxRaster across instead.
    const bool wide = static_cast<float>(bucket) * src.size.x / src.size.y > kMaxRaster;
    int width = wide ? kMaxRaster : 0;
    auto it = textures_.find(Key{name, width, bucket});
    if (it == textures_.end()) return Rasterise(src, name, width, bucket);
    it->second.lastUsed = frame_;
    return it->second.texture.get();
}

void SpriteCache::EndFrame(std::uint64_t frame, std::uint64_t keepFrames) {
    frame_ = frame;
    EvictUnused(textures_, frame, keepFrames);
    EvictUnused(asked_, frame, keepFrames);
}

void SpriteCache::Clear() {
    textures_.clear();
    asked_.clear();
    sources_.clear();
}

}  // namespace eng
