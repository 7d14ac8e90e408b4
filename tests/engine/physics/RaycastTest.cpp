/*
 * Pins down what a raycast against quads, custom meshes and boxes must return: point, facing
 * normal, distance, texture coordinate, triangle index and owner. Most hits are written as a
 * RayCase row and compared by ExpectHit; misses are checked directly through the empty optional.
 * The cases also cover transforms, range limits, invalid rays, nearest-hit choice and layer masks.
 * Each test fills its own world, so positions only need to stay clear of other colliders in the
 * same test.
 */
#include <cmath>
#include <glm/gtc/constants.hpp>
#include <limits>

#include "PhysicsFixture.h"

using namespace engine;

namespace {

// A ray and the hit it must give. The distance is left out because ExpectHit derives it from
// origin and point.
struct RayCase {
    const char* name;
    glm::vec3 origin;
    glm::vec3 direction;
    glm::vec3 point;
    glm::vec3 normal;
    glm::vec2 uv;
};

// The trace puts the row's name on each failure. ASSERT leaves only this helper, so a missed row
// does not stop the caller's loop over the others.
void ExpectHit(const std::optional<RaycastHit>& hit, const RayCase& c, Collider* collider) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(hit.has_value());
    EXPECT_VEC3_NEAR(hit->point, c.point, 1e-4f);
    EXPECT_VEC3_NEAR(hit->normal, c.normal, 1e-4f);
    // Measured in world units whatever the direction's length: the row with direction (0, 0, 10)
    // starts at z = -4 and must report 4, not 0.4.
    EXPECT_NEAR(hit->distance, glm::length(c.point - c.origin), 1e-4f);
    EXPECT_NEAR(hit->textureCoord.x, c.uv.x, 1e-4f);
    EXPECT_NEAR(hit->textureCoord.y, c.uv.y, 1e-4f);
    EXPECT_TRUE(hit->collider == collider);
    EXPECT_TRUE(hit->gameObject == collider->GetGameObject());
}

TEST_F(PhysicsTest, RayOnQuadReportsPointNormalAndTextureCoordinate) {
    auto* quad = Mesh("Quad", UnitQuad());
    // Texture coordinates follow (x + 1) / 2 and (y + 1) / 2, so (0.5, -0.5) gives (0.75, 0.25).
    // The rows beside the diagonal catch gaps where the two triangles meet. The row from behind
    // shows that the normal turns towards the ray's origin.
    const RayCase cases[] = {
        {"centre", {0, 0, -5}, {0, 0, 1}, {0, 0, 0}, {0, 0, -1}, {0.5f, 0.5f}},
        {"lower right triangle",
         {0.5f, -0.5f, -5},
         {0, 0, 1},
         {0.5f, -0.5f, 0},
         {0, 0, -1},
         {0.75f, 0.25f}},
        {"upper left triangle",
         {-0.6f, 0.8f, -5},
         {0, 0, 1},
         {-0.6f, 0.8f, 0},
         {0, 0, -1},
         {0.2f, 0.9f}},
        {"on the shared diagonal",
         {0.25f, 0.25f, -5},
         {0, 0, 1},
         {0.25f, 0.25f, 0},
         {0, 0, -1},
         {0.625f, 0.625f}},
        {"just right of the diagonal",
         {0.301f, 0.3f, -5},
         {0, 0, 1},
         {0.301f, 0.3f, 0},
         {0, 0, -1},
         {0.6505f, 0.65f}},
        {"just left of the diagonal",
         {0.3f, 0.301f, -5},
         {0, 0, 1},
         {0.3f, 0.301f, 0},
         {0, 0, -1},
         {0.65f, 0.6505f}},
        {"corner vertex", {1, 1, -2}, {0, 0, 1}, {1, 1, 0}, {0, 0, -1}, {1, 1}},
        {"from behind faces back",
         {0.5f, 0.5f, 3},
         {0, 0, -1},
         {0.5f, 0.5f, 0},
         {0, 0, 1},
         {0.75f, 0.75f}},
        {"slanted", {-3, 0, -3}, {1, 0, 1}, {0, 0, 0}, {0, 0, -1}, {0.5f, 0.5f}},
        {"unnormalised direction",
         {0, -0.5f, -4},
         {0, 0, 10},
         {0, -0.5f, 0},
         {0, 0, -1},
         {0.5f, 0.25f}},
    };
    for (const RayCase& c : cases) ExpectHit(world->Raycast(c.origin, c.direction, 10), c, quad);

    EXPECT_FALSE(world->Raycast({1.01f, 0, -5}, {0, 0, 1}, 10)) << "beside the quad";
    EXPECT_FALSE(world->Raycast({0, 0, -5}, {0, 0, -1}, 10)) << "pointing away";
    EXPECT_FALSE(world->Raycast({0, 0, -5}, {1, 0, 0}, 10)) << "parallel to it";
}

