#pragma once

#include <cstdint>

#include "tools/assetgen/Image.h"
#include "tools/assetgen/ModelBuilder.h"

namespace assetgen {

// How an object gets dirty. All heights are metres above the model's ground.
struct DirtRules {
    float base = 0.45f;                    // general film of dirt on every surface
    float patches = 0.35f;                 // blotchy noise on top of the film
    float patchScale = 1.6f;               // noise features per metre
    float groundGrime = 0.5f;              // extra grime at the foot of the object...
    float groundHeight = 0.8f;             // ...fading out over this height
    float streaks = 0.45f;                 // rain streaks under sills and down walls
    float splashes = 0.0f;                 // mud splashes (wheels): strength
    std::vector<glm::vec3> splashCentres;  // model space, splashes spread around these
    float splashRadius = 0.8f;
    float reach = 4.4f;  // above this height dirt fades: the spray cannot get there
    // Faces that look up are only reached below the gun's height (eye 1.2, gun a little lower).
    float sprayHeight = 0.85f;
};

// The dirt mask of a built model: green = dirt (0..1), red and blue 0, alpha 1 on the
// islands; every channel 0 off them.
// With `partMap`, also the piece every texel of the mask belongs to, from the same
// coverage: red = 1 + the face's piece (0: no piece), green and blue 0, alpha 1.
Image MakeDirtMask(const BuiltModel& built, const DirtRules& rules, std::uint32_t seed,
                   Image* partMap = nullptr);

// The spray stamp: green is the share of dirt that survives (0 in the middle, rising
// smoothly to 1 at the rim), alpha 1.
Image MakeBrush(int size);

// Tileable grime colour for the dirt shader; dark muddy olive-brown.
Image MakeGrime(int size, std::uint32_t seed);

// The grime texture's mean colour (0..1), for keeping clean colours away from it.
glm::vec3 GrimeMeanColour();

}  // namespace assetgen
