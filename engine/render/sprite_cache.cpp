#include "engine/render/sprite_cache.h"
#include "engine/render/cache_eviction.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include <SDL2/SDL_image.h>

#include "engine/core/log.h"
#include "engine/render/asset_dir.h"

namespace eng {

int SpriteCache::Bucket(float pixels) {
    int p = std::max(1, static_cast<int>(std::ceil(pixels)));
    auto roundUp = [](int v, int step) { return (v + step - 1) / step * step; };
    if (p <= 64) return roundUp(p, 8);
    if (p <= 512) return roundUp(p, 32);
    return std::min(4096, roundUp(p, 128));
}

std::string SpriteCache::PathOf(const std::string& name) {
    return AssetDir() + "/sprites/" + name + ".svg";
}

const SpriteCache::Source& SpriteCache::Load(const std::string& name) {
    auto it = sources_.find(name);
    if (it != sources_.end()) return it->second;
    Source src;
    std::string path = PathOf(name);
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Log::Warn("RENDER", path + ": sprite file not found");
    } else {
        std::ostringstream ss;
        ss << in.rdbuf();
        src.bytes = ss.str();
        // SDL_image leaks its parse result when a file has no drawable <svg>
        // root, so such files are turned away before it sees them.
        if (src.bytes.find("<svg") == std::string::npos) {
            Log::Warn("RENDER", path + ": not an SVG file (no <svg> element)");
            sources_.emplace(name, Source{});
            return sources_.find(name)->second;
        }
        // The natural size comes from one rasterisation at the file's own size.
        SDL_RWops* rw = SDL_RWFromConstMem(src.bytes.data(), static_cast<int>(src.bytes.size()));
        SurfacePtr s(rw ? IMG_LoadSizedSVG_RW(rw, 0, 0) : nullptr);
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

SDL_Texture* SpriteCache::Get(const std::string& name, float pixelWidth, float pixelHeight) {
    const Source& src = Load(name);
    if (!src.ok || !renderer_) return nullptr;
    float h = std::max(std::fabs(pixelHeight), std::fabs(pixelWidth) * src.size.y / src.size.x);
    int bucket = Bucket(h);
    auto key = std::make_pair(name, bucket);
    auto it = textures_.find(key);
    if (it == textures_.end()) {
        SDL_RWops* rw = SDL_RWFromConstMem(src.bytes.data(), static_cast<int>(src.bytes.size()));
        // Width 0 keeps the file's aspect.
        SurfacePtr s(rw ? IMG_LoadSizedSVG_RW(rw, 0, bucket) : nullptr);
        if (rw) SDL_RWclose(rw);
        TexturePtr tex(s ? SDL_CreateTextureFromSurface(renderer_, s.get()) : nullptr);
        if (!tex) {
            Log::Warn("RENDER", PathOf(name) + ": cannot rasterise at " + std::to_string(bucket) +
                                    " px (" + SDL_GetError() + ")");
        } else {
            SDL_SetTextureBlendMode(tex.get(), SDL_BLENDMODE_BLEND);
            SDL_SetTextureScaleMode(tex.get(), SDL_ScaleModeLinear);
        }
        it = textures_.emplace(key, Entry{std::move(tex), frame_}).first;
    }
    it->second.lastUsed = frame_;
    return it->second.texture.get();
}

void SpriteCache::EndFrame(std::uint64_t frame, std::uint64_t keepFrames) {
    frame_ = frame;
    EvictUnused(textures_, frame, keepFrames);
}

void SpriteCache::Clear() {
    textures_.clear();
    sources_.clear();
}

}  // namespace eng
