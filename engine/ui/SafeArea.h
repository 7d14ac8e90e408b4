#pragma once

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/core/Component.h"

namespace engine::ui {

// Keeps a rect clear of the screen's unsafe edges (Input::SafeInsets: a notch, rounded
// corners, system bars): its anchors are read as if the parent were the safe part of
// the screen, so a control anchored to a corner moves in by that corner's insets and a
// stretched panel shrinks to the safe area. Meant for rects whose parent covers the
// screen (a panel directly under a screen-space canvas). Only the change since the last
// frame is applied, so code that moves the rect meanwhile keeps its own offsets.
class SafeArea : public Component {
  public:
    // The insets last applied, in the parent's units (x left, y bottom, z right, w top).
    glm::vec4 Applied() const { return _applied; }

  protected:
    void OnEnable() override { Apply(); }
    void Update(float) override { Apply(); }
    void LateUpdate(float) override { Apply(); }

  private:
    void Apply();
    glm::vec4 _applied{0.0f};
};

}  // namespace engine::ui
