#pragma once

#include "engine/core/Component.h"
#include "engine/ui/Graphic.h"

namespace engine::ui {

// Clips everything below its object to its rect (a scissor box on screen) and keeps
// pointers outside it from reaching what it clips: a scroll view's viewport.
class RectMask : public Component, public IRaycastFilter {
  public:
    UiRect ClipRect() const;
    bool IsRaycastLocationValid(glm::vec2 screenPoint) const override;
};

}  // namespace engine::ui
