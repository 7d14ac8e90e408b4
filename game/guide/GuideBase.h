#pragma once

#include <array>
#include <functional>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <memory>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace engine {
class Material;
class GameObject;
namespace ui {
class Canvas;
}  // namespace ui
}  // namespace engine

namespace game {

// A full-screen dimmed layer with one hole over a target control, and a bubble beside the
// hole that explains it. The hole is drawn by the "guidemask" material of the image on
// this object; this class measures the target and feeds the material.
//
// The mask is also the hit filter of its image: inside the target's rectangle a touch
// passes through to the control underneath; anywhere else the mask takes it, and a click
// there (through the Button on this object, if any) reports the step as done.
class GuideBase : public engine::Component, public engine::ui::IRaycastFilter {
  public:
    // Remembers the step, the canvas that holds the target, the target and what a click
    // reports to. Nothing is shown until the derived Show.
    void Init(int index, engine::ui::Canvas* canvas, engine::ui::RectTransform* target,
              std::function<void(int)> doneAction);

    // False inside the target's rectangle (screen pixels), so the touch goes on below.
    bool IsRaycastLocationValid(glm::vec2 screenPoint) const override;

    // Measures the target: its corners in canvas-local units and the hole's centre.
    virtual void Guide(engine::ui::Canvas& canvas, engine::ui::RectTransform& target);
    virtual void OnMaskButtonClick() {}

    int Index() const { return _index; }
    glm::vec3 Center() const { return _center; }
    const std::shared_ptr<engine::Material>& GetMaterial() const { return _material; }
    // The bubble ("Guide") and its label ("Guide/Text"), looked up by Guide().
    engine::ui::RectTransform* Bubble() const { return _guide.Get(); }
    engine::ui::Text* BubbleText() const { return _text.Get(); }

  protected:
    void Awake() override;

    // Looks up the bubble and its label under this mask.
    void FindBubble();
    // Beside the target, towards the middle of the screen (see PlaceBubble in the .cpp).
    void PlaceBubble(const engine::ui::RectTransform& target);
    void SetBubbleText(std::string_view text);
    // Half width and half height of the measured target, canvas units.
    glm::vec2 HalfSize() const;
    void ReportDone();

    std::shared_ptr<engine::Material> _material;
    glm::vec3 _center{0.0f};
    engine::Handle<engine::ui::RectTransform> _target;
    // Bottom-left, top-left, top-right, bottom-right; world, then canvas-local.
    std::array<glm::vec3, 4> _targetCorners{};
    int _index = 0;
    std::function<void(int)> _doneAction;

    engine::Handle<engine::ui::RectTransform> _guide;
    engine::Handle<engine::ui::Text> _text;
    engine::Handle<engine::ui::Canvas> _canvas;
    // The target handed to Init; the base's _target is the one last measured.
    engine::Handle<engine::ui::RectTransform> _initTarget;
};

}  // namespace game
