/*
 * Provides repeatable value noise and a small random number generator for procedural patterns.
 * Noise hashes integer lattice points with a seed, blends the values between them and sums octaves
 * of the result, with a variant that tiles. Rng depends on its running state, so its results
 * follow the order of calls, while Noise depends on seed and position.
 */
#include "tools/assetgen/Noise.h"

#include <cmath>

namespace assetgen {

namespace {

std::uint32_t Mix(std::uint32_t h) {
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    h *= 0x846ca68bu;
    h ^= h >> 16;
    return h;
}

// The slope is zero at 0 and 1, so neighbouring cells join without a crease.
float Smooth(float t) {
    return t * t * (3.0f - 2.0f * t);
}
float Lerp(float a, float b, float t) {
    return a + (b - a) * t;
}

}  // namespace

// Mixing after each axis makes the order of coordinates matter. The top 24 bits fit a float
// exactly, giving values from 0 to just below 1.
float Noise::Hash(int x, int y, int z) const {
    std::uint32_t h = _seed;
    h = Mix(h ^ static_cast<std::uint32_t>(x) * 0x9e3779b1u);
    h = Mix(h ^ static_cast<std::uint32_t>(y) * 0x85ebca77u);
    h = Mix(h ^ static_cast<std::uint32_t>(z) * 0xc2b2ae3du);
    return static_cast<float>(h >> 8) / 16777216.0f;
}

float Noise::Lattice(int x, int y, int z) const {
    return Hash(x, y, z);
}

float Noise::Value(glm::vec3 p) const {
    // Floor, not truncation, keeps cells even below zero: -0.3 lies in cell -1 at 0.7.
    const float fx = std::floor(p.x), fy = std::floor(p.y), fz = std::floor(p.z);
    const int x = static_cast<int>(fx), y = static_cast<int>(fy), z = static_cast<int>(fz);
    const float tx = Smooth(p.x - fx), ty = Smooth(p.y - fy), tz = Smooth(p.z - fz);
    auto plane = [&](int zz) {
        const float a = Lerp(Lattice(x, y, zz), Lattice(x + 1, y, zz), tx);
        const float b = Lerp(Lattice(x, y + 1, zz), Lattice(x + 1, y + 1, zz), tx);
        return Lerp(a, b, ty);
    };
    return Lerp(plane(z), plane(z + 1), tz);
}

float Noise::Fbm(glm::vec3 p, int octaves) const {
    float sum = 0.0f, weight = 0.5f, total = 0.0f;
    for (int i = 0; i < octaves; ++i) {
        // Offsetting each octave keeps the lattice points of the layers apart.
        sum += weight * Value(p + glm::vec3(17.3f * static_cast<float>(i)));
        total += weight;
        weight *= 0.5f;
        p *= 2.03f;
    }
    // Dividing by the summed weights (0.875 for three octaves) keeps the range; octaves must be at
    // least 1.
    return sum / total;
}

float Noise::TiledFbm(glm::vec2 p, int period, int octaves) const {
    float sum = 0.0f, weight = 0.5f, total = 0.0f;
    int cells = period;
    for (int i = 0; i < octaves; ++i) {
        const float fx = std::floor(p.x), fy = std::floor(p.y);
        const int x = static_cast<int>(fx), y = static_cast<int>(fy);
        const float tx = Smooth(p.x - fx), ty = Smooth(p.y - fy);
        auto at = [&](int xx, int yy) {
            // The second modulus handles negatives: with 4 cells, -1 becomes 3.
            xx = ((xx % cells) + cells) % cells;
            yy = ((yy % cells) + cells) % cells;
            return Lattice(xx, yy, i);
        };
        const float a = Lerp(at(x, y), at(x + 1, y), tx);
        const float b = Lerp(at(x, y + 1), at(x + 1, y + 1), tx);
        sum += weight * Lerp(a, b, ty);
        total += weight;
        weight *= 0.5f;
        // Position and cell count double together, so every octave repeats after the same
        // `period`.
        p *= 2.0f;
        cells *= 2;
    }
    return sum / total;
}

std::uint64_t Rng::Next() {
    std::uint64_t z = (_state += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

float Rng::Uniform(float lo, float hi) {
    const float t = static_cast<float>(Next() >> 40) / 16777216.0f;
    return lo + (hi - lo) * t;
}

// Both ends are included: 3 to 5 gives a span of 3. hi must not be below lo.
int Rng::Range(int lo, int hi) {
    const auto span = static_cast<std::uint64_t>(hi - lo + 1);
    return lo + static_cast<int>(Next() % span);
}

}  // namespace assetgen