// Triangles without area (a corner repeated, three corners in a line) are never hit, while a
// thin but proper one is; a ray in a triangle's own plane passes it. The quad's outer edges
// count as on it.
TEST_F(PhysicsTest, DegenerateTrianglesAndEdgesOfTheQuad) {
    // The three triangles lie at z = 0, 1 and 2, so from z = -5 their distances are 5, 6 and 7.
    MeshData m;
    m.positions = {{-1, -1, 0}, {-1, -1, 0}, {1, 1, 0},     // a corner repeated
                   {-1, -1, 1}, {0, 0, 1},   {1, 1, 1},     // in a line
                   {-1, -1, 2}, {1, 1, 2},   {1, 1.01f, 2}};  // thin
    m.indices = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    Mesh("Degenerate", m);
    // The origin line touches the thin triangle's edge, so a hit at 7 is allowed; anything under
    // 6.5 could only come from a triangle without area.
    auto hit = world->Raycast({0, 0, -5}, {0, 0, 1}, 20);
    EXPECT_FALSE(hit && hit->distance < 6.5f) << "nothing before the thin triangle";
    // At x = 0.9 the thin triangle spans y from 0.9 to about 0.9095, so y = 0.905 is inside it.
    auto thin = world->Raycast({0.9f, 0.905f, -5}, {0, 0, 1}, 20);
    ASSERT_TRUE(thin);
    EXPECT_NEAR(thin->distance, 7.0f, 1e-4f);
    // Triangles without area still count in the numbering, so the index refers to the mesh as it
    // was supplied.
    EXPECT_EQ(thin->triangleIndex, 2);
    EXPECT_FALSE(world->Raycast({-3, -3, 1}, {1, 1, 0}, 20)) << "along the line";

    // These rays start at z = 9, beyond the first mesh, so only the quad is ahead of them.
    auto* quad = Mesh("Quad", UnitQuad(), {0, 0, 10});
    for (glm::vec2 edge : {glm::vec2(1, 0), glm::vec2(-1, 0.5f), glm::vec2(0.3f, 1), glm::vec2(0, -1)}) {
        auto onEdge = world->Raycast({edge.x, edge.y, 9}, {0, 0, 1}, 2);
        ASSERT_TRUE(onEdge) << edge.x << ", " << edge.y;
        EXPECT_TRUE(onEdge->collider == quad);
    }
    EXPECT_FALSE(world->Raycast({1.001f, 0, 9}, {0, 0, 1}, 2)) << "just outside";
    EXPECT_FALSE(world->Raycast({-2, 0, 10}, {1, 0, 0}, 5)) << "in the quad's plane";
}

