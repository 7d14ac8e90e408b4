#pragma once

// Bullet types behind the physics module's public headers. Only this module includes it.

#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>
#include <btBulletCollisionCommon.h>

#include <atomic>
#include <cstdint>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

inline btVector3 ToBt(glm::vec3 v) {
    return btVector3(v.x, v.y, v.z);
}
inline glm::vec3 ToGlm(const btVector3& v) {
    return glm::vec3(v.x(), v.y(), v.z());
}
inline btQuaternion ToBt(const glm::quat& q) {
    return btQuaternion(q.x, q.y, q.z, q.w);
}

// The Bullet side of one collider.
struct ColliderBody {
    btCollisionObject object;
    std::unique_ptr<btCollisionShape> shape;
    // Hash of the transform chain (objects and their versions) the placement was read from.
    std::uint64_t placementKey = 0;
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 scale{1.0f};
    glm::vec3 builtScale{0.0f};
    int builtLayer = 0;
    bool inWorld = false;
};

struct MeshRayTree;

// A mesh collider's own copy of its triangles, shared by the shapes built from it.
struct MeshCollider::Geometry {
    std::vector<btScalar> positions;  // x, y, z per vertex
    std::vector<int> indices;         // three per triangle
    std::vector<glm::vec2> uvs;       // empty, or one per vertex
    std::unique_ptr<btTriangleIndexVertexArray> array;
    std::unique_ptr<btBvhTriangleMeshShape> bvh;
    // The ray query's own hierarchy, built on the first ray against the mesh.
    mutable std::atomic<const MeshRayTree*> rayTree{nullptr};
    mutable std::shared_ptr<const MeshRayTree> ownedRayTree;  // shared: the type is private
    mutable std::mutex rayTreeMutex;

    std::size_t TriangleCount() const { return indices.size() / 3; }
    // (0, 0) without texture coordinates or for a triangle out of range.
    glm::vec2 TextureCoord(int triangle, glm::vec3 bary) const {
        if (uvs.empty() || triangle < 0 || std::size_t(triangle) >= TriangleCount())
            return glm::vec2(0.0f);
        const int* t = &indices[3 * std::size_t(triangle)];
        return bary.x * uvs[t[0]] + bary.y * uvs[t[1]] + bary.z * uvs[t[2]];
    }
};

// Nearest triangle along a segment, in a mesh's own unscaled frame.
struct MeshRayHit {
    float fraction = 1.0f;  // of the segment; the limit asked for while nothing is hit
    int triangle = -1;
    glm::vec3 bary{0.0f};    // of the hit point in the triangle
    glm::vec3 normal{0.0f};  // the triangle's face normal, not normalised
};
// Triangles hit from `from` toward `to`, up to `maxFraction` of the way (inclusive). The
// mesh's hierarchy is walked nearer child first and what lies beyond the best hit so far is
// skipped; the answer is the one Bullet's own walk of it gives.
MeshRayHit RaycastMesh(const MeshCollider::Geometry& g, glm::vec3 from, glm::vec3 to,
                       float maxFraction);
// The same through Bullet's walk, which visits every node the segment meets in node order;
// the reference for the walk above.
MeshRayHit RaycastMeshInNodeOrder(const MeshCollider::Geometry& g, glm::vec3 from, glm::vec3 to,
                                  float maxFraction);

// The shape a mesh collider hands to the world: scaled, and holding its geometry alive.
struct ScaledMeshShape final : btScaledBvhTriangleMeshShape {
    ScaledMeshShape(std::shared_ptr<const MeshCollider::Geometry> g, const btVector3& scale)
        : btScaledBvhTriangleMeshShape(g->bvh.get(), scale), geometry(std::move(g)) {}
    std::shared_ptr<const MeshCollider::Geometry> geometry;
};

// What the world needs of a collider's private side.
struct ColliderAccess {
    static ColliderBody& Body(Collider& c);
    static ColliderBody* FindBody(const Collider& c) { return c._body.get(); }
    static std::unique_ptr<btCollisionShape> MakeShape(Collider& c, glm::vec3 scale) {
        return c.MakeShape(scale);
    }
    static glm::vec3 Offset(const Collider& c) { return c.ShapeOffset(); }
    static bool NeedsRebuild(const Collider& c) { return c._shapeDirty || c.FieldsChanged(); }
    static void ClearDirty(Collider& c) { c._shapeDirty = false; }
    static void SetWorld(Collider& c, PhysicsWorld* w) { c._world = w; }
};

inline Collider* ColliderOf(const btCollisionObject* object) {
    return static_cast<Collider*>(object->getUserPointer());
}

}  // namespace engine
