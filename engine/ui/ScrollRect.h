#pragma once

#include <glm/vec2.hpp>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/UiTypes.h"

namespace engine::ui {

class RectTransform;

// Drag the content inside a viewport. At the ends the content stops (Clamped), or may be
// pulled past and springs back (Elastic). After a release it coasts with the velocity of
// the drag and slows by decelerationRate per second, all on the frame clock.
class ScrollRect : public Component,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler {
  public:
    enum class MovementType { Unrestricted, Elastic, Clamped };

    Handle<RectTransform> content;
    Handle<RectTransform> viewport;  // empty: this object's rect
    bool horizontal = true;
    bool vertical = true;
    MovementType movementType = MovementType::Clamped;
    float elasticity = 0.1f;  // seconds to spring back
    bool inertia = true;
    float decelerationRate = 0.135f;    // velocity kept after one second
    UiEvent<glm::vec2> onValueChanged;  // the normalized position

    glm::vec2 Velocity() const { return _velocity; }
    void SetVelocity(glm::vec2 v) { _velocity = v; }
    void StopMovement() { _velocity = glm::vec2(0.0f); }
    bool Dragging() const { return _dragging; }

    // 0 shows the left/bottom end, 1 the right/top end.
    glm::vec2 NormalizedPosition() const;
    void SetNormalizedPosition(glm::vec2 p);
    float HorizontalNormalizedPosition() const { return NormalizedPosition().x; }
    void SetHorizontalNormalizedPosition(float v);
    float VerticalNormalizedPosition() const { return NormalizedPosition().y; }
    void SetVerticalNormalizedPosition(float v);

    void OnInitializePotentialDrag(PointerEventData& e) override;
    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;

    // Content bounds and viewport bounds in the viewport's local space.
    Rect ContentBounds() const;
    Rect ViewBounds() const;

    void ReadFields(FieldReader& reader) override;

  protected:
    void LateUpdate(float dt) override;

  private:
    RectTransform* View() const;
    // How far the content must move to sit inside the view after moving by delta.
    glm::vec2 CalculateOffset(glm::vec2 delta) const;
    void SetContentAnchoredPosition(glm::vec2 p);
    bool LocalCursor(glm::vec2 screen, glm::vec2& out) const;

    bool _dragging = false;
    int _dragPointer = 0;
    glm::vec2 _pointerStartLocal{0.0f};
    glm::vec2 _contentStart{0.0f};
    glm::vec2 _velocity{0.0f};
    glm::vec2 _prevPosition{0.0f};
    bool _hasPrev = false;
    glm::vec2 _lastNormalized{-1.0f};
};

}  // namespace engine::ui
