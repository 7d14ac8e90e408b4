/*
 * Connects scene colliders to Bullet: enabling one adds it to the current physics world, and
 * disabling or destroying it removes it from the world it joined. The box and mesh kinds turn
 * their fields, geometry and world scale into a Bullet shape, and return null when there is
 * nothing usable to collide with. Mesh geometry is prepared once in SetMesh and then shared by the
 * shapes made from it, while a box is built from its current fields.
 */
#include "engine/physics/Collider.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsInternal.h"

namespace engine {

namespace {

// Bullet rounds convex shapes by their margin; keep it well inside thin boxes.
constexpr float BoxMargin = 0.04f;

bool Degenerate(glm::vec3 scale) {
    // A scale near zero flattens the shape on that axis. One sum covers the finite check, as a NaN
    // or infinity on any axis leaves it non-finite; even inf + -inf gives NaN.
    return std::abs(scale.x) < 1e-8f || std::abs(scale.y) < 1e-8f || std::abs(scale.z) < 1e-8f ||
           !std::isfinite(scale.x + scale.y + scale.z);
}

}  // namespace

ColliderBody& ColliderAccess::Body(Collider& c) {
    if (!c._body) {
        c._body = std::make_unique<ColliderBody>();
        c._body->object.setUserPointer(&c);
        c._body->object.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
    }
    return *c._body;
}

Collider::Collider() = default;

Collider::~Collider() {
    // The derived part is already destroyed here, so removal must not depend on MakeShape or other
    // overrides.
    if (_world) _world->Remove(*this);
}

void Collider::OnEnable() {
    if (auto* world = PhysicsWorld::TryCurrent()) world->Add(*this);
}

void Collider::OnDisable() {
    // Uses the world that was joined, as the current one may have changed since.
    if (_world) _world->Remove(*this);
}

glm::vec3 Collider::BoundsMin() const {
    // A body can exist without being in the world, so the pointers alone do not prove there are
    // bounds to read.
    if (!_world || !_body || !_body->inWorld) return glm::vec3(0.0f);
    btVector3 min, max;
    _body->shape->getAabb(_body->object.getWorldTransform(), min, max);
    return ToGlm(min);
}

glm::vec3 Collider::BoundsMax() const {
    if (!_world || !_body || !_body->inWorld) return glm::vec3(0.0f);
    btVector3 min, max;
    _body->shape->getAabb(_body->object.getWorldTransform(), min, max);
    return ToGlm(max);
}

glm::vec2 Collider::TextureCoordAt(int, glm::vec3) const {
    return glm::vec2(0.0f);
}

// --- BoxCollider ---

std::unique_ptr<btCollisionShape> BoxCollider::MakeShape(glm::vec3 scale) {
    _builtCenter = center;
    _builtSize = size;
    // The absolute value keeps a mirrored scale valid: size 2 at scale -3 gives a half extent of
    // 3.
    glm::vec3 half = glm::abs(size.Value() * scale) * 0.5f;
    if (!std::isfinite(half.x + half.y + half.z)) {
        Log::Error("BoxCollider::MakeShape(): size or scale is not finite on " +
                   GetGameObject()->HierarchyPath());
        return nullptr;
    }
    auto box = std::make_unique<btBoxShape>(ToBt(half));
    // A thinnest half extent of 0.05 gives a margin of 0.0125; from 0.16 up the full 0.04 applies.
    box->setMargin(std::min(BoxMargin, 0.25f * std::min({half.x, half.y, half.z})));
    return box;
}

bool BoxCollider::FieldsChanged() const {
    return center.Value() != _builtCenter || size.Value() != _builtSize;
}

// --- MeshCollider ---

MeshCollider::MeshCollider() = default;
MeshCollider::~MeshCollider() = default;

void MeshCollider::SetMesh(const MeshData& mesh) {
    MarkShapeDirty();
    // Dropped before the checks, so a rejected or empty mesh leaves no geometry behind.
    _geometry.reset();
    if (mesh.indices.size() % 3 != 0) {
        Log::Error("MeshCollider::SetMesh(): index count " + std::to_string(mesh.indices.size()) +
                   " is not a multiple of three");
        return;
    }
    for (std::uint32_t index : mesh.indices) {
        if (index >= mesh.positions.size()) {
            Log::Error("MeshCollider::SetMesh(): index " + std::to_string(index) +
                       " is out of range for " + std::to_string(mesh.positions.size()) +
                       " vertices");
            return;
        }
    }
    if (mesh.indices.empty()) return;

    auto g = std::make_shared<Geometry>();
    g->positions.reserve(mesh.positions.size() * 3);
    for (const glm::vec3& p : mesh.positions)
        g->positions.insert(g->positions.end(), {p.x, p.y, p.z});
    g->indices.assign(mesh.indices.begin(), mesh.indices.end());
    if (mesh.HasUvs()) g->uvs = mesh.uvs;

    // Bullet reads these arrays in place, so both must be filled before their addresses are taken,
    // stay unresized and live as long as the hierarchy.
    btIndexedMesh part;
    part.m_numTriangles = int(g->indices.size() / 3);
    part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(g->indices.data());
    part.m_triangleIndexStride = 3 * sizeof(int);
    part.m_numVertices = int(mesh.positions.size());
    part.m_vertexBase = reinterpret_cast<const unsigned char*>(g->positions.data());
    part.m_vertexStride = 3 * sizeof(btScalar);
    part.m_indexType = PHY_INTEGER;
    part.m_vertexType = PHY_FLOAT;
    g->array = std::make_unique<btTriangleIndexVertexArray>();
    g->array->addIndexedMesh(part, PHY_INTEGER);
    // The first flag asks for a quantized tree, which RaycastMesh needs for its faster walk.
    g->bvh = std::make_unique<btBvhTriangleMeshShape>(g->array.get(), true, true);
    _geometry = std::move(g);
}

std::size_t MeshCollider::TriangleCount() const {
    return _geometry ? _geometry->indices.size() / 3 : 0;
}

bool MeshCollider::HasTextureCoords() const {
    return _geometry && !_geometry->uvs.empty();
}

glm::vec2 MeshCollider::TextureCoordAt(int triangle, glm::vec3 bary) const {
    return _geometry ? _geometry->TextureCoord(triangle, bary) : glm::vec2(0.0f);
}

std::unique_ptr<btCollisionShape> MeshCollider::MakeShape(glm::vec3 scale) {
    if (!_geometry || Degenerate(scale)) return nullptr;
    // Scale is applied by the wrapper, so rescaling does not rebuild the hierarchy.
    return std::make_unique<ScaledMeshShape>(_geometry, ToBt(scale));
}

}  // namespace engine
