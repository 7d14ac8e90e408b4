#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

// World conventions: left-handed, +X right, +Y up, +Z forward. With these, glm's
// rotation formulas give the handedness we want: a positive turn about +Y takes +Z
// toward +X (right), a positive turn about +X takes +Z toward -Y (looks down).
inline constexpr glm::vec3 Forward{0.0f, 0.0f, 1.0f};
inline constexpr glm::vec3 Up{0.0f, 1.0f, 0.0f};
inline constexpr glm::vec3 Right{1.0f, 0.0f, 0.0f};

// Rotation of `degrees` about `axis` (need not be normalised).
glm::quat AngleAxis(float degrees, glm::vec3 axis);
// Euler angles in degrees, applied Z, then X, then Y.
glm::quat QuatFromEuler(glm::vec3 degrees);
// Inverse of QuatFromEuler; each angle in [0, 360).
glm::vec3 EulerFromQuat(const glm::quat& q);
// Rotation whose forward is `forward` and whose up is as close to `up` as possible.
glm::quat LookRotation(glm::vec3 forward, glm::vec3 up = Up);
// Wraps an angle into [0, 360).
float WrapDegrees(float degrees);

}  // namespace engine
