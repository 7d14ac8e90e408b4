#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/physics/PhysicsInternal.h"

namespace engine {

namespace {

std::vector<PhysicsWorld*>& LiveWorlds() {
    static std::vector<PhysicsWorld*> worlds;
    return worlds;
}

bool Finite(glm::vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

std::uint64_t Mix(std::uint64_t h, std::uint64_t v) {
    h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    h ^= h >> 31;
    h *= 0xbf58476d1ce4e5b9ull;
    return h ^ (h >> 29);
}

// Changes whenever the transform or any ancestor moves or the chain is re-parented. Every
// transform of the chain is watched from then on, so its next change is counted.
std::uint64_t PlacementKey(const Transform& transform) {
    std::uint64_t h = 0x84222325cbf29ce4ull;
    for (const Transform* t = &transform; t; t = t->Parent()) {
        t->Watch();
        h = Mix(h, reinterpret_cast<std::uintptr_t>(t));
        h = Mix(h, t->Version());
    }
    return h | 1u;
}

int ValidLayer(const Collider& c) {
    if (c.layer >= 0 && c.layer < 32) return c.layer;
    Log::Warning("Collider: layer " + std::to_string(c.layer) + " of " +
                 c.GetGameObject()->HierarchyPath() + " is outside 0..31; using 0");
    return 0;
}

// Four floats side by side (GCC and Clang vector extensions; each lane is plain float
// arithmetic, exactly what the scalar code computes).
typedef float Lanes __attribute__((vector_size(16)));
typedef int LaneMask __attribute__((vector_size(16)));
constexpr int Width = 4;
Lanes Splat(float v) {
    return Lanes{v, v, v, v};
}

// The broadphase's colliders for rays: their boxes (four to a group, a lane each) in the
// order the broadphase's ray walk meets them. That walk pops the last child pushed first
// and only enters a node whose box the ray meets; a parent's box holds its children's and
// the box test passes every box that holds one it passes, so the colliders it meets are
// those whose own boxes pass, in this order.
struct RayTargets {
    struct Group {
        Lanes lo[3], hi[3];
    };
    std::vector<Group> groups;
    std::vector<Group> supers;  // lane j of supers[s]: the box around groups[4 s + j]
    std::vector<const btBroadphaseProxy*> proxies;
    btVector3 min{0, 0, 0}, max{0, 0, 0};  // the broadphase's bounds

    void Rebuild(const btDbvtBroadphase& broadphase, std::vector<const btDbvtNode*>& stack) {
        groups.clear();
        proxies.clear();
        for (const btDbvt& set : broadphase.m_sets) {
            if (!set.m_root) continue;
            stack.assign(1, set.m_root);
            while (!stack.empty()) {
                const btDbvtNode* node = stack.back();
                stack.pop_back();
                if (node->isinternal()) {
                    stack.push_back(node->childs[0]);
                    stack.push_back(node->childs[1]);
                    continue;
                }
                const std::size_t i = proxies.size();
                if (i % Width == 0) {
                    groups.emplace_back();
                    for (int a = 0; a < 3; ++a) {
                        groups.back().lo[a] = Splat(Infinity);
                        groups.back().hi[a] = Splat(-Infinity);
                    }
                }
                for (int a = 0; a < 3; ++a) {
                    groups.back().lo[a][i % Width] = node->volume.Mins()[a];
                    groups.back().hi[a][i % Width] = node->volume.Maxs()[a];
                }
                proxies.push_back(static_cast<const btBroadphaseProxy*>(node->data));
            }
        }
        supers.clear();
        for (std::size_t g = 0; g < groups.size(); ++g) {
            if (g % Width == 0) {
                supers.emplace_back();
                for (int a = 0; a < 3; ++a) {
                    supers.back().lo[a] = Splat(Infinity);
                    supers.back().hi[a] = Splat(-Infinity);
                }
            }
            Group& super = supers.back();
            const std::size_t j = g % Width;
            for (int a = 0; a < 3; ++a)
                for (int k = 0; k < Width; ++k) {
                    super.lo[a][j] = std::min(float(super.lo[a][j]), float(groups[g].lo[a][k]));
                    super.hi[a][j] = std::max(float(super.hi[a][j]), float(groups[g].hi[a][k]));
                }
        }
        broadphase.getBroadphaseAabb(min, max);
    }
};

// Nearest hit of a ray against the shapes the broadphase hands over. Boxes and meshes are
// intersected here rather than by Bullet's convex ray cast, whose answers are only
// approximate on box faces; meshes go through RaycastMesh (MeshRaycast.cpp).
struct RayQuery final : btBroadphaseRayCallback {
    glm::vec3 origin{0.0f};
    glm::vec3 dir{0.0f};
    float length = 0.0f;       // of the segment handed to the broadphase
    float maxDistance = 0.0f;  // hits beyond this do not count
    std::uint32_t mask = AllLayers;

    bool found = false;
    RaycastHit hit;  // its handles are only filled in at the end (they cost a count each)
    Collider* hitCollider = nullptr;

    // Every collider in the broadphase, in the order its own ray walk meets them (which
    // settles equal distances), four boxes at a time; those the ray enters only beyond the
    // best hit so far are skipped, as nothing in them could be taken.
    void Scan(const RayTargets& targets) {
        const Lanes f[3] = {Splat(origin.x), Splat(origin.y), Splat(origin.z)};
        Lanes inverse[3];
        for (int a = 0; a < 3; ++a) inverse[a] = Splat(m_rayDirectionInverse[a]);
        const Lanes lambdaMax = Splat(m_lambda_max), zero = Splat(0.0f);
        const float slack = 1e-4f * length;
        // btRayAabb2 on four boxes, lane by lane, comparison for comparison; where the ray
        // enters them goes to `in`.
        auto meets = [&](const RayTargets::Group& group, Lanes& in) {
            Lanes near[3], far[3];
            for (int a = 0; a < 3; ++a) {
                near[a] = ((m_signs[a] ? group.hi[a] : group.lo[a]) - f[a]) * inverse[a];
                far[a] = ((m_signs[a] ? group.lo[a] : group.hi[a]) - f[a]) * inverse[a];
            }
            LaneMask ok = (near[0] <= far[1]) & (near[1] <= far[0]);
            in = near[1] > near[0] ? near[1] : near[0];
            Lanes out = far[1] < far[0] ? far[1] : far[0];
            ok &= (in <= far[2]) & (near[2] <= out);
            in = near[2] > in ? near[2] : in;
            out = far[2] < out ? far[2] : out;
            ok &= (in < lambdaMax) & (out > zero);
            return unsigned(ok[0] & 1) | unsigned(ok[1] & 2) | unsigned(ok[2] & 4) |
                   unsigned(ok[3] & 8);
        };
        // A box holding four groups' boxes passes whenever one of theirs does.
        for (std::size_t s = 0; s < targets.supers.size(); ++s) {
            Lanes in;
            for (unsigned sb = meets(targets.supers[s], in); sb; sb &= sb - 1) {
                const std::size_t g = s * Width + std::size_t(__builtin_ctz(sb));
                for (unsigned b = meets(targets.groups[g], in); b; b &= b - 1) {
                    const int k = __builtin_ctz(b);
                    const std::size_t i = g * Width + std::size_t(k);
                    if (i >= targets.proxies.size() || in[k] > Best() + slack) continue;
                    process(targets.proxies[i]);
                }
            }
        }
    }

    bool process(const btBroadphaseProxy* proxy) override {
        if (!(std::uint32_t(proxy->m_collisionFilterGroup) & mask)) return true;
        auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        Collider* collider = ColliderOf(object);
        if (!collider || collider->IsDestroying()) return true;
        const btCollisionShape* shape = object->getCollisionShape();
        if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE)
            TestBox(*object, *static_cast<const btBoxShape*>(shape), *collider);
        else if (shape->getShapeType() == SCALED_TRIANGLE_MESH_SHAPE_PROXYTYPE)
            TestMesh(*object, *static_cast<const ScaledMeshShape*>(shape), *collider);
        return true;
    }

    float Best() const { return found ? hit.distance : maxDistance; }

    void Accept(float distance, glm::vec3 normal, Collider& collider) {
        if (dot(normal, dir) > 0.0f) normal = -normal;
        found = true;
        hit.distance = distance;
        hit.point = origin + dir * distance;
        hit.normal = normal;
        hit.textureCoord = glm::vec2(0.0f);
        hit.triangleIndex = -1;
        hitCollider = &collider;
    }

    void TestBox(const btCollisionObject& object, const btBoxShape& box, Collider& collider) {
        const btTransform& t = object.getWorldTransform();
        glm::vec3 lo = ToGlm(t.invXform(ToBt(origin)));
        glm::vec3 ld = ToGlm(t.getBasis().transpose() * ToBt(dir));
        glm::vec3 half = ToGlm(box.getHalfExtentsWithMargin());
        float enter = -Infinity, exit = Infinity;
        int axis = -1;
        for (int i = 0; i < 3; ++i) {
            if (std::abs(ld[i]) < 1e-12f) {
                if (std::abs(lo[i]) > half[i]) return;
                continue;
            }
            float t1 = (-half[i] - lo[i]) / ld[i];
            float t2 = (half[i] - lo[i]) / ld[i];
            if (t1 > t2) std::swap(t1, t2);
            if (t1 > enter) {
                enter = t1;
                axis = i;
            }
            exit = std::min(exit, t2);
        }
        // Starting inside the box (enter < 0) does not count as a hit.
        if (axis < 0 || enter > exit || enter < 0.0f || enter > Best()) return;
        glm::vec3 n(0.0f);
        n[axis] = ld[axis] > 0.0f ? -1.0f : 1.0f;
        Accept(enter, ToGlm(t.getBasis() * ToBt(n)), collider);
    }

    void TestMesh(const btCollisionObject& object, const ScaledMeshShape& shape,
                  Collider& collider) {
        const btTransform& t = object.getWorldTransform();
        glm::vec3 scale = ToGlm(shape.getLocalScaling());
        glm::vec3 from = ToGlm(t.invXform(ToBt(origin))) / scale;
        glm::vec3 to = ToGlm(t.invXform(ToBt(origin + dir * length))) / scale;
        MeshRayHit test = RaycastMesh(*shape.geometry, from, to, std::min(1.0f, Best() / length));
        if (test.triangle < 0) return;
        float distance = test.fraction * length;
        if (distance > Best()) return;
        glm::vec3 n = glm::normalize(test.normal / scale);
        Accept(distance, ToGlm(t.getBasis() * ToBt(n)), collider);
        hit.triangleIndex = test.triangle;
        hit.textureCoord = shape.geometry->TextureCoord(test.triangle, test.bary);
    }
};

struct SweepQuery final : btCollisionWorld::ClosestConvexResultCallback {
    SweepQuery(const btVector3& from, const btVector3& to, std::uint32_t m)
        : ClosestConvexResultCallback(from, to), mask(m) {}
    std::uint32_t mask;

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        if (!(std::uint32_t(proxy->m_collisionFilterGroup) & mask)) return false;
        Collider* c = ColliderOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        return c && !c->IsDestroying();
    }
};

struct OverlapQuery final : btCollisionWorld::ContactResultCallback {
    const btCollisionObject* self = nullptr;
    std::uint32_t mask = AllLayers;
    float margin = 0.0f;
    std::vector<Penetration> found;

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        if (!(std::uint32_t(proxy->m_collisionFilterGroup) & mask)) return false;
        auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (object == self) return false;
        Collider* c = ColliderOf(object);
        return c && !c->IsDestroying();
    }

    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int,
                             const btCollisionObjectWrapper* b, int, int) override {
        // Bullet also reports points a little apart; keep those within the margin.
        if (cp.getDistance() > margin) return 0;
        // The normal lies on B and points toward A.
        bool selfIsA = a->getCollisionObject() == self;
        const btCollisionObject* other =
            selfIsA ? b->getCollisionObject() : a->getCollisionObject();
        glm::vec3 n = ToGlm(cp.m_normalWorldOnB);
        if (!selfIsA) n = -n;
        float len = glm::length(n);
        if (!(len > 0.0f)) return 0;
        found.push_back({n / len, -float(cp.getDistance()), ColliderOf(other)});
        return 0;
    }
};

