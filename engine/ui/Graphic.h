#pragma once

#include <functional>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <memory>
#include <optional>

#include "engine/core/Component.h"
#include "engine/render/Material.h"
#include "engine/render/UiDrawList.h"
#include "engine/ui/UiTypes.h"

namespace engine::ui {

class Canvas;
class RectTransform;

// A component that decides, per screen point, whether a pointer that reached its object
// (or an object below it) may hit there. Declining lets the point go on to whatever lies
// beneath. Graphics ask the filters on their own object and on every parent up to the
// canvas (a RectMask declines points outside its viewport).
class IRaycastFilter {
  public:
    virtual ~IRaycastFilter() = default;
    virtual bool IsRaycastLocationValid(glm::vec2 screenPoint) const = 0;
};

// What a graphic needs to know while it fills the draw list.
struct DrawContext {
    std::optional<UiRect> clip;    // intersection of the RectMasks above, screen pixels
    float canvasScale = 1.0f;      // the root canvas's scale factor
    glm::vec2 canvasOrigin{0.0f};  // screen position of canvas-local (0, 0)
};

// Base of everything the canvas draws and raycasts: a coloured rectangle on a
// RectTransform (one is added when the object has a plain Transform).
class Graphic : public Component {
  public:
    glm::vec4 color{1.0f};
    // False: pointers pass through this graphic.
    bool raycastTarget = true;
    // Replaces the UI shader (the guide mask's dim-with-a-hole).
    std::shared_ptr<Material> material;
    // Optional per-graphic hit filter, asked after the rect test.
    std::function<bool(glm::vec2 screenPoint)> hitTestFilter;

    // Multiplied into the colour at draw time; selectables tint through it so that game
    // code keeps owning `color`.
    glm::vec4 Tint() const { return _tint; }
    void SetTint(glm::vec4 tint) { _tint = tint; }
    glm::vec4 DrawColor() const { return color * _tint; }

    RectTransform* Rect() const;
    // The rect's screen box (axis-aligned around the world corners).
    UiRect ScreenRect() const;

    // The rect test, then hitTestFilter, then this class's own test.
    bool Raycast(glm::vec2 screenPoint) const;
    virtual bool IsRaycastLocationValid(glm::vec2 /*screenPoint*/) const { return true; }

    // Adds this graphic's quads.
    virtual void Populate(UiDrawList& list, const DrawContext& ctx) = 0;

    void ReadFields(FieldReader& reader) override;

  protected:
    void Awake() override;

    glm::vec4 _tint{1.0f};
};

}  // namespace engine::ui
