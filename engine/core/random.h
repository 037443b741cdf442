// The one shared random generator. Seed it once at start-up (--seed).
#pragma once

#include <cstdint>
#include <functional>

namespace eng {

class Random {
  public:
    static void Seed(std::uint64_t seed);
    // Uniform integer in [min, maxExclusive); returns min when the range is empty.
    static int Range(int min, int maxExclusive);
    // Uniform float in [min, max].
    static float Range(float min, float max);

    // Tools that must try every outcome (the level verifier) choose the
    // integers themselves: while set, Range(int, int) asks `chooser`, whose
    // answer is clamped into the range. An empty function restores the
    // generator.
    using Chooser = std::function<int(int min, int maxExclusive)>;
    static void SetChooser(Chooser chooser);
};

}  // namespace eng
