#include "engine/core/Math.h"

#include <cmath>

namespace engine {

glm::quat AngleAxis(float degrees, glm::vec3 axis) {
    float len = glm::length(axis);
    if (len <= 0.0f) return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    return glm::angleAxis(glm::radians(degrees), axis / len);
}

glm::quat QuatFromEuler(glm::vec3 d) {
    return AngleAxis(d.y, Up) * AngleAxis(d.x, Right) * AngleAxis(d.z, Forward);
}

float WrapDegrees(float degrees) {
    float w = std::fmod(degrees, 360.0f);
    if (w < 0.0f) w += 360.0f;
    if (w >= 360.0f) w -= 360.0f;  // fmod of a tiny negative can round up to 360
    return w;
}

glm::vec3 EulerFromQuat(const glm::quat& q) {
    glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    // glm is column-major: element (row r, column c) is m[c][r].
    auto at = [&](int r, int c) { return m[c][r]; };
    float sx = glm::clamp(-at(1, 2), -1.0f, 1.0f);
    float x = std::asin(sx);
    float y = 0.0f;
    float z = 0.0f;
    if (std::abs(sx) < 0.99999f) {
        y = std::atan2(at(0, 2), at(2, 2));
        z = std::atan2(at(1, 0), at(1, 1));
    } else {
        // Looking straight up or down: roll folds into yaw.
        y = std::atan2(-at(2, 0), at(0, 0));
    }
    return {WrapDegrees(glm::degrees(x)), WrapDegrees(glm::degrees(y)),
            WrapDegrees(glm::degrees(z))};
}

glm::quat LookRotation(glm::vec3 forward, glm::vec3 up) {
    float len = glm::length(forward);
    if (len <= 1e-6f) return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    glm::vec3 f = forward / len;
    glm::vec3 r = glm::cross(up, f);
    if (glm::length(r) < 1e-6f) r = glm::cross(glm::vec3(0.0f, 0.0f, -1.0f) * f.y, f);
    if (glm::length(r) < 1e-6f) r = Right;
    r = glm::normalize(r);
    glm::vec3 u = glm::cross(f, r);
    glm::mat3 m(r, u, f);  // columns: where +X, +Y and +Z go
    return glm::normalize(glm::quat_cast(m));
}

}  // namespace engine
