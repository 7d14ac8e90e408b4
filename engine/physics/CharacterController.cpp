#include "engine/physics/CharacterController.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Transform.h"

namespace engine {

namespace {

// Collide and slide, one piece of a move:
//   up pass    rise by the step offset (and any upward part of the move)
//   side pass  the horizontal part, sliding along what it meets; steep slopes act as walls
//   down pass  sink back by what the step rose (and any downward part); walkable ground
//              stops it, steep ground is slid down
// A step whose down pass lands on steep ground is undone and the piece walked again flat,
// so steep slopes cannot be climbed a step offset at a time.

constexpr int MaxSlides = 4;
constexpr int MaxPieces = 256;
constexpr int MaxDepenetration = 4;
constexpr float MinMove = 1e-6f;

bool Finite(glm::vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

struct Capsule {
    float radius, height, skin, step, minWalkableY;
    std::uint32_t mask;
};

struct SweepResult {
    float moved = 0.0f;
    bool hit = false;
    glm::vec3 normal{0.0f};
    glm::vec3 point{0.0f};
};

class Walker {
  public:
    Walker(PhysicsWorld& world, const Capsule& c) : _world(world), _c(c) {}

    CollisionFlags flags = CollisionFlags::None;
    glm::vec3 groundNormal{0.0f};

    void Depenetrate(glm::vec3& pos) {
        for (int i = 0; i < MaxDepenetration; ++i) {
            auto contacts = _world.CapsuleOverlaps(pos, _c.radius, _c.height, 0.0f, _c.mask);
            const Penetration* deepest = nullptr;
            for (const Penetration& p : contacts)
                if (p.depth > 0.0f && (!deepest || p.depth > deepest->depth)) deepest = &p;
            if (!deepest) return;
            // Out to the resting gap, so the next sweeps start clear.
            pos += deepest->normal * (deepest->depth + _c.skin);
        }
    }

    // One piece; `stepAllowed` when the capsule stood on walkable ground.
    void Piece(glm::vec3& pos, glm::vec3 delta, bool stepAllowed) {
        glm::vec3 start = pos;
        glm::vec3 horizontal(delta.x, 0.0f, delta.z);
        bool step = stepAllowed && _c.step > 0.0f && glm::length(horizontal) > MinMove;
        if (step) {
            CollisionFlags before = flags;
            glm::vec3 normalBefore = groundNormal;
            if (Walk(pos, horizontal, delta.y, _c.step)) return;
            pos = start;
            flags = before;
            groundNormal = normalBefore;
        }
        Walk(pos, horizontal, delta.y, 0.0f);
    }

  private:
    bool Walkable(glm::vec3 n) const { return n.y >= _c.minWalkableY; }

    // False when a step was taken and did not end on ground it may stand on: too steep,
    // or higher above the feet than the step offset (the edge of a taller ledge).
    bool Walk(glm::vec3& pos, glm::vec3 horizontal, float vertical, float step) {
        const float groundAtStart = pos.y - 0.5f * _c.height - _c.skin;
        // The resting gap already lifts the capsule by a skin; rising by the rest clears
        // ledges up to the step offset itself.
        float stepRise = step > 0.0f ? std::max(step - _c.skin, 0.0f) : 0.0f;
        float wanted = std::max(vertical, 0.0f);
        float stepDone = 0.0f;
        if (stepRise + wanted > 0.0f) {
            SweepResult up = Sweep(pos, Up, stepRise + wanted);
            if (up.hit && up.moved < wanted) flags = flags | CollisionFlags::Above;
            stepDone = std::max(0.0f, up.moved - wanted);
        }
        if (glm::length(horizontal) > MinMove) Slide(pos, horizontal, true);
        float sink = stepDone + std::max(-vertical, 0.0f);
        if (sink <= 0.0f) return true;
        Landing landing = Slide(pos, glm::vec3(0.0f, -sink, 0.0f), false);
        if (step <= 0.0f) return true;
        if (landing.steep) return false;
        return !landing.ground || landing.point.y <= groundAtStart + step + 1e-4f;
    }

    // Moves toward `dir` by up to `distance`, stopping `skin` short of what it meets. It
    // looks a skin further than that, so a surface the move ends right at still counts as
    // touched (a step's sink back onto the floor ends exactly a skin above it).
    SweepResult Sweep(glm::vec3& pos, glm::vec3 dir, float distance) {
        SweepResult r;
        auto hit =
            _world.CapsuleCast(pos, _c.radius, _c.height, dir, distance + 2.0f * _c.skin, _c.mask);
        if (!hit) {
            pos += dir * distance;
            r.moved = distance;
            return r;
        }
        r.moved = std::clamp(hit->distance - _c.skin, 0.0f, distance);
        pos += dir * r.moved;
        r.hit = true;
        r.normal = hit->normal;
        r.point = hit->point;
        return r;
    }

    // The face under a touch below the capsule. A sweep reports the normal at the touch,
    // which on an edge leans toward the capsule's axis; the face beyond the edge lies away
    // from the axis, where a short ray finds it.
    glm::vec3 SurfaceNormal(glm::vec3 pos, const SweepResult& touch) {
        glm::vec3 outward(touch.point.x - pos.x, 0.0f, touch.point.z - pos.z);
        float len = glm::length(outward);
        glm::vec3 probe = touch.point;
        if (len > 1e-6f) probe += outward / len * 0.01f;
        constexpr float Lift = 0.05f;
        auto ray = _world.Raycast(probe + Up * Lift, -Up, 2.0f * Lift, _c.mask);
        if (ray && ray->normal.y > touch.normal.y) return ray->normal;
        return touch.normal;
    }

    struct Landing {
        bool ground = false;  // stopped on walkable ground
        bool steep = false;   // met ground too steep to stand on
        glm::vec3 point{0.0f};
    };

    // Collide and slide along `delta`. In the side pass a steep surface acts as an upright
    // wall; in the down pass walkable ground stops the move and steep ground is slid down.
    Landing Slide(glm::vec3& pos, glm::vec3 delta, bool side) {
        Landing landing;
        glm::vec3 original = delta;
        glm::vec3 planes[MaxSlides];
        int planeCount = 0;
        for (int i = 0; i < MaxSlides; ++i) {
            float distance = glm::length(delta);
            if (distance <= MinMove) break;
            glm::vec3 dir = delta / distance;
            SweepResult r = Sweep(pos, dir, distance);
            if (!r.hit) break;
            glm::vec3 n = r.normal;
            bool below = n.y > 0.0f && r.point.y < pos.y - 0.5f * _c.height + _c.radius;
            glm::vec3 face = below ? SurfaceNormal(pos, r) : n;
            // Walking, only a walkable face met flat on is ground to slide up; an edge is a
            // wall, so ledges are climbed by the step alone and never above its offset.
            bool ground =
                below && Walkable(face) && (!side || (Walkable(n) && glm::dot(face, n) > 0.99f));
            if (ground) {
                flags = flags | CollisionFlags::Below;
                groundNormal = face;
                if (!side) {
                    landing.ground = true;
                    landing.point = r.point;
                    break;
                }
            } else if (n.y < -0.1f && r.point.y > pos.y) {
                flags = flags | CollisionFlags::Above;
            } else {
                flags = flags | CollisionFlags::Sides;
                if (!side && below) landing.steep = true;
            }
            if (side && !ground) {
                // Walls and steep slopes: slide along their upright part only.
                glm::vec3 flat(n.x, 0.0f, n.z);
                float fl = glm::length(flat);
                if (fl > 1e-4f) n = flat / fl;
            }
            delta = dir * (distance - r.moved);
            delta -= n * glm::dot(delta, n);
            if (planeCount == 1 && glm::dot(delta, planes[0]) < 0.0f) {
                // Wedged between two surfaces: follow their crease.
                glm::vec3 crease = glm::cross(planes[0], n);
                float cl = glm::length(crease);
                delta = cl > 1e-6f ? crease / cl * glm::dot(delta, crease / cl) : glm::vec3(0.0f);
            } else if (planeCount >= 2 && glm::dot(delta, planes[planeCount - 1]) < 0.0f) {
                break;
            }
            planes[planeCount++] = n;
            // Never slide back against the requested direction.
            if (glm::dot(delta, original) <= 0.0f) break;
        }
        return landing;
    }

    PhysicsWorld& _world;
    Capsule _c;
};

}  // namespace

CollisionFlags CharacterController::Move(glm::vec3 delta) {
    bool wasGrounded = IsGrounded();
    _flags = CollisionFlags::None;
    _groundNormal = glm::vec3(0.0f);
    Transform& transform = GetTransform();
    if (!Finite(delta)) {
        Log::Error("CharacterController::Move(): delta is not finite on " +
                   GetGameObject()->HierarchyPath());
        return _flags;
    }
    PhysicsWorld* world = PhysicsWorld::TryCurrent();
    if (!world) {
        transform.SetPosition(transform.Position() + delta);
        return _flags;
    }

    Capsule c;
    c.radius = std::isfinite(radius) ? std::max(radius, 1e-3f) : 0.5f;
    c.height = std::isfinite(height) ? std::max(height, 2.0f * c.radius) : 2.0f * c.radius;
    c.skin = std::isfinite(skinWidth) ? std::clamp(skinWidth, 1e-3f, c.radius) : 0.01f;
    c.step = std::isfinite(stepOffset) ? std::clamp(stepOffset, 0.0f, c.height - c.radius) : 0.0f;
    float limit = std::isfinite(slopeLimit) ? std::clamp(slopeLimit, 0.0f, 90.0f) : 45.0f;
    // A hair of tolerance so a slope exactly at the limit still counts as walkable.
    c.minWalkableY = std::cos(glm::radians(limit)) - 1e-4f;
    c.mask = collisionMask;

    glm::vec3 start = transform.Position() + center;
    glm::vec3 pos = start;
    Walker walker(*world, c);
    walker.Depenetrate(pos);

    float horizontal = glm::length(glm::vec2(delta.x, delta.z));
    int pieces = std::clamp(int(std::ceil(horizontal / c.radius)), 1, MaxPieces);
    glm::vec3 piece = delta / float(pieces);
    bool grounded = wasGrounded;
    for (int i = 0; i < pieces; ++i) {
        CollisionFlags before = walker.flags;
        walker.flags = CollisionFlags::None;
        walker.Piece(pos, piece, grounded);
        grounded = HasFlag(walker.flags, CollisionFlags::Below);
        walker.flags = walker.flags | before;
    }
    // Below only counts where the move ended.
    _flags = CollisionFlags(unsigned(walker.flags) & ~unsigned(CollisionFlags::Below));
    if (grounded) {
        _flags = _flags | CollisionFlags::Below;
        _groundNormal = walker.groundNormal;
    }
    if (pos != start) transform.SetPosition(pos - center);
    return _flags;
}

}  // namespace engine
