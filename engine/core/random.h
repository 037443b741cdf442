// The one shared random generator. Seed it once at start-up (--seed).
#pragma once

#include <cstdint>

namespace eng {

class Random {
  public:
    static void Seed(std::uint64_t seed);
    // Uniform integer in [min, maxExclusive); returns min when the range is empty.
    static int Range(int min, int maxExclusive);
    // Uniform float in [min, max].
    static float Range(float min, float max);
};

}  // namespace eng
