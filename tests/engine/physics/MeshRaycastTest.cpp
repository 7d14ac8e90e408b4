// The ray query's own walk of a mesh against Bullet's walk of the same mesh: on every ray the
// same triangle, fraction, weights and normal, bit for bit, including equal distances
// (shared edges and vertices, triangles stacked on each other) and degenerate triangles.

#include <cstdint>
#include <cstring>
#include <random>

#include "PhysicsFixture.h"
#include "engine/physics/PhysicsInternal.h"

using namespace engine;

namespace {

bool SameBits(float a, float b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}
bool SameBits(glm::vec3 a, glm::vec3 b) {
    return SameBits(a.x, b.x) && SameBits(a.y, b.y) && SameBits(a.z, b.z);
}

// Bumpy ground: a grid with random heights, so neighbouring triangles are not coplanar.
MeshData Terrain(int n, float half, std::mt19937& rng) {
    MeshData m = Ground(n, half);
    std::uniform_real_distribution<float> height(-0.4f, 0.4f);
    for (glm::vec3& p : m.positions) p.y = height(rng);
    return m;
}

// Random triangles of all sizes in a 4-unit cube, some repeated exactly (a tie on every ray
// through them), some with a corner repeated or all three in a line (no area), some slivers.
MeshData Soup(int count, std::mt19937& rng) {
    MeshData m;
    std::uniform_real_distribution<float> at(-2.0f, 2.0f), size(0.01f, 1.5f), unit(-1.0f, 1.0f);
    auto push = [&m](glm::vec3 a, glm::vec3 b, glm::vec3 c) {
        auto i = std::uint32_t(m.positions.size());
        m.positions.insert(m.positions.end(), {a, b, c});
        m.uvs.insert(m.uvs.end(), {{0, 0}, {1, 0}, {0, 1}});
        m.indices.insert(m.indices.end(), {i, i + 1, i + 2});
    };
    for (int i = 0; i < count; ++i) {
        glm::vec3 a(at(rng), at(rng), at(rng));
        float s = size(rng);
        glm::vec3 b = a + s * glm::vec3(unit(rng), unit(rng), unit(rng));
        glm::vec3 c = a + s * glm::vec3(unit(rng), unit(rng), unit(rng));
        switch (i % 10) {
            case 0: push(a, b, c); push(a, b, c); break;        // the same twice
            case 1: push(a, b, c); push(c, a, b); break;        // the same, turned
            case 2: push(a, a, c); break;                       // a corner repeated
            case 3: push(a, b, a + 2.0f * (b - a)); break;      // in a line
            case 4: push(a, b, b + 1e-6f * (c - b)); break;     // a sliver
            default: push(a, b, c); break;
        }
    }
    return m;
}

struct MeshCase {
    const char* name;
    MeshData (*make)(std::mt19937&);
};

const MeshCase Meshes[] = {
    {"flat ground, 16 x 16 cells", [](std::mt19937&) { return Ground(16, 4.0f); }},
    {"bumpy ground, 24 x 24 cells", [](std::mt19937& rng) { return Terrain(24, 4.0f, rng); }},
    {"600 random triangles with repeats and degenerates",
     [](std::mt19937& rng) { return Soup(600, rng); }},
    {"a single triangle", [](std::mt19937&) {
         MeshData m;
         m.positions = {{-1, 0, -1}, {1, 0, -1}, {0, 0, 1}};
         m.indices = {0, 1, 2};
         return m;
     }},
};

class MeshRaycastTest : public PhysicsTest {
  protected:
    std::shared_ptr<const MeshCollider::Geometry> GeometryOf(MeshCollider& collider) {
        _shape = ColliderAccess::MakeShape(collider, glm::vec3(1.0f));
        auto* scaled = static_cast<ScaledMeshShape*>(_shape.get());
        return scaled ? scaled->geometry : nullptr;
    }

