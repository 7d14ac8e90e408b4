#pragma once

#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

class Collider;
class GameObject;

// Every layer; a collider sits on one layer (0..31), queries take a mask of layers.
inline constexpr std::uint32_t AllLayers = 0xffffffffu;
inline constexpr float Infinity = std::numeric_limits<float>::infinity();

struct RaycastHit {
    glm::vec3 point{0.0f};
    // Face normal, turned toward the side the ray came from.
    glm::vec3 normal{0.0f};
    float distance = 0.0f;
    // Interpolated from the mesh's own texture coordinates at the hit; (0, 0) for boxes
    // and meshes without texture coordinates.
    glm::vec2 textureCoord{0.0f};
    // Triangle of the mesh that was hit, -1 for other shapes.
    int triangleIndex = -1;
    Handle<Collider> collider;
    Handle<GameObject> gameObject;
};

// A shape swept through the world met something.
struct SweepHit {
    // How far the shape travelled before touching.
    float distance = 0.0f;
    glm::vec3 point{0.0f};
    // Surface normal at the touch, pointing back toward the moving shape.
    glm::vec3 normal{0.0f};
    Handle<Collider> collider;
};

// The shape overlaps a collider: moving it by `normal * depth` separates them.
struct Penetration {
    glm::vec3 normal{0.0f};
    float depth = 0.0f;
    Handle<Collider> collider;
};

// Static collision world over Bullet (collision detection only, nothing is simulated).
// Enabled colliders join the current world. Before each query the world brings the moved
// or changed colliders up to date, so a collider moved in Update is where a ray cast in the
// same frame expects it, with no frame hook to keep in step with. Transform chains are only
// walked again after some transform of a collider's chain has changed (Transform's watched
// changes), and colliders' fields only after one was written (Collider::FieldWrites), so the
// rays of one spray fan check nothing.
//
// The newest living world is the current one. A new world adopts the enabled colliders
// already present in the current engine's scenes. Tests build their own.
class PhysicsWorld {
  public:
    PhysicsWorld();
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    static PhysicsWorld* TryCurrent();

    // Nearest hit along the ray within `maxDistance` (inclusive). `direction` need not be
    // normalised; a zero direction, a negative distance or non-finite input hits nothing.
    // A ray that starts inside a box does not hit that box.
    std::optional<RaycastHit> Raycast(glm::vec3 origin, glm::vec3 direction,
                                      float maxDistance = Infinity,
                                      std::uint32_t layerMask = AllLayers);

    // Upright capsule (axis along +Y) of total `height` (caps included) around `center`,
    // swept along `direction` up to `maxDistance`. Start it clear of colliders: from inside
    // one it reports a hit at or near 0 unless it moves straight away (CapsuleOverlaps
    // tells how to get out).
    std::optional<SweepHit> CapsuleCast(glm::vec3 center, float radius, float height,
                                        glm::vec3 direction, float maxDistance,
                                        std::uint32_t layerMask = AllLayers);
    // Colliders the capsule overlaps (or comes within `margin` of: depth is then negative).
    std::vector<Penetration> CapsuleOverlaps(glm::vec3 center, float radius, float height,
                                             float margin = 0.0f,
                                             std::uint32_t layerMask = AllLayers);

    // Brings every collider in line with its object's placement and fields now.
    void SyncColliders();
    std::size_t ColliderCount() const;

    // Plumbing for Collider.
    void Add(Collider& collider);
    void Remove(Collider& collider);

    struct Impl;

  private:
    std::unique_ptr<Impl> _impl;
};

// Makes BoxCollider, MeshCollider and CharacterController known to prefab and scene files.
void RegisterPhysicsComponents();

// Queries on the current world; with no world they find nothing.
namespace Physics {
std::optional<RaycastHit> Raycast(glm::vec3 origin, glm::vec3 direction,
                                  float maxDistance = Infinity,
                                  std::uint32_t layerMask = AllLayers);
}  // namespace Physics

}  // namespace engine