std::unique_ptr<btCapsuleShape> MakeCapsule(float radius, float height) {
    return std::make_unique<btCapsuleShape>(radius, std::max(0.0f, height - 2.0f * radius));
}

bool ValidCapsule(glm::vec3 center, float radius, float height) {
    return Finite(center) && std::isfinite(radius) && radius > 0.0f && std::isfinite(height);
}

// Bullet's default pools hold 4,096 contact manifolds and as many algorithms (4.4 MB up
// front) for a dynamics world's pairs. Queries here use one or two at a time, and Bullet
// takes any beyond the pool from the heap.
btDefaultCollisionConstructionInfo QueryPools() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 16;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 16;
    return info;
}

}  // namespace

struct PhysicsWorld::Impl {
    btDefaultCollisionConfiguration config{QueryPools()};
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btCollisionWorld world{&dispatcher, &broadphase, &config};
    std::vector<Collider*> colliders;
    std::vector<const btDbvtNode*> rayStack;
    RayTargets rayTargets;
    // Bumped by every change to the broadphase; the ray targets are rebuilt when it moved.
    std::uint64_t broadphaseChanges = 1, rayTargetsAt = 0;

    const RayTargets& Targets() {
        if (rayTargetsAt != broadphaseChanges) {
            rayTargets.Rebuild(broadphase, rayStack);
            rayTargetsAt = broadphaseChanges;
        }
        return rayTargets;
    }
    // The count of watched transform changes at the last full sync; a collider joining
    // asks for the next one.
    std::uint64_t syncedChanges = 0;
    bool needsFullSync = true;

