/*
 * Draws uniform integers and floats from one generator, so both kinds of draw advance the same
 * seeded sequence.
 */
#include "engine/core/Random.h"

#include <cmath>

namespace engine {

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    // This distribution includes both ends, hence the minus one: Range(0, 3) gives 0, 1 or 2.
    std::uniform_int_distribution<long long> d(minInclusive, static_cast<long long>(maxExclusive) - 1);
    return static_cast<int>(d(_gen));
}

float Random::Range(float min, float max) {
    if (max <= min) return min;
    // uniform_real_distribution is half-open; stepping past max makes max reachable.
    std::uniform_real_distribution<float> d(min, std::nextafter(max, max + 1.0f));
    float v = d(_gen);
    // Catches a draw that lands on the step past max.
    return v > max ? max : v;
}

}  // namespace engine