// Two triangles with texture coordinates in separate islands of the atlas, so the
// coordinate must come from the triangle the ray actually met.
TEST_F(PhysicsTest, TextureCoordinateComesFromTheTriangleHitAcrossASeam) {
    MeshData m;
    // The two diagonal corners are stored twice, since one vertex cannot hold the two texture
    // coordinates that a seam needs.
    m.positions = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
    m.normals.assign(6, glm::vec3(0, 0, -1));
    // Lower right triangle -> left half of the atlas, upper left -> right half.
    m.uvs = {{0, 0}, {0.5f, 0}, {0.5f, 1}, {0.5f, 0}, {1, 1}, {0.5f, 1}};
    m.indices = {0, 1, 2, 3, 4, 5};
    auto* seam = Mesh("Seam", m);

    auto below = world->Raycast({0.2f, 0.1f, -1}, {0, 0, 1}, 2);
    auto above = world->Raycast({0.1f, 0.2f, -1}, {0, 0, 1}, 2);
    ASSERT_TRUE(below && above);
    EXPECT_EQ(below->triangleIndex, 0);
    EXPECT_EQ(above->triangleIndex, 1);
    // Worked by hand: (0.2, 0.1) has weights (0.4, 0.05, 0.55) in the lower triangle,
    // (0.1, 0.2) has (0.4, 0.55, 0.05) in the upper one.
    EXPECT_NEAR(below->textureCoord.x, 0.3f, 1e-5f);
    // Lower triangle: u = 0 * 0.4 + 0.5 * 0.05 + 0.5 * 0.55 = 0.3, and v = 0.55 because only its
    // third corner has v = 1.
    EXPECT_NEAR(below->textureCoord.y, 0.55f, 1e-5f);
    // Upper triangle: u = 0.5 * 0.4 + 1 * 0.55 + 0.5 * 0.05 = 0.775, and v = 0.55 + 0.05 = 0.6.
    EXPECT_NEAR(above->textureCoord.x, 0.775f, 1e-5f);
    EXPECT_NEAR(above->textureCoord.y, 0.6f, 1e-5f);
    EXPECT_TRUE(above->collider == seam);
}

TEST_F(PhysicsTest, RotatedAndScaledMeshFollowsItsTransform) {
    // Turned 90 degrees right: local +X points to world -Z, the quad faces world -X.
    auto* quad = Mesh("Quad", UnitQuad(), {10, 1, 0}, {0, 90, 0}, {2, 3, 1});
    // Takes world-sized offsets along the quad's own axes and divides out the scale (2, 3) before
    // applying the quad's formula. In the second row, world z = -1.5 is 1.5 along local +X and y =
    // 3.5 is 2.5 above the centre, giving about (0.875, 0.917).
    auto uvAt = [](float lx, float ly) { return glm::vec2((lx / 2 + 1) / 2, (ly / 3 + 1) / 2); };
    const RayCase cases[] = {
        {"centre", {5, 1, 0}, {1, 0, 0}, {10, 1, 0}, {-1, 0, 0}, uvAt(0, 0)},
        {"scaled corner region",
         {5, 3.5f, -1.5f},
         {1, 0, 0},
         {10, 3.5f, -1.5f},
         {-1, 0, 0},
         uvAt(1.5f, 2.5f)},
        {"other side", {15, -1, 1}, {-1, 0, 0}, {10, -1, 1}, {1, 0, 0}, uvAt(-1, -2)},
    };
    for (const RayCase& c : cases) ExpectHit(world->Raycast(c.origin, c.direction, 10), c, quad);
    // Scaled by 2, the quad's half width is 2 along world z, so 2.1 passes it.
    EXPECT_FALSE(world->Raycast({5, 1, 2.1f}, {1, 0, 0}, 10)) << "beyond the scaled edge";
    EXPECT_FALSE(world->Raycast({0, 1, 0}, {0, 0, 1}, 20)) << "where the unrotated quad was";
}

TEST_F(PhysicsTest, NonUniformScaleTiltsTheNormalCorrectly) {
    // The plane y = x, stretched twice in y, becomes y = 2x with normal (-2, 1, 0) / sqrt 5.
    MeshData m;
    m.positions = {{-1, -1, -1}, {1, 1, -1}, {1, 1, 1}, {-1, -1, 1}};
    m.normals.assign(4, glm::normalize(glm::vec3(-1, 1, 0)));
    m.indices = {0, 1, 2, 0, 2, 3};
    // A normal must be divided by the scale, not multiplied: (-1, 1, 0) becomes (-1, 0.5, 0),
    // which points along (-2, 1, 0). Scaling it like a position would give (-1, 2, 0), which is
    // not perpendicular to the slope.
    auto* slope = Mesh("Slope", m, {0, 0, 0}, {0, 0, 0}, {1, 2, 1});
    RayCase c{"from above",
              {0.25f, 10, 0},
              {0, -1, 0},
              {0.25f, 0.5f, 0},
              glm::normalize(glm::vec3(-2, 1, 0)),
              {0, 0}};
    ExpectHit(world->Raycast(c.origin, c.direction, 20), c, slope);
}

