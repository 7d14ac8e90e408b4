/*
 * Turns a camera's transform and lens fields into view and projection matrices, and converts
 * points between the world and the screen with them. Projection takes its angle from
 * VerticalFieldOfView, and both screen conversions build on the same two matrices, so what is
 * drawn and what is picked agree. Nothing is cached: each call reads the current transform and
 * fields.
 */
#include "engine/render/Camera.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Transform.h"
#include "engine/render/SceneQuery.h"

#ifdef JW_RENDER_WITH_ASSETS
#include "engine/assets/FieldReader.h"
#endif

namespace engine {

glm::mat4 Camera::ViewMatrix() const {
    const Transform& t = GetTransform();
    // Only position and rotation go in, so a scaled object does not distort its camera's view.
    glm::mat4 world = glm::translate(glm::mat4(1.0f), t.Position()) * glm::mat4_cast(t.Rotation());
    // The world is left-handed with +Z ahead; OpenGL's eye space looks down -Z.
    glm::mat4 flip = glm::scale(glm::mat4(1.0f), glm::vec3(1.0f, 1.0f, -1.0f));
    return flip * glm::inverse(world);
}

float Camera::VerticalFieldOfView(float aspect) const {
    aspect = std::max(aspect, 1e-4f);
    if (minAspect <= 0.0f || aspect >= minAspect) return fieldOfView;
    // Widens the vertical angle to keep the horizontal view that minAspect would give: 60 degrees
    // with minAspect 1.6 on a 0.8 screen becomes about 98.
    float halfY = std::tan(glm::radians(fieldOfView) * 0.5f) * minAspect / aspect;
    // Never a full half turn, however narrow the screen.
    return std::min(glm::degrees(2.0f * std::atan(halfY)), 170.0f);
}

glm::mat4 Camera::ProjectionMatrix(float aspect) const {
    float nearZ = std::max(nearClip, 1e-4f);
    // Keeps far beyond near, as equal planes would divide by zero in the projection.
    float farZ = std::max(farClip, nearZ * 1.001f);
    return glm::perspective(glm::radians(VerticalFieldOfView(aspect)), std::max(aspect, 1e-4f),
                            nearZ, farZ);
}

glm::vec3 Camera::WorldToScreenPoint(glm::vec3 world, glm::vec2 screenSize) const {
    glm::vec4 eye = ViewMatrix() * glm::vec4(world, 1.0f);
    glm::vec4 clip = ProjectionMatrix(screenSize.x / std::max(screenSize.y, 1.0f)) * eye;
    float depth = -eye.z;
    // A point level with the eye has no projection, so it gets the screen centre. Points behind
    // still get coordinates, mirrored, with a negative depth; callers must check z.
    if (std::abs(clip.w) < 1e-8f) return {screenSize * 0.5f, depth};
    glm::vec2 ndc = glm::vec2(clip) / clip.w;
    return {(ndc * 0.5f + 0.5f) * screenSize, depth};
}

glm::vec3 Camera::ScreenToWorldPoint(glm::vec3 screen, glm::vec2 screenSize) const {
    ScreenRay ray = ScreenPointToRay(glm::vec2(screen), screenSize);
    // The ray leaves the near plane; depth is measured along the view axis from the eye.
    glm::vec3 eye = GetTransform().Position();
    glm::vec3 forward = GetTransform().Forward();
    float along = glm::dot(ray.direction, forward);
    if (along <= 1e-6f) return eye;
    return eye + ray.direction * (screen.z / along);
}

ScreenRay Camera::ScreenPointToRay(glm::vec2 screen, glm::vec2 screenSize) const {
    glm::vec2 size = glm::max(screenSize, glm::vec2(1.0f));
    // Pixels count from the bottom left: (400, 300) on 800x600 gives (0, 0).
    glm::vec2 ndc = screen / size * 2.0f - 1.0f;
    glm::mat4 inv = glm::inverse(ProjectionMatrix(size.x / size.y) * ViewMatrix());
    glm::vec4 nearPoint = inv * glm::vec4(ndc, -1.0f, 1.0f);
    glm::vec4 farPoint = inv * glm::vec4(ndc, 1.0f, 1.0f);
    glm::vec3 a = glm::vec3(nearPoint) / nearPoint.w;
    glm::vec3 b = glm::vec3(farPoint) / farPoint.w;
    return {a, glm::normalize(b - a)};
}

Camera* Camera::Main() {
    return render_detail::FirstActive<Camera>();
}

void Camera::ReadFields([[maybe_unused]] FieldReader& reader) {
#ifdef JW_RENDER_WITH_ASSETS
    // Without the asset module nothing is read and the fields keep their values.
    reader.Read("fieldOfView", fieldOfView);
    reader.Read("minAspect", minAspect);
    reader.Read("nearClip", nearClip);
    reader.Read("farClip", farClip);
    reader.ReadColor("clearColor", clearColor);
#endif
}

}  // namespace engine
