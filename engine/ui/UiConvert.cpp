/*
 * Maps screen and world points into the local space of UI rects. The plane intersection in the
 * first function does the work: the hit test checks its result against the rect, and the canvas
 * mapping feeds it a projected point. A failed mapping travels up as an empty optional, so callers
 * must test before use.
 */
#include "engine/ui/UiConvert.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

std::optional<glm::vec2> ScreenPointToLocalPointInRectangle(const RectTransform& rect,
                                                            glm::vec2 screenPoint) {
    // A screen-space canvas lies in the screen: look along +Z through the point and meet
    // the rect's plane (which may be tilted by a rotation).
    glm::mat4 toWorld = rect.LocalToWorld();
    glm::vec3 planePoint(toWorld[3]);
    // Columns 0 and 1 are the rect's x and y axes in the world, and column 3 is its pivot.
    glm::vec3 normal = glm::cross(glm::vec3(toWorld[0]), glm::vec3(toWorld[1]));
    // Relative to the normal's length, so small rects are not mistaken for edge-on ones. The floor
    // of 1e-30 also rejects a zero normal, as from a zero scale.
    if (std::abs(normal.z) < 1e-6f * std::max(glm::length(normal), 1e-30f)) return std::nullopt;
    // Where the line (x, y, t) meets the plane.
    float t = planePoint.z - ((screenPoint.x - planePoint.x) * normal.x +
                              (screenPoint.y - planePoint.y) * normal.y) /
                                 normal.z;
    // The point lies on the plane, so local x and y are the answer. With normal (1, 0, 1) through
    // the origin, screen x 10 gives t = -10.
    glm::vec4 local = glm::inverse(toWorld) * glm::vec4(screenPoint, t, 1.0f);
    if (!std::isfinite(local.x) || !std::isfinite(local.y)) return std::nullopt;
    return glm::vec2(local);
}

bool RectangleContainsScreenPoint(const RectTransform& rect, glm::vec2 screenPoint) {
    auto local = ScreenPointToLocalPointInRectangle(rect, screenPoint);
    // An unmappable point counts as outside.
    return local && rect.GetRect().Contains(*local);
}

std::optional<glm::vec2> WorldToCanvasLocal(const Canvas& canvas, glm::vec3 world,
                                            const Camera* camera) {
    RectTransform* rt = canvas.Rect();
    if (!rt) return std::nullopt;
    if (!camera) camera = canvas.worldCamera.Get();
    glm::vec2 screen(world);
    if (camera) {
        glm::vec2 size = canvas.ScreenSize();
        // A canvas that has no screen size yet borrows the input's, if an engine is running.
        if ((size.x <= 0.0f || size.y <= 0.0f) && Engine::TryCurrent())
            size = Engine::TryCurrent()->GetInput().ScreenSize();
        glm::vec3 projected = camera->WorldToScreenPoint(world, size);
        if (projected.z < 0.0f || !std::isfinite(projected.x) || !std::isfinite(projected.y))
            return std::nullopt;
        screen = glm::vec2(projected);
    }
    return ScreenPointToLocalPointInRectangle(*rt, screen);
}

}  // namespace engine::ui