  private:
    std::unique_ptr<btCollisionShape> _shape;
};

TEST_F(MeshRaycastTest, TheWalkGivesBulletsAnswerOnEveryRay) {
    std::mt19937 rng(15);
    for (const MeshCase& mc : Meshes) {
        SCOPED_TRACE(mc.name);
        MeshData mesh = mc.make(rng);
        auto geometry = GeometryOf(*Mesh(mc.name, mesh));
        ASSERT_TRUE(geometry);
        std::uniform_real_distribution<float> at(-5.0f, 5.0f), unit(0.0f, 1.0f);
        std::uniform_int_distribution<std::size_t> vertex(0, mesh.positions.size() - 1);
        int hits = 0, rays = 0;
        for (int i = 0; i < 6000; ++i) {
            glm::vec3 from(at(rng), at(rng), at(rng)), to;
            switch (i % 4) {
                case 0:  // through a vertex, where several triangles meet at one distance
                    to = from + 1.5f * (mesh.positions[vertex(rng)] - from);
                    break;
                case 1: {  // through the middle of an edge
                    glm::vec3 a = mesh.positions[vertex(rng)];
                    glm::vec3 b = mesh.positions[vertex(rng)];
                    to = from + 1.5f * (0.5f * (a + b) - from);
                    break;
                }
                case 2:  // straight down or along an axis
                    to = from;
                    to[i % 3] = -from[i % 3];
                    break;
                default:
                    to = glm::vec3(at(rng), at(rng), at(rng));
                    break;
            }
            float limit = i % 3 == 0 ? 1.0f : unit(rng);
            MeshRayHit walk = RaycastMesh(*geometry, from, to, limit);
            MeshRayHit bullet = RaycastMeshInNodeOrder(*geometry, from, to, limit);
            ++rays;
            hits += bullet.triangle >= 0;
            ASSERT_EQ(walk.triangle, bullet.triangle) << "ray " << i;
            ASSERT_TRUE(SameBits(walk.fraction, bullet.fraction)) << "ray " << i;
            ASSERT_TRUE(SameBits(walk.bary, bullet.bary)) << "ray " << i;
            ASSERT_TRUE(SameBits(walk.normal, bullet.normal)) << "ray " << i;
        }
        EXPECT_GT(hits, rays / 10) << "the rays should mostly meet the mesh";
    }
}

// Bullet's walk hands over stacked copies of a triangle in its own order; the later one
// wins, whichever walk finds them.
TEST_F(MeshRaycastTest, OfStackedTrianglesTheOneBulletMeetsLastWins) {
    MeshData m;
    m.positions = {{-1, -1, 0}, {1, -1, 0}, {0, 1, 0}};
    m.uvs = {{0, 0}, {1, 0}, {0, 1}};
    for (int copy = 0; copy < 7; ++copy) m.indices.insert(m.indices.end(), {0, 1, 2});
    auto geometry = GeometryOf(*Mesh("Stack", m));
    ASSERT_TRUE(geometry);
    // The order Bullet's walk meets them in, seen directly.
    struct Order final : btTriangleCallback {
        std::vector<int> met;
        void processTriangle(btVector3*, int, int index) override { met.push_back(index); }
    } order;
    geometry->bvh->performRaycast(&order, btVector3(0, 0, -1), btVector3(0, 0, 1));
    ASSERT_EQ(order.met.size(), 7u);
    MeshRayHit walk = RaycastMesh(*geometry, {0, 0, -1}, {0, 0, 1}, 1.0f);
    EXPECT_EQ(walk.triangle, order.met.back());
    EXPECT_EQ(RaycastMeshInNodeOrder(*geometry, {0, 0, -1}, {0, 0, 1}, 1.0f).triangle,
              order.met.back());
    EXPECT_FLOAT_EQ(walk.fraction, 0.5f);
}

// A sliver passes the degenerate check, yet its u, w and t can come out so far off that the
// point lies well away from it; that point is no hit (it used to be one, 0.1 from the
// triangle, found here among the random triangles above).
TEST_F(MeshRaycastTest, APointOffASliverIsNoHit) {
    MeshData m;
    m.positions = {{-0.154411316f, -0.338729739f, 1.16433287f},
                   {0.516418755f, -0.5841313f, 1.15952265f},
                   {0.516418278f, -0.584131002f, 1.15952289f}};
    m.indices = {0, 1, 2};
    auto geometry = GeometryOf(*Mesh("Sliver", m));
    ASSERT_TRUE(geometry);
    const glm::vec3 from(-3.1320953369140625f, 4.0172643661499023f, -1.6974973678588867f);
    const glm::vec3 to(2.340674877166748f, -2.884829044342041f, 2.5880331993103027f);
    for (float limit : {1.0f, 0.8949323296546936f}) {
        MeshRayHit walk = RaycastMesh(*geometry, from, to, limit);
        MeshRayHit bullet = RaycastMeshInNodeOrder(*geometry, from, to, limit);
        EXPECT_EQ(walk.triangle, -1);
        EXPECT_EQ(bullet.triangle, -1);
    }
}

}  // namespace
