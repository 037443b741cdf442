// Shared by the sprite and text caches: entries keep the frame they were last
// drawn in, and those unused for a while are dropped.
#pragma once

#include <cstdint>

namespace eng {

// Drops the entries of `cache` (a map whose values have `lastUsed`) not drawn
// in the last `keepFrames` frames.
template <class Map>
void EvictUnused(Map& cache, std::uint64_t frame, std::uint64_t keepFrames) {
    for (auto it = cache.begin(); it != cache.end();) {
        if (frame > it->second.lastUsed + keepFrames)
            it = cache.erase(it);
        else
            ++it;
    }
}

}  // namespace eng
