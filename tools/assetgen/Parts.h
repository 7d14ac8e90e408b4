#pragma once

#include <string>
#include <vector>

#include "tools/assetgen/ModelBuilder.h"

// Shared pieces for the content builders: the palette and a few composite parts.
namespace assetgen::parts {

glm::vec4 Rgb(int r, int g, int b);
Style Paint(glm::vec4 colour, float dirt = 1.0f);
Style Of(glm::vec4 colour, Surface surface, float dirt = 1.0f);

namespace palette {
extern const glm::vec4 White, Cream, Glass, GlassDark, Rubber, Steel, DarkGrey, Wood, WoodDark,
    RoofRed, Slate, Brick, Leaf, Trunk, Asphalt, Pavement, Kerb, Grass, Gold;
}

// Two sloped slabs meeting at a ridge along X, from x0 to x1, over walls from z0 to z1
// whose tops are at eaveY; plus a ridge cap.
void GableRoof(ModelBuilder& b, float x0, float x1, float z0, float z1, float eaveY, float ridgeY,
               float overhang, float thickness, const Style& slabs, const Style& ridge);

// Raised block letters as wall openings standing out of a sign's face: `text` in a 5 x 7
// pixel font, `pixel` metres per font pixel, lower-left of the first letter at (u, v).
void AddLetters(std::vector<Opening>& openings, const std::string& text, float u, float v,
                float pixel, const Style& letters);
float LettersWidth(const std::string& text, float pixel);

// A standard window opening, recessed, with white reveals and streaks under its sill.
Opening Window(float u0, float v0, float u1, float v1, glm::vec4 glass = palette::Glass,
               glm::vec4 frame = palette::White);
Opening Door(float u0, float u1, float height, glm::vec4 colour);

// A sill below a window of a wall facing -Z at depth z (world x from x0 to x1, top at y).
void Sill(ModelBuilder& b, float x0, float x1, float y, float z, const Style& style);

// A striped fabric awning on a wall: `stripes` bands `stripeWidth` wide, `colour` and white
// in turn, reaching `depth` out and tilted down by `tilt` degrees. It hangs from `at` on the
// wall, the first band starting `from` along the wall from there; `yaw` turns it from a
// wall facing -Z.
void StripedAwning(ModelBuilder& b, glm::vec3 at, float yaw, float tilt, float from,
                   float stripeWidth, int stripes, float depth, glm::vec4 colour);

// Low-poly wheel about the X axis: tyre plus hub, centre given, `side` +1 or -1 tells
// which way the hub faces.
void Wheel(ModelBuilder& b, glm::vec3 centre, float radius, float width, float side,
           const Style& tyre, const Style& hub);

}  // namespace assetgen::parts
