/*
 * Checks the vertices BuildQuadGeometry makes for a UI quad, along with rect intersection, text
 * placement and the values AddSprite fills in, without opening a window. The quad tests take a
 * UiQuad from Plain or the NineSlice fixture, may change a field or two, and get back a flat
 * triangle list with six vertices per visible cell. BoundsOf and UvAt then read edges and uvs from
 * that list, so the checks do not depend on vertex order. Rects are x, y, width, height, with y
 * pointing up.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <glm/geometric.hpp>

#include "engine/render/UiDrawList.h"

namespace engine {
namespace {

// Starts inside out, so the first vertex replaces all the limits. An empty vertex list leaves it
// inverted, so check the count before reading it.
struct Bounds {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    float u0 = 1e9f, v0 = 1e9f, u1 = -1e9f, v1 = -1e9f;
};

Bounds BoundsOf(const std::vector<UiVertex>& vs) {
    Bounds b;
    for (const auto& v : vs) {
        b.x0 = std::min(b.x0, v.position.x);
        b.x1 = std::max(b.x1, v.position.x);
        b.y0 = std::min(b.y0, v.position.y);
        b.y1 = std::max(b.y1, v.position.y);
        b.u0 = std::min(b.u0, v.uv.x);
        b.u1 = std::max(b.u1, v.uv.x);
        b.v0 = std::min(b.v0, v.uv.y);
        b.v1 = std::max(b.v1, v.uv.y);
    }
    return b;
}

// The uv a vertex at screen point p carries (the first vertex found there).
std::optional<glm::vec2> UvAt(const std::vector<UiVertex>& vs, glm::vec2 p) {
    // The tolerance absorbs rounding in computed slice lines. A missing vertex gives nullopt,
    // which never equals a vec2, so the caller's EXPECT_EQ fails instead of passing silently.
    for (const auto& v : vs)
        if (glm::length(v.position - p) < 1e-3f) return v.uv;
    return std::nullopt;
}

UiQuad Plain(UiRect r) {
    UiQuad q;
    q.rect = r;
    return q;
}

TEST(UiGeometry, PlainQuadIsTwoTrianglesOverTheRect) {
    UiQuad q = Plain({10, 20, 100, 50});
    // The order is u0, v0, u1, v1: the first pair belongs to the corner (10, 20), the second to
    // (10 + 100, 20 + 50).
    q.uv = {0.25f, 0.5f, 0.75f, 1.0f};
    auto vs = BuildQuadGeometry(q);
    ASSERT_EQ(vs.size(), 6u);
    Bounds b = BoundsOf(vs);
    EXPECT_FLOAT_EQ(b.x0, 10);
    EXPECT_FLOAT_EQ(b.x1, 110);
    EXPECT_FLOAT_EQ(b.y0, 20);
    EXPECT_FLOAT_EQ(b.y1, 70);
    EXPECT_EQ(UvAt(vs, {10, 20}), glm::vec2(0.25f, 0.5f));
    EXPECT_EQ(UvAt(vs, {110, 70}), glm::vec2(0.75f, 1.0f));
}

TEST(UiGeometry, FillCutsTheTextureFromTheLeft) {
    // Fill is clamped to 0..1: 1.5 gives the full 200 width, -1 gives nothing. The uv is cut with
    // the edge, so 0.25 ends at x = 50 with u = 0.25 and the picture is not squeezed.
    struct Row {
        float fill;
        float right;  // expected right edge
        float u1;     // and the uv there
        std::size_t vertices;
    } rows[] = {{1.0f, 200, 1.0f, 6}, {0.5f, 100, 0.5f, 6}, {0.25f, 50, 0.25f, 6},
                {0.0f, 0, 0, 0},      {1.5f, 200, 1.0f, 6}, {-1.0f, 0, 0, 0}};
    for (const auto& r : rows) {
        UiQuad q = Plain({0, 0, 200, 10});
        q.fillAmount = r.fill;
        auto vs = BuildQuadGeometry(q);
        ASSERT_EQ(vs.size(), r.vertices) << "fill " << r.fill;
        if (vs.empty()) continue;
        Bounds b = BoundsOf(vs);
        EXPECT_FLOAT_EQ(b.x1, r.right) << "fill " << r.fill;
        EXPECT_FLOAT_EQ(b.u1, r.u1) << "fill " << r.fill;
        EXPECT_FLOAT_EQ(b.x0, 0.0f);
    }
}

class NineSlice : public ::testing::Test {
  protected:
    // 40 x 20 texels with borders left 10, bottom 4, right 6, top 8.
    UiQuad Quad(UiRect r, float scale = 1.0f) {
        UiQuad q = Plain(r);
        q.texture = std::make_shared<Texture>(40, 20);
        q.border = {10, 4, 6, 8};
        q.borderScale = scale;
        return q;
    }
};

TEST_F(NineSlice, CornersKeepTheirSizeAndTexels) {
    auto vs = BuildQuadGeometry(Quad({0, 0, 200, 100}));
    ASSERT_EQ(vs.size(), 9u * 6u);
    // Inner slice lines: x at 10 and 194, y at 4 and 92; their uvs at the border texels.
    EXPECT_EQ(UvAt(vs, {10, 4}), glm::vec2(10.0f / 40, 4.0f / 20));
    // 200 - 6 = 194 and 100 - 8 = 92 on screen; 40 - 6 = 34 and 20 - 8 = 12 in texels.
    EXPECT_EQ(UvAt(vs, {194, 92}), glm::vec2(34.0f / 40, 12.0f / 20));
    EXPECT_EQ(UvAt(vs, {200, 100}), glm::vec2(1, 1));
    Bounds b = BoundsOf(vs);
    EXPECT_FLOAT_EQ(b.x1, 200);
    EXPECT_FLOAT_EQ(b.y1, 100);
}

TEST_F(NineSlice, BorderScaleSizesTheCorners) {
    auto vs = BuildQuadGeometry(Quad({0, 0, 200, 100}, 2.0f));
    // Only the screen size doubles (10 to 20, 4 to 8); the uvs still point at the same border
    // texels.
    EXPECT_EQ(UvAt(vs, {20, 8}), glm::vec2(10.0f / 40, 4.0f / 20));
    EXPECT_EQ(UvAt(vs, {188, 84}), glm::vec2(34.0f / 40, 12.0f / 20));
}

TEST_F(NineSlice, TooSmallQuadShrinksBordersTogether) {
    // 8 wide for borders of 16: both sides at half size, no middle column.
    auto vs = BuildQuadGeometry(Quad({0, 0, 8, 100}));
    EXPECT_EQ(vs.size(), 6u * 6u);
    // The factor is 8 / 16, so left 10 becomes 5 and right 6 becomes 3. The height has room, so
    // the bottom border stays 4. Two columns by three rows remain.
    EXPECT_EQ(UvAt(vs, {5, 4}), glm::vec2(10.0f / 40, 4.0f / 20));
    for (const auto& v : vs) EXPECT_LE(v.position.x, 8.0f);
}

TEST_F(NineSlice, FillCutsAcrossSlices) {
    UiQuad q = Quad({0, 0, 200, 100});
    q.fillAmount = 0.5f;
    auto vs = BuildQuadGeometry(q);
    ASSERT_EQ(vs.size(), 6u * 6u);  // left and middle columns only
    Bounds b = BoundsOf(vs);
    EXPECT_FLOAT_EQ(b.x1, 100);
    // Cut inside the stretched middle: u goes proportionally from 10/40 to 34/40.
    float u = 10.0f / 40 + (34.0f / 40 - 10.0f / 40) * (100.0f - 10.0f) / (194.0f - 10.0f);
    EXPECT_NEAR(b.u1, u, 1e-6f);
}

TEST_F(NineSlice, WithoutTextureBorderIsIgnored) {
    UiQuad q = Quad({0, 0, 200, 100});
    // Borders are given in texels, so without a texture size they have no uv and the quad stays a
    // single cell.
    q.texture = nullptr;
    EXPECT_EQ(BuildQuadGeometry(q).size(), 6u);
}

TEST(UiGeometry, ClipKeepsTextureMapping) {
    UiQuad q = Plain({0, 0, 100, 100});
    // Spans x 50..150 and y 25..75; the overlap with the quad is 50..100 by 25..75, which as
    // fractions of 100 are the uvs below.
    q.clip = UiRect{50, 25, 100, 50};
    auto vs = BuildQuadGeometry(q);
    ASSERT_EQ(vs.size(), 6u);
    Bounds b = BoundsOf(vs);
    EXPECT_FLOAT_EQ(b.x0, 50);
    EXPECT_FLOAT_EQ(b.x1, 100);
    EXPECT_FLOAT_EQ(b.y0, 25);
    EXPECT_FLOAT_EQ(b.y1, 75);
    EXPECT_FLOAT_EQ(b.u0, 0.5f);
    EXPECT_FLOAT_EQ(b.v0, 0.25f);
    EXPECT_FLOAT_EQ(b.v1, 0.75f);

    q.clip = UiRect{200, 0, 10, 10};
    EXPECT_TRUE(BuildQuadGeometry(q).empty());
}

TEST(UiGeometry, DegenerateRectsDrawNothing) {
    EXPECT_TRUE(BuildQuadGeometry(Plain({0, 0, 0, 10})).empty());
    EXPECT_TRUE(BuildQuadGeometry(Plain({0, 0, 10, -1})).empty());
}

TEST(UiGeometry, RectIntersect) {
    UiRect a{0, 0, 10, 10};
    EXPECT_EQ(a.Intersect({5, 5, 10, 10}), (UiRect{5, 5, 5, 5}));
    // The y ranges do overlap here, yet the height is zeroed too: no overlap on one axis empties
    // both.
    UiRect none = a.Intersect({20, 0, 5, 5});
    EXPECT_EQ(none.w, 0.0f);
    EXPECT_EQ(none.h, 0.0f);
}

TEST(PlaceTextBlock, AlignmentTable) {
    // Spans x 100..400 and y 200..280. Top is 280 - 20 = 260, Middle is 200 + (80 - 20) / 2 = 230,
    // and Center is 100 + (300 - 100) / 2 = 200.
    const UiRect rect{100, 200, 300, 80};
    const glm::vec2 block{100, 20};
    struct Row {
        TextAlignH h;
        TextAlignV v;
        float x, y;
    } rows[] = {
        {TextAlignH::Left, TextAlignV::Top, 100, 260},
        {TextAlignH::Center, TextAlignV::Top, 200, 260},
        {TextAlignH::Right, TextAlignV::Top, 300, 260},
        {TextAlignH::Left, TextAlignV::Middle, 100, 230},
        {TextAlignH::Center, TextAlignV::Middle, 200, 230},
        {TextAlignH::Right, TextAlignV::Bottom, 300, 200},
    };
    for (const auto& r : rows) {
        UiRect placed = PlaceTextBlock(block, rect, r.h, r.v);
        EXPECT_EQ(placed, (UiRect{r.x, r.y, 100, 20})) << int(r.h) << "," << int(r.v);
    }
    // A block larger than the rect overflows evenly when centred.
    EXPECT_EQ(PlaceTextBlock({400, 100}, rect, TextAlignH::Center, TextAlignV::Middle),
              (UiRect{50, 190, 400, 100}));
}

TEST(UiDrawListTest, AddSpriteCarriesTheSpriteLook) {
    Sprite s;
    s.texture = std::make_shared<Texture>(64, 32);
    s.rect = {16, 0, 32, 16};
    s.border = {4, 4, 4, 4};
    s.pixelsPerUnit = 2.0f;
    UiDrawList list;
    // The sprite's pixel rect becomes uvs over the 64 x 32 texture: 16 / 64, 0, 48 / 64, 16 / 32.
    // The border scale is the last argument over pixelsPerUnit, 3 / 2 = 1.5.
    UiQuad& q = list.AddSprite(s, {0, 0, 50, 50}, glm::vec4(0.5f), 0.3f, std::nullopt, 3.0f);
    EXPECT_EQ(q.uv, glm::vec4(0.25f, 0.0f, 0.75f, 0.5f));
    EXPECT_FLOAT_EQ(q.borderScale, 1.5f);
    EXPECT_FLOAT_EQ(q.fillAmount, 0.3f);
    EXPECT_EQ(q.color, glm::vec4(0.5f));
    EXPECT_EQ(list.Quads().size(), 1u);
}

}  // namespace
}  // namespace engine