TEST_F(PhysicsTest, RayOnBoxFaces) {
    auto* plain = Box("Plain", {3, 0, 0}, {2, 2, 2});
    // With the offset the box covers x from 2 to 4, y from 0 to 2 and z from -1 to 1. The angled
    // ray travels 2 in z to the front face and drops 2 * 0.25, from y = 1.5 to 1.
    plain->center = {0, 1, 0};
    const RayCase cases[] = {
        {"top", {3, 10, 0}, {0, -1, 0}, {3, 2, 0}, {0, 1, 0}, {0, 0}},
        {"left", {-5, 1, 0.5f}, {1, 0, 0}, {2, 1, 0.5f}, {-1, 0, 0}, {0, 0}},
        {"front at an angle",
         {3.5f, 1.5f, -3},
         {0, -0.25f, 1},
         {3.5f, 1.0f, -1},
         {0, 0, -1},
         {0, 0}},
        {"bottom", {3.9f, -4, -0.9f}, {0, 1, 0}, {3.9f, 0, -0.9f}, {0, -1, 0}, {0, 0}},
    };
    for (const RayCase& c : cases) ExpectHit(world->Raycast(c.origin, c.direction, 20), c, plain);
}

TEST_F(PhysicsTest, RayOnRotatedAndScaledBox) {
    auto* turned = Box("Turned", {0, 0, 0}, {2, 2, 2}, {0, 45, 0});
    // Turning right by 45 degrees takes the +X face's normal to (1, 0, -1) / sqrt 2.
    glm::vec3 n = glm::normalize(glm::vec3(1, 0, -1));
    // The half size is 1, so the centre of the turned face lies one unit along its normal from the
    // origin.
    glm::vec3 faceCentre = n;
    RayCase face{"turned face", faceCentre + n * 4.0f, -n, faceCentre, n, {0, 0}};
    ExpectHit(world->Raycast(face.origin, face.direction, 10), face, turned);

    // Scale 4 on a size of 1 gives a half width of 2, hence the hit at x = -2. Ten units up, the
    // box stays clear of the turned one.
    auto* stretched = Box("Stretched", {0, 10, 0}, {1, 1, 1}, {0, 0, 0}, {4, 1, 1});
    RayCase side{"stretched side", {-5, 10, 0.2f}, {1, 0, 0}, {-2, 10, 0.2f}, {-1, 0, 0}, {0, 0}};
    ExpectHit(world->Raycast(side.origin, side.direction, 10), side, stretched);
}

TEST_F(PhysicsTest, MaximumDistanceIsRespected) {
    auto* quad = Mesh("Quad", UnitQuad(), {0, 0, 5.01f});
    // A box without depth puts its face exactly at z = 5, which tests that the limit is inclusive.
    Box("Box", {10, 0, 5.0f}, {2, 2, 0.0f});
    // A hit exactly at the limit counts. Zero here is a real length and not a code for unlimited,
    // infinity removes the limit, and negative or NaN limits give no hit.
    struct Case {
        const char* name;
        glm::vec3 origin;
        float maxDistance;
        bool hit;
    } cases[] = {
        {"quad at 5.01, max 5", {0, 0, 0}, 5.0f, false},
        {"quad at 5.01, max 5.01", {0, 0, 0}, 5.01f, true},
        {"quad at 5.01, max 5.02", {0, 0, 0}, 5.02f, true},
        {"quad at 5.01, max 0", {0, 0, 0}, 0.0f, false},
        {"box face at 5, max 5", {10, 0, 0}, 5.0f, true},
        {"box face at 5, max 4.99", {10, 0, 0}, 4.99f, false},
        {"no limit", {0, 0, -1000}, std::numeric_limits<float>::infinity(), true},
        {"negative limit", {0, 0, 0}, -1.0f, false},
        {"NaN limit", {0, 0, 0}, std::numeric_limits<float>::quiet_NaN(), false},
    };
    for (const Case& c : cases) {
        auto hit = world->Raycast(c.origin, {0, 0, 1}, c.maxDistance);
        EXPECT_EQ(hit.has_value(), c.hit) << c.name;
        if (hit && c.hit) {
            EXPECT_LE(hit->distance, c.maxDistance) << c.name;
        }
    }
    auto far = world->Raycast({0, 0, -1000}, {0, 0, 1}, std::numeric_limits<float>::infinity());
    ASSERT_TRUE(far);
    EXPECT_TRUE(far->collider == quad);
    // Neighbouring floats near 1005 are about 6e-5 apart, so the tolerance is wider than in the
    // short-range tests.
    EXPECT_NEAR(far->distance, 1005.01f, 1e-2f);
}

