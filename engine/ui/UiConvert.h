#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <optional>

namespace engine {
class Camera;
}

namespace engine::ui {

class Canvas;
class RectTransform;

// A screen point (pixels, origin bottom-left) as a point in the rect's local space
// (pivot at the origin). Nothing when the rect's plane is edge-on to the screen.
std::optional<glm::vec2> ScreenPointToLocalPointInRectangle(const RectTransform& rect,
                                                            glm::vec2 screenPoint);
// Whether a screen point lies inside the rect (edges included).
bool RectangleContainsScreenPoint(const RectTransform& rect, glm::vec2 screenPoint);

// A world point as a point in the canvas's local space (canvas units, origin at the
// canvas centre). With a camera (the given one, else the canvas's worldCamera) the
// point is projected to the screen first; without, its x and y are the screen point.
// Nothing when the point lies behind the camera or cannot be mapped.
std::optional<glm::vec2> WorldToCanvasLocal(const Canvas& canvas, glm::vec3 world,
                                            const Camera* camera = nullptr);

}  // namespace engine::ui
