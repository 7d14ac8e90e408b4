// Ray casts and walker steps against a mission-sized scene: a closed object of about four
// thousand triangles with a texture atlas, standing on a ground grid.
//
//   build/bench/physics/bench_physics

#include <benchmark/benchmark.h>

#include <cmath>
#include <glm/gtc/constants.hpp>
#include <random>
#include <vector>

#include "engine/assets/MeshData.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"

namespace {

using engine::MeshData;

// A squashed sphere of `rings` x `segments` quads (two triangles each).
MeshData Blob(int rings, int segments, glm::vec3 radii) {
    MeshData m;
    // Both loops run one past the count, so the last column repeats the first in position but has
    // u = 1 instead of 0; sharing those vertices would make the last strip's texture coordinates
    // run backwards across the whole atlas. v goes from 0 at the top pole to 1 at the bottom.
    for (int r = 0; r <= rings; ++r) {
        float v = float(r) / float(rings);
        float theta = v * glm::pi<float>();
        for (int s = 0; s <= segments; ++s) {
            float u = float(s) / float(segments);
            float phi = u * glm::two_pi<float>();
            glm::vec3 n(std::sin(theta) * std::cos(phi), std::cos(theta),
                        std::sin(theta) * std::sin(phi));
            m.positions.push_back(n * radii);
            m.normals.push_back(n);
            m.uvs.push_back({u, v});
        }
    }
    // A row holds segments + 1 vertices, so with 50 segments the vertex below index 0 is 51.
    auto at = [segments](int r, int s) { return std::uint32_t(r * (segments + 1) + s); };
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s)
            m.indices.insert(m.indices.end(), {at(r, s), at(r + 1, s), at(r + 1, s + 1), at(r, s),
                                               at(r + 1, s + 1), at(r, s + 1)});
    return m;
}

// A flat square at y = 0 from -half to half on x and z, with n cells a side and 2 * n * n
// triangles.
MeshData Grid(int n, float half) {
    MeshData m;
    for (int z = 0; z <= n; ++z)
        for (int x = 0; x <= n; ++x) {
            float fx = float(x) / float(n), fz = float(z) / float(n);
            m.positions.push_back({-half + 2 * half * fx, 0, -half + 2 * half * fz});
            m.normals.push_back({0, 1, 0});
            m.uvs.push_back({fx, fz});
        }
    auto at = [n](int x, int z) { return std::uint32_t(z * (n + 1) + x); };
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x)
            m.indices.insert(m.indices.end(), {at(x, z), at(x + 1, z), at(x + 1, z + 1), at(x, z),
                                               at(x + 1, z + 1), at(x, z + 1)});
    return m;
}

struct MissionScene {
    // Declared before the world, so it is built first and destroyed last; the constructor body
    // creates its objects once both exist.
    engine::Engine engine;
    engine::PhysicsWorld world;
    std::size_t triangles = 0;

    MissionScene() {
        MeshData object = Blob(40, 50, {1.6f, 1.2f, 1.0f});  // 4000 triangles
        auto* body = engine::GameObject::Create("Stall");
        // The centre height equals the blob's vertical radius, so its lowest point rests on the
        // ground at y = 0.
        body->GetTransform().SetPosition({0, 1.2f, 0});
        body->GetTransform().SetEulerAngles({0, 30, 0});
        auto* mc = body->AddComponent<engine::MeshCollider>();
        mc->SetMesh(object);
        auto* ground = engine::GameObject::Create("Ground");
        auto* gc = ground->AddComponent<engine::MeshCollider>();
        // 60 x 60 units in cells of 3, which gives 800 triangles.
        gc->SetMesh(Grid(20, 30));
        triangles = mc->TriangleCount() + gc->TriangleCount();
        // Comes after both meshes and transforms are set, and outside the timed loops.
        world.SyncColliders();
    }
};

struct Ray {
    glm::vec3 origin, direction;
};

// Fans from around the object toward it, as a player sprays from 2 to 4 units away.
std::vector<Ray> SprayRays(std::size_t count) {
    // The fixed seed gives a build the same rays on every run.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::vector<Ray> rays;
    for (std::size_t i = 0; i < count; ++i) {
        float angle = unit(rng) * glm::two_pi<float>();
        float distance = 2.0f + 2.0f * unit(rng);
        glm::vec3 origin(std::cos(angle) * distance, 1.5f, std::sin(angle) * distance);
        // Targets fill a box as tall as the object. They stay within about 1.42 of the vertical
        // axis while origins are at least 2 from it, so the difference normalized below is never
        // zero.
        glm::vec3 target(unit(rng) * 2 - 1, unit(rng) * 2.4f, unit(rng) * 2 - 1);
        rays.push_back({origin, glm::normalize(target - origin)});
    }
    return rays;
}

void BM_RaycastClosestHitWithTextureCoord(benchmark::State& state) {
    MissionScene scene;
    auto rays = SprayRays(4096);
    std::size_t i = 0, hits = 0;
    for (auto _ : state) {
        // The mask wraps the index only because the ray count is a power of two: 4096 & 4095 is 0.
        // Change both numbers together.
        const Ray& ray = rays[i++ & 4095];
        auto hit = scene.world.Raycast(ray.origin, ray.direction, 5.0f);
        // Hits on the ground count too, not just those on the object.
        hits += hit.has_value();
        benchmark::DoNotOptimize(hit);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["triangles"] = double(scene.triangles);
    state.counters["hit share"] = double(hits) / double(state.iterations());
}
BENCHMARK(BM_RaycastClosestHitWithTextureCoord);

void BM_WalkerGameStep(benchmark::State& state) {
    MissionScene scene;
    auto* player = engine::GameObject::Create("Player");
    player->GetTransform().SetPosition({-6, 0.1f, -6});
    auto* cc = player->AddComponent<engine::CharacterController>();
    cc->center = {0, 1, 0};
    float t = 0;
    for (auto _ : state) {
        // Circles the object, as a player walking round it does.
        t += 0.02f;
        // At 3 units a second, turning 0.3 radians a second, the unobstructed path is a circle of
        // radius 10 around (-6, 4) on x and z. It encloses the object, passes it at about 2.8
        // units from its centre and stays on the ground grid.
        glm::vec3 dir(std::cos(t * 0.3f), 0, std::sin(t * 0.3f));
        cc->Move(dir * 3.0f * 0.02f);
        // A whole unit down each step, not scaled by the time step, presses the walker onto the
        // ground. One counted item is therefore two moves.
        cc->Move({0, -1, 0});
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WalkerGameStep);

}  // namespace
