#pragma once

#include <cstdint>
#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

// Which sides of the capsule touched something during the last Move.
enum class CollisionFlags : unsigned {
    None = 0,
    Sides = 1,
    Above = 2,
    Below = 4,
};
inline CollisionFlags operator|(CollisionFlags a, CollisionFlags b) {
    return CollisionFlags(unsigned(a) | unsigned(b));
}
inline bool HasFlag(CollisionFlags flags, CollisionFlags f) {
    return (unsigned(flags) & unsigned(f)) != 0;
}

// An upright capsule that walks through the static colliders of the current physics
// world: collide and slide, step up small ledges, stop at slopes steeper than the limit.
// The capsule stands around transform position + `center` (world axes; the object's
// rotation and scale do not tilt or size it) and keeps `skinWidth` of air between
// itself and what it touches, so resting on a floor is stable from step to step.
class CharacterController : public Component {
  public:
    float radius = 0.5f;
    // Total height, caps included; at least 2 * radius.
    float height = 2.0f;
    // Tallest ledge walked onto without jumping.
    float stepOffset = 0.3f;
    // Steepest walkable slope, in degrees from horizontal.
    float slopeLimit = 45.0f;
    float skinWidth = 0.08f;
    glm::vec3 center{0.0f};
    std::uint32_t collisionMask = AllLayers;

    // Moves by `delta` (world units) as far as the colliders allow and reports which
    // sides touched. A large delta is walked in pieces, so it never passes through
    // anything and can climb a staircase in one call.
    CollisionFlags Move(glm::vec3 delta);

    // The last Move ended touching a walkable surface below.
    bool IsGrounded() const { return HasFlag(_flags, CollisionFlags::Below); }
    CollisionFlags Flags() const { return _flags; }
    // Normal of the walkable surface under the capsule after the last Move, or zero.
    glm::vec3 GroundNormal() const { return _groundNormal; }

    // "radius", "height", "stepOffset", "slopeLimit", "skinWidth", "center",
    // "collisionMask" (an int; -1 is every layer).
    void ReadFields(FieldReader& reader) override;

  private:
    CollisionFlags _flags = CollisionFlags::None;
    glm::vec3 _groundNormal{0.0f};
};

}  // namespace engine
