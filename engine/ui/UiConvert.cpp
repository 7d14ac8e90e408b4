#include "engine/ui/UiConvert.h"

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
    glm::vec3 origin(screenPoint, 0.0f);
    glm::vec3 dir(0.0f, 0.0f, 1.0f);
    glm::vec3 planePoint = rect.Position();
    glm::vec3 normal = rect.Forward();
    float denom = glm::dot(dir, normal);
    if (std::abs(denom) < 1e-6f) return std::nullopt;
    float t = glm::dot(planePoint - origin, normal) / denom;
    glm::vec3 hit = origin + dir * t;
    glm::vec3 local = rect.InverseTransformPoint(hit);
    if (!std::isfinite(local.x) || !std::isfinite(local.y)) return std::nullopt;
    return glm::vec2(local);
}

bool RectangleContainsScreenPoint(const RectTransform& rect, glm::vec2 screenPoint) {
    auto local = ScreenPointToLocalPointInRectangle(rect, screenPoint);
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
