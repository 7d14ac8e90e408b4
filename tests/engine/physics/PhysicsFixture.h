/*
 * Shared base for the physics tests: an engine, a physics world and a capture of log lines, with
 * helpers that place objects, boxes and meshes in the scene. Tests create colliders through the
 * helpers and then query the world, which takes in the current state without being told. Two mesh
 * builders supply a small quad and a flat grid, and a macro compares vectors by component.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/assets/MeshData.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"

// An engine (objects go into its starting scene) and a physics world over it.
class PhysicsTest : public ::testing::Test {
  protected:
    // The engine member is fully built before this body runs, so the world starts with an engine
    // in place. Quiet mode does not keep lines from the listener.
    PhysicsTest() {
        engine::Log::SetQuiet(true);
        _logListener = engine::Log::AddListener(
            [this](engine::LogLevel, std::string_view text) { logLines.emplace_back(text); });
        world = std::make_unique<engine::PhysicsWorld>();
    }
    // Members die in reverse order of declaration, which would take the engine before the world;
    // the explicit reset turns that around. The listener writes to logLines through this, so it
    // must be gone before the members are.
    ~PhysicsTest() override {
        world.reset();
        engine::Log::RemoveListener(_logListener);
        engine::Log::SetQuiet(false);
    }

    // Angles are in degrees, and the scale is local.
    engine::GameObject* Object(const std::string& name, glm::vec3 position = glm::vec3(0.0f),
                               glm::vec3 euler = glm::vec3(0.0f),
                               glm::vec3 scale = glm::vec3(1.0f)) {
        auto* go = engine::GameObject::Create(name);
        go->GetTransform().SetPosition(position);
        go->GetTransform().SetEulerAngles(euler);
        go->GetTransform().SetLocalScale(scale);
        return go;
    }

    // The size is set after the component is attached and is picked up by the next query.
    engine::BoxCollider* Box(const std::string& name, glm::vec3 position, glm::vec3 size,
                             glm::vec3 euler = glm::vec3(0.0f), glm::vec3 scale = glm::vec3(1.0f)) {
        auto* box = Object(name, position, euler, scale)->AddComponent<engine::BoxCollider>();
        box->size = size;
        return box;
    }

    engine::MeshCollider* Mesh(const std::string& name, const engine::MeshData& mesh,
                               glm::vec3 position = glm::vec3(0.0f),
                               glm::vec3 euler = glm::vec3(0.0f),
                               glm::vec3 scale = glm::vec3(1.0f)) {
        auto* collider = Object(name, position, euler, scale)->AddComponent<engine::MeshCollider>();
        collider->SetMesh(mesh);
        return collider;
    }

    // Runs a whole engine frame with no time passing.
    void EndFrame() { _engine.Frame(0.0f); }

    std::vector<std::string> logLines;
    std::unique_ptr<engine::PhysicsWorld> world;

  private:
    engine::Engine _engine;
    int _logListener = 0;
};

// Quad in the z = 0 plane over [-1, 1] x [-1, 1], texture coordinates (x + 1) / 2,
// (y + 1) / 2; two triangles sharing the diagonal from (-1, -1) to (1, 1).
inline engine::MeshData UnitQuad() {
    engine::MeshData m;
    m.positions = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
    m.normals.assign(4, glm::vec3(0, 0, -1));
    m.uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // The winding is clockwise seen from the side the normals face: edges (2, 0, 0) and (2, 2, 0)
    // have a right-handed cross product along +z, while the normals are -z. Ground follows the
    // same rule.
    m.indices = {0, 1, 2, 0, 2, 3};
    return m;
}

// Flat ground of n x n cells, each two triangles, over [-half, half] in x and z at y = 0.
inline engine::MeshData Ground(int n, float half) {
    // n must be at least 1, because the vertex loop divides by it. For n = 2 and half = 4 the
    // columns lie at x = -4, 0 and 4, giving 9 vertices and 8 triangles.
    engine::MeshData m;
    for (int z = 0; z <= n; ++z)
        for (int x = 0; x <= n; ++x) {
            float fx = float(x) / float(n), fz = float(z) / float(n);
            m.positions.push_back({-half + 2 * half * fx, 0, -half + 2 * half * fz});
            m.normals.push_back({0, 1, 0});
            m.uvs.push_back({fx, fz});
        }
    // A row holds n + 1 vertices, not n: with n = 2, at(1, 1) is 1 * 3 + 1 = 4.
    auto at = [n](int x, int z) { return std::uint32_t(z * (n + 1) + x); };
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x)
            m.indices.insert(m.indices.end(), {at(x, z), at(x + 1, z), at(x + 1, z + 1), at(x, z),
                                               at(x + 1, z + 1), at(x, z + 1)});
    return m;
}

// Copies both arguments first, so each expression is evaluated once, and reports the text of the
// first on failure.
#define EXPECT_VEC3_NEAR(a, b, eps)         \
    do {                                    \
        glm::vec3 a_ = (a), b_ = (b);       \
        EXPECT_NEAR(a_.x, b_.x, eps) << #a; \
        EXPECT_NEAR(a_.y, b_.y, eps) << #a; \
        EXPECT_NEAR(a_.z, b_.z, eps) << #a; \
    } while (0)
