/*
 * Derives both the drawing clip and the pointer filter from the object's own rect.
 */
#include "engine/ui/RectMask.h"

#include "engine/ui/RectTransform.h"
#include "engine/ui/UiConvert.h"

namespace engine::ui {

UiRect RectMask::ClipRect() const {
    RectTransform* rt = RectOf(this);
    if (!rt) return {};
    // These are axis-aligned bounds, so a rotated rect clips to its bounding box.
    Rect r = rt->WorldRect();
    return {r.x, r.y, r.width, r.height};
}

bool RectMask::IsRaycastLocationValid(glm::vec2 screenPoint) const {
    RectTransform* rt = RectOf(this);
    // Without a RectTransform, every point passes.
    return !rt || RectangleContainsScreenPoint(*rt, screenPoint);
}

}  // namespace engine::ui