TEST_F(PhysicsTest, BadRayInputHitsNothing) {
    Box("Box", {0, 0, 0}, {10, 10, 10});
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(world->Raycast({0, 0, -10}, {0, 0, 0}, 10)) << "zero direction";
    EXPECT_FALSE(world->Raycast({0, 0, -10}, {0, nan, 1}, 10)) << "NaN direction";
    EXPECT_FALSE(world->Raycast({nan, 0, -10}, {0, 0, 1}, 10)) << "NaN origin";
    // The control: without it, the misses above could come from a badly placed box.
    EXPECT_TRUE(world->Raycast({0, 0, -10}, {0, 0, 1}, 10)) << "the same ray, valid";
}

TEST_F(PhysicsTest, NearestOfSeveralCollidersWins) {
    // Made far to near, so the order of creation is not the answer.
    auto* far = Box("Far", {0, 0, 9}, {1, 1, 1});
    auto* quad = Mesh("Middle", UnitQuad(), {0, 0, 6});
    auto* near = Box("Near", {0, 0, 3}, {1, 1, 1});
    auto hit = world->Raycast({0, 0, 0}, {0, 0, 1}, 20);
    ASSERT_TRUE(hit);
    EXPECT_TRUE(hit->collider == near);
    // The near box is 1 deep around z = 3, so its front face is at 2.5.
    EXPECT_NEAR(hit->distance, 2.5f, 1e-5f);

    // From the far side the order turns around.
    hit = world->Raycast({0, 0, 20}, {0, 0, -1}, 20);
    ASSERT_TRUE(hit);
    EXPECT_TRUE(hit->collider == far);

    // Starting inside the near box, the ray leaves it and meets the quad.
    hit = world->Raycast({0, 0, 3}, {0, 0, 1}, 20);
    ASSERT_TRUE(hit);
    EXPECT_TRUE(hit->collider == quad);
    EXPECT_NEAR(hit->distance, 3.0f, 1e-5f);
}

TEST_F(PhysicsTest, LayerMaskFiltersColliders) {
    auto* front = Box("Front", {0, 0, 2}, {1, 1, 1});
    front->layer = 3;
    auto* back = Box("Back", {0, 0, 5}, {1, 1, 1});
    EXPECT_TRUE(world->Raycast({0, 0, 0}, {0, 0, 1}, 10)->collider == front);
    // The mask has one bit per layer. Clearing bit 3 hides the front box and leaves the back one,
    // which is on the default layer 0.
    EXPECT_TRUE(world->Raycast({0, 0, 0}, {0, 0, 1}, 10, ~(1u << 3))->collider == back);
    EXPECT_FALSE(world->Raycast({0, 0, 0}, {0, 0, 1}, 10, 1u << 7));
    // A layer change is picked up at the next query.
    front->layer = 7;
    EXPECT_TRUE(world->Raycast({0, 0, 0}, {0, 0, 1}, 10, 1u << 7)->collider == front);
}

// A box has no triangles and reports index -1; a mesh hit keeps a valid index even when it has no
// texture coordinates to blend.
TEST_F(PhysicsTest, MeshWithoutTextureCoordinatesAndBoxReportZero) {
    MeshData m = UnitQuad();
    m.uvs.clear();
    Mesh("Bare", m);
    Box("Box", {0, 0, 5}, {1, 1, 1});
    auto quadHit = world->Raycast({0.5f, 0.5f, -1}, {0, 0, 1}, 10);
    ASSERT_TRUE(quadHit);
    EXPECT_EQ(quadHit->textureCoord, glm::vec2(0.0f));
    EXPECT_GE(quadHit->triangleIndex, 0);
    // Starts at z = 3, past the quad at z = 0, so the box is the first thing in the way.
    auto boxHit = world->Raycast({0, 0, 3}, {0, 0, 1}, 10);
    ASSERT_TRUE(boxHit);
    EXPECT_EQ(boxHit->textureCoord, glm::vec2(0.0f));
    EXPECT_EQ(boxHit->triangleIndex, -1);
}

}  // namespace