    // Collider::FieldWrites at the last look at the colliders' fields.
    std::uint64_t syncedFieldWrites = 0;

    // Before a query: every collider's placement checked when some watched transform has
    // changed since the last full sync, the colliders' own fields when some collider field
    // was written since the last look, else nothing (the rays of a fan cost no walk).
    void Refresh() {
        if (needsFullSync || syncedChanges != Transform::WatchedChanges()) {
            SyncAll();
            return;
        }
        if (syncedFieldWrites == Collider::FieldWrites()) return;
        for (Collider* c : colliders) {
            ColliderBody& b = ColliderAccess::Body(*c);
            if (ColliderAccess::NeedsRebuild(*c) || c->layer != b.builtLayer) Sync(*c);
        }
        syncedFieldWrites = Collider::FieldWrites();
    }
    void SyncAll() {
        for (Collider* c : colliders) Sync(*c);
        syncedChanges = Transform::WatchedChanges();
        syncedFieldWrites = Collider::FieldWrites();
        needsFullSync = false;
    }

    void Detach(ColliderBody& body) {
        if (!body.inWorld) return;
        ++broadphaseChanges;
        world.removeCollisionObject(&body.object);
        body.inWorld = false;
    }

    void Sync(Collider& c) {
        ColliderBody& b = ColliderAccess::Body(c);
        std::uint64_t key = PlacementKey(c.GetTransform());
        bool rebuild = ColliderAccess::NeedsRebuild(c);
        bool layerChanged = c.layer != b.builtLayer;
        if (key == b.placementKey && !rebuild && !layerChanged) return;
        ++broadphaseChanges;

        if (key != b.placementKey) {
            const Transform& t = c.GetTransform();
            b.position = t.Position();
            b.rotation = t.Rotation();
            b.scale = t.LossyScale();
            b.placementKey = key;
        }
        if (rebuild || b.scale != b.builtScale) {
            auto shape = ColliderAccess::MakeShape(c, b.scale);
            b.builtScale = b.scale;
            ColliderAccess::ClearDirty(c);
            if (!shape) Detach(b);
            // The new shape goes in before the old one is freed.
            b.object.setCollisionShape(shape.get());
            b.shape = std::move(shape);
        }
        glm::vec3 offset = b.rotation * (ColliderAccess::Offset(c) * b.scale);
        b.object.setWorldTransform(btTransform(ToBt(b.rotation), ToBt(b.position + offset)));
        if (!b.shape) return;
        if (b.inWorld && !layerChanged) {
            world.updateSingleAabb(&b.object);
            return;
        }
        Detach(b);
        b.builtLayer = c.layer;
        world.addCollisionObject(&b.object, int(1u << ValidLayer(c)), -1);
        // Adding leaves the bounds unpadded; a ray grazing a flat mesh's edge would miss.
        world.updateSingleAabb(&b.object);
        b.inWorld = true;
    }
};

