/*
 * Draws numbers from a generator held in the current Services, which starts from a fixed seed, so
 * runs that never call Seed still repeat. A chooser, when set, replaces the generator for integers
 * only.
 */
#include "engine/core/random.h"

#include <random>

#include "engine/core/services.h"

namespace eng {

struct store::Random {
    std::mt19937_64 generator{20261222};
    eng::Random::Chooser chooser;
};
store::Random& Services::random() {
    return Made(own_.random);
}

namespace {
std::mt19937_64& Generator() {
    return Services::Current().random().generator;
}
}  // namespace

void Random::SetChooser(Chooser chooser) {
    Services::Current().random().chooser = std::move(chooser);
}

void Random::Seed(std::uint64_t seed) {
    Generator().seed(seed);
}

// The distributions are written out rather than taken from <random>, whose
// results differ between standard libraries; a seed must replay everywhere.
int Random::Range(int min, int maxExclusive) {
    if (maxExclusive <= min) return min;
    if (const Chooser& chooser = Services::Current().random().chooser) {
        int v = chooser(min, maxExclusive);
        return v < min ? min : (v >= maxExclusive ? maxExclusive - 1 : v);
    }
    auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - min);
    // Values at or above the largest multiple of span are drawn again, since a plain remainder
    // would favour low results. For span 10 the limit ends in 610, so the top six values are
    // refused.
    std::uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    std::uint64_t v;
    do {
        v = Generator()();
    } while (v >= limit);
    return static_cast<int>(min + static_cast<std::int64_t>(v % span));
}

float Random::Range(float min, float max) {
    // The top 53 bits fill a double exactly, giving unit in [0, 1).
    double unit = static_cast<double>(Generator()() >> 11) * (1.0 / 9007199254740992.0);
    return static_cast<float>(min + (max - min) * unit);
}

}  // namespace eng
