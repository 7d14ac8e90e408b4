/*
 * Composes larger parts of a model from boxes and cylinders. One group of functions writes
 * geometry straight into a ModelBuilder: each saves the current style, sets its own and puts the
 * saved one back at the end, and those that move or turn the frame do so between Push and Pop. The
 * other group only fills in Opening records for the caller to use in a wall. Styles and the
 * palette feed both.
 */
#include "tools/assetgen/Parts.h"

#include <cmath>
#include <glm/trigonometric.hpp>
#include <map>

namespace assetgen::parts {

glm::vec4 Rgb(int r, int g, int b) {
    return {static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f,
            static_cast<float>(b) / 255.0f, 1.0f};
}

Style Paint(glm::vec4 colour, float dirt) {
    return {colour, Surface::Paint, dirt};
}
Style Of(glm::vec4 colour, Surface surface, float dirt) {
    return {colour, surface, dirt};
}

namespace palette {
// These are filled by calls to Rgb during static initialisation, so a static initialiser in
// another source file can't count on them being set yet.
const glm::vec4 White = Rgb(246, 244, 238);
const glm::vec4 Cream = Rgb(250, 236, 200);
const glm::vec4 Glass = Rgb(150, 205, 240);
const glm::vec4 GlassDark = Rgb(96, 150, 196);
const glm::vec4 Rubber = Rgb(44, 46, 54);
const glm::vec4 Steel = Rgb(196, 202, 212);
const glm::vec4 DarkGrey = Rgb(86, 92, 104);
const glm::vec4 Wood = Rgb(222, 160, 92);
const glm::vec4 WoodDark = Rgb(182, 112, 62);
const glm::vec4 RoofRed = Rgb(212, 84, 58);
const glm::vec4 Slate = Rgb(92, 108, 136);
const glm::vec4 Brick = Rgb(190, 88, 70);
const glm::vec4 Leaf = Rgb(86, 178, 78);
const glm::vec4 Trunk = Rgb(150, 98, 64);
const glm::vec4 Asphalt = Rgb(92, 96, 106);
const glm::vec4 Pavement = Rgb(214, 208, 198);
const glm::vec4 Kerb = Rgb(178, 176, 172);
const glm::vec4 Grass = Rgb(128, 200, 96);
const glm::vec4 Gold = Rgb(255, 204, 64);
}  // namespace palette

void GableRoof(ModelBuilder& b, float x0, float x1, float z0, float z1, float eaveY, float ridgeY,
               float overhang, float thickness, const Style& slabs, const Style& ridge) {
    // The slope is taken from wall to ridge, then the slab is lengthened to cover the overhang
    // too. With walls 6 apart and a rise of 3, half is 3 and the angle 45 degrees; an overhang of
    // 0.5 gives 3.5 / cos 45, about 4.95. The walls must be apart, since a half of zero brings the
    // cosine almost to zero.
    const float half = 0.5f * (z1 - z0), zc = 0.5f * (z0 + z1);
    const float rise = ridgeY - eaveY;
    const float angle = glm::degrees(std::atan2(rise, half));
    const float length = (half + overhang) / std::cos(glm::radians(angle));
    const Style saved = b.CurrentStyle();
    b.SetStyle(slabs);
    for (int s = 0; s < 2; ++s) {
        b.Push();
        // Moving to the ridge before turning makes the ridge line the hinge, so the slab's
        // underside starts at ridgeY and passes through the wall tops at eaveY.
        b.Translate({0.0f, ridgeY, zc});
        // Front slab runs down toward -Z, the back slab toward +Z.
        b.Rotate(s == 0 ? -angle : angle, {1, 0, 0});
        if (s == 0) {
            b.Box({x0 - overhang, 0.0f, -length}, {x1 + overhang, thickness, 0.0f},
                  ModelBuilder::AllBox & ~ModelBuilder::PosZ);
        } else {
            b.Box({x0 - overhang, 0.0f, 0.0f}, {x1 + overhang, thickness, length},
                  ModelBuilder::AllBox & ~ModelBuilder::NegZ);
        }
        b.Pop();
    }
    b.SetStyle(ridge);
    b.Box({x0 - overhang - 0.02f, ridgeY + thickness * 0.5f, zc - 0.12f},
          {x1 + overhang + 0.02f, ridgeY + thickness + 0.1f, zc + 0.12f}, ModelBuilder::NoBottom);
    b.SetStyle(saved);
}

namespace {

// 5 x 7 glyphs, top row first.
const std::map<char, std::vector<const char*>>& Font() {
    // Built on the first call and shared afterwards. AddLetters reads five characters from each
    // row, so a new glyph needs rows that long.
    static const std::map<char, std::vector<const char*>> font = {
        {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
        {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
        {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
        {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
        {'I', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "#####"}},
        {'N', {"#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#"}},
        {'D', {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."}},
        {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
        {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
        {'F', {"#####", "#....", "#....", "####.", "#....", "#....", "#...."}},
        {'U', {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
        {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
        {'B', {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."}},
        {'Y', {"#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."}},
        {'M', {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"}},
        {'C', {".####", "#....", "#....", "#....", "#....", "#....", ".####"}},
        {'K', {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"}},
        {'H', {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    };
    return font;
}

}  // namespace

float LettersWidth(const std::string& text, float pixel) {
    // Each letter takes five font pixels plus one of gap, and the last gap is dropped: three
    // letters make 17 pixels. By that sum an empty text would be minus one pixel wide.
    if (text.empty()) return 0.0f;
    return pixel * (6.0f * static_cast<float>(text.size()) - 1.0f);
}

void AddLetters(std::vector<Opening>& openings, const std::string& text, float u, float v,
                float pixel, const Style& letters) {
    float x = u;
    for (char ch : text) {
        auto it = Font().find(ch);
        // A character with no glyph, such as a space or a lower-case letter, adds no openings but
        // still moves x on, which keeps the text in step with LettersWidth.
        if (it != Font().end()) {
            const auto& rows = it->second;
            for (std::size_t r = 0; r < rows.size(); ++r) {
                const float y = v + pixel * static_cast<float>(rows.size() - 1 - r);
                int c = 0;
                while (c < 5) {
                    if (rows[r][c] != '#') {
                        ++c;
                        continue;
                    }
                    // A run of filled pixels becomes one opening: "##.##" gives the spans 0 to 2
                    // and 3 to 5, as end is one past the run.
                    int end = c;
                    while (end < 5 && rows[r][end] == '#') ++end;
                    Opening o;
                    o.u0 = x + pixel * static_cast<float>(c);
                    o.u1 = x + pixel * static_cast<float>(end);
                    o.v0 = y;
                    o.v1 = y + pixel;
                    o.depth = -0.03f;
                    o.back = letters;
                    o.reveal = letters;
                    openings.push_back(o);
                    c = end;
                }
            }
        }
        x += 6.0f * pixel;
    }
}

Opening Window(float u0, float v0, float u1, float v1, glm::vec4 glass, glm::vec4 frame) {
    Opening o;
    o.u0 = u0;
    o.v0 = v0;
    o.u1 = u1;
    o.v1 = v1;
    o.depth = 0.12f;
    o.back = Of(glass, Surface::Glass);
    o.reveal = Paint(frame);
    return o;
}

Opening Door(float u0, float u1, float height, glm::vec4 colour) {
    Opening o;
    o.u0 = u0;
    o.u1 = u1;
    o.v0 = 0.0f;
    o.v1 = height;
    o.depth = 0.1f;
    o.back = Paint(colour);
    o.reveal = Paint(palette::White);
    return o;
}

void Sill(ModelBuilder& b, float x0, float x1, float y, float z, const Style& style) {
    const Style saved = b.CurrentStyle();
    b.SetStyle(style);
    // The slab hangs 0.07 below y and sticks out 0.1 toward -Z; its back lies against the wall, so
    // that face is left out.
    b.Box({x0 - 0.06f, y - 0.07f, z - 0.1f}, {x1 + 0.06f, y, z},
          ModelBuilder::AllBox & ~ModelBuilder::PosZ);
    b.SetStyle(saved);
}

void StripedAwning(ModelBuilder& b, glm::vec3 at, float yaw, float tilt, float from,
                   float stripeWidth, int stripes, float depth, glm::vec4 colour) {
    using B = ModelBuilder;
    const Style saved = b.CurrentStyle();
    b.Push();
    // The order matters: the tilt acts in the frame already turned by the yaw, so the outer edge
    // drops by depth * sin(tilt) whichever way the wall faces.
    b.Translate(at);
    b.Rotate(yaw, {0, 1, 0});
    b.Rotate(-tilt, {1, 0, 0});
    for (int i = 0; i < stripes; ++i) {
        const float a = from + stripeWidth * static_cast<float>(i);
        b.SetStyle(Of(i % 2 ? palette::White : colour, Surface::Fabric));
        // Sides between neighbouring bands are hidden and left out. With three stripes the first
        // keeps NegX, the last keeps PosX and the middle one neither.
        b.Box({a, 0.0f, -depth}, {a + stripeWidth, 0.05f, 0.0f},
              B::AllBox & ~(B::PosZ | (i > 0 ? B::NegX : 0u) | (i < stripes - 1 ? B::PosX : 0u)));
    }
    b.Pop();
    b.SetStyle(saved);
}

void Wheel(ModelBuilder& b, glm::vec3 centre, float radius, float width, float side,
           const Style& tyre, const Style& hub) {
    const Style saved = b.CurrentStyle();
    b.Push();
    b.Translate(centre);
    // Local +Y becomes world -X.
    b.Rotate(90.0f, {0, 0, 1});
    b.SetStyle(tyre);
    b.Cylinder({0.0f, -0.5f * width, 0.0f}, radius, width, 10);
    b.SetStyle(hub);
    const float hubRadius = 0.55f * radius;
    // The hub sits just outside the tyre's end. A positive side takes the low local end, which is
    // world +X: a width of 0.2 puts the hub from 0.1 to 0.125 along +X. A side of zero counts as
    // negative.
    if (side > 0.0f) {
        b.Cylinder({0.0f, -0.5f * width - 0.025f, 0.0f}, hubRadius, 0.025f, 8, false, true);
    } else {
        b.Cylinder({0.0f, 0.5f * width, 0.0f}, hubRadius, 0.025f, 8, true, false);
    }
    b.Pop();
    b.SetStyle(saved);
}

}  // namespace assetgen::parts