PhysicsWorld::PhysicsWorld() : _impl(std::make_unique<Impl>()) {
    LiveWorlds().push_back(this);
    Engine* engine = Engine::TryCurrent();
    if (!engine) return;
    for (Scene* scene : engine->Scenes().LoadedScenes())
        for (auto& root : scene->Roots())
            for (Collider* c : root->GetComponentsInChildren<Collider>())
                if (!c->World() && c->IsActiveAndEnabled()) Add(*c);
}

PhysicsWorld::~PhysicsWorld() {
    for (Collider* c : _impl->colliders) {
        if (ColliderBody* b = ColliderAccess::FindBody(*c)) _impl->Detach(*b);
        ColliderAccess::SetWorld(*c, nullptr);
    }
    _impl->colliders.clear();
    std::erase(LiveWorlds(), this);
}

PhysicsWorld* PhysicsWorld::TryCurrent() {
    auto& worlds = LiveWorlds();
    return worlds.empty() ? nullptr : worlds.back();
}

void PhysicsWorld::Add(Collider& collider) {
    if (collider.World() == this) return;
    if (collider.World()) collider.World()->Remove(collider);
    ColliderBody& b = ColliderAccess::Body(collider);
    // Read placement and layer afresh at the next sync.
    b.placementKey = 0;
    b.builtLayer = std::numeric_limits<int>::min();
    ColliderAccess::SetWorld(collider, this);
    _impl->colliders.push_back(&collider);
    _impl->needsFullSync = true;
}

