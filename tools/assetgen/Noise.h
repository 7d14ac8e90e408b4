#pragma once

#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace assetgen {

// Seeded value noise. The same seed gives the same values on every machine (integer
// hashing, no std::rand, no platform distributions).
class Noise {
  public:
    explicit Noise(std::uint32_t seed) : _seed(seed) {}

    // Smooth noise in [0, 1].
    float Value(glm::vec3 p) const;
    // Fractal sum of `octaves` layers, each twice the frequency and half the weight; [0, 1].
    float Fbm(glm::vec3 p, int octaves) const;
    // Noise that repeats every `period` units in x and y (tileable textures); [0, 1].
    float TiledFbm(glm::vec2 p, int period, int octaves) const;
    // A hash of integer coordinates in [0, 1).
    float Hash(int x, int y, int z) const;

  private:
    float Lattice(int x, int y, int z) const;
    std::uint32_t _seed;
};

// Small deterministic generator for placement jitter (splitmix64).
class Rng {
  public:
    explicit Rng(std::uint64_t seed) : _state(seed) {}
    std::uint64_t Next();
    float Uniform(float lo, float hi);  // [lo, hi)
    int Range(int lo, int hi);          // [lo, hi]

  private:
    std::uint64_t _state;
};

}  // namespace assetgen
