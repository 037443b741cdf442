// SVG sprites rasterised at the size they are drawn. A sprite drawn at one
// size in two frames running (or the first time it is drawn at all) is
// rasterised at exactly that pixel size, so that it can be copied pixel for
// pixel; sizes that change every frame (a scale tween) share a texture per
// pixel height bucket instead. Textures belong to the owning renderer;
// entries unused for a while are dropped at the end of a frame.
// A missing or unreadable file warns once, with its path, and yields no
// texture. Rasters are capped at kMaxRaster a side.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

#include <SDL2/SDL.h>

#include "engine/core/math.h"
#include "engine/render/sdl_ptr.h"

namespace eng {

class SpriteCache {
  public:
    explicit SpriteCache(SDL_Renderer* renderer) : renderer_(renderer) {}
    SpriteCache(const SpriteCache&) = delete;
    SpriteCache& operator=(const SpriteCache&) = delete;

    // The file's own size in SVG pixels; false when the sprite cannot be used.
    bool NaturalSize(const std::string& name, Vec2& size);
    // A texture of pixelWidth x pixelHeight (rounded), or, while the size
    // keeps changing, one at least pixelHeight high (rounded up to a bucket)
    // with the file's aspect, pixelWidth raising the height when the sprite
    // is drawn wider than its aspect. nullptr when the sprite cannot be used.
    SDL_Texture* Get(const std::string& name, float pixelWidth, float pixelHeight);

    // Drops textures not used in the last `keepFrames` frames.
    void EndFrame(std::uint64_t frame, std::uint64_t keepFrames = 300);
    void Clear();
    std::size_t textureCount() const { return textures_.size(); }

    // No sprite is rasterised larger than this on either side; a file that
    // declares more is drawn at most this size (with a warning).
    static constexpr int kMaxRaster = 4096;
    // The largest sprite file read; the shipped ones are a few KB.
    static constexpr std::size_t kMaxSpriteBytes = std::size_t{4} << 20;
    // A file declaring no size is first sized to fit this box.
    static constexpr int kProbeBox = 512;

    // Rasterisation height for a drawn height: steps of 8 px up to 64,
    // 32 up to 512, then 128 (at most 4096).
    static int Bucket(float pixels);
    // The size an SVG's <svg> element states in whole pixels ("width" and
    // "height"); false when it states none that way.
    static bool StatedSize(std::string_view svg, Vec2& size);
    // assets/sprites/<name>.svg under the asset folder.
    static std::string PathOf(const std::string& name);

  private:
    struct Source {
        bool ok = false;
        std::string bytes;
        Vec2 size;
    };
    struct Entry {
        TexturePtr texture;
        std::uint64_t lastUsed = 0;
    };
    const Source& Load(const std::string& name);

    SDL_Renderer* renderer_;
    std::map<std::string, Source, std::less<>> sources_;
    // (name, width, height); bucket textures have width 0 (or kMaxRaster).
    using Key = std::tuple<std::string, int, int>;
    SDL_Texture* Rasterise(const Source& src, const std::string& name, int width, int height);
    std::map<Key, Entry> textures_;
    std::map<Key, Entry> asked_;  // exact sizes asked for, and when
    std::uint64_t frame_ = 0;
    std::uint64_t files_ = 0;  // the asset root's files the cache was read from
};

}  // namespace eng