void PhysicsWorld::Remove(Collider& collider) {
    if (collider.World() != this) return;
    if (ColliderBody* b = ColliderAccess::FindBody(collider)) _impl->Detach(*b);
    ColliderAccess::SetWorld(collider, nullptr);
    std::erase(_impl->colliders, &collider);
}

std::size_t PhysicsWorld::ColliderCount() const {
    return _impl->colliders.size();
}

void PhysicsWorld::SyncColliders() {
    _impl->SyncAll();
}

std::optional<RaycastHit> PhysicsWorld::Raycast(glm::vec3 origin, glm::vec3 direction,
                                                float maxDistance, std::uint32_t layerMask) {
    if (!Finite(origin) || !Finite(direction) || std::isnan(maxDistance) || maxDistance < 0.0f)
        return std::nullopt;
    float len = glm::length(direction);
    if (!(len > 0.0f) || !std::isfinite(len)) return std::nullopt;
    _impl->Refresh();

    const RayTargets& targets = _impl->Targets();
    glm::vec3 far = glm::max(glm::abs(ToGlm(targets.min) - origin),
                             glm::abs(ToGlm(targets.max) - origin));
    float reach = std::min(maxDistance, glm::length(far) + 1.0f);
    if (!std::isfinite(reach)) return std::nullopt;

    RayQuery query;
    query.origin = origin;
    query.dir = direction / len;
    query.maxDistance = reach;
    // A little beyond the limit, so a hit exactly at it is not cut off by the broadphase.
    query.length = reach * (1.0f + 1e-5f) + 1e-4f;
    query.mask = layerMask;
    for (int i = 0; i < 3; ++i) {
        query.m_rayDirectionInverse[i] =
            query.dir[i] == 0.0f ? btScalar(BT_LARGE_FLOAT) : 1.0f / query.dir[i];
        query.m_signs[i] = query.m_rayDirectionInverse[i] < 0.0f;
    }
    query.m_lambda_max = query.length;
    query.Scan(targets);
    if (!query.found) return std::nullopt;
    query.hit.collider = query.hitCollider;
    query.hit.gameObject = query.hitCollider->GetGameObject();
    return std::optional<RaycastHit>(std::move(query.hit));
}

std::optional<SweepHit> PhysicsWorld::CapsuleCast(glm::vec3 center, float radius, float height,
                                                  glm::vec3 direction, float maxDistance,
                                                  std::uint32_t layerMask) {
    if (!ValidCapsule(center, radius, height) || !Finite(direction) ||
        !std::isfinite(maxDistance) || !(maxDistance > 0.0f))
        return std::nullopt;
    float len = glm::length(direction);
    if (!(len > 0.0f)) return std::nullopt;
    _impl->Refresh();
    glm::vec3 dir = direction / len;
    auto capsule = MakeCapsule(radius, height);
    btTransform from(btQuaternion::getIdentity(), ToBt(center));
    btTransform to(btQuaternion::getIdentity(), ToBt(center + dir * maxDistance));
    SweepQuery query(from.getOrigin(), to.getOrigin(), layerMask);
    _impl->world.convexSweepTest(capsule.get(), from, to, query, 0.0f);
    if (!query.hasHit()) return std::nullopt;
    SweepHit hit;
    hit.distance = float(query.m_closestHitFraction) * maxDistance;
    hit.point = ToGlm(query.m_hitPointWorld);
    glm::vec3 n = ToGlm(query.m_hitNormalWorld);
    float nl = glm::length(n);
    hit.normal = nl > 0.0f ? n / nl : -dir;
    if (dot(hit.normal, dir) > 0.0f) hit.normal = -hit.normal;
    hit.collider = ColliderOf(query.m_hitCollisionObject);
    return hit;
}

std::vector<Penetration> PhysicsWorld::CapsuleOverlaps(glm::vec3 center, float radius, float height,
                                                       float margin, std::uint32_t layerMask) {
    if (!ValidCapsule(center, radius, height) || !std::isfinite(margin)) return {};
    _impl->Refresh();
    auto capsule = MakeCapsule(radius, height);
    btCollisionObject probe;
    probe.setCollisionShape(capsule.get());
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
    OverlapQuery query;
    query.self = &probe;
    query.mask = layerMask;
    query.margin = std::max(0.0f, margin);
    query.m_closestDistanceThreshold = query.margin;
    _impl->world.contactTest(&probe, query);
    return std::move(query.found);
}

namespace Physics {
std::optional<RaycastHit> Raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                  std::uint32_t layerMask) {
    PhysicsWorld* world = PhysicsWorld::TryCurrent();
    if (!world) return std::nullopt;
    return world->Raycast(origin, direction, maxDistance, layerMask);
}
}  // namespace Physics

}  // namespace engine
