#pragma once

#include <cstdint>
#include <random>

namespace engine {

// Seedable uniform random numbers for the game's draws.
class Random {
public:
    explicit Random(std::uint64_t seed = 0x4a657477617368ull) : _gen(seed) {}
    void Seed(std::uint64_t seed) { _gen.seed(seed); }

    // Integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
    int Range(int minInclusive, int maxExclusive);
    // Float in the closed range [min, max].
    float Range(float min, float max);
    float Value() { return Range(0.0f, 1.0f); }

private:
    std::mt19937_64 _gen;
};

}  // namespace engine
