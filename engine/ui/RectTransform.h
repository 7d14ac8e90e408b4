#pragma once

#include <array>

#include "engine/core/Transform.h"
#include "engine/ui/UiTypes.h"

namespace engine::ui {

// The placement of a UI object: a rectangle relative to its parent's rectangle.
//
// The anchors are fractions of the parent's rect; the pivot is a fraction of this rect.
//   size            = parent size * (anchorMax - anchorMin) + sizeDelta
//   local position  = parent rect min + parent size * lerp(anchorMin, anchorMax, pivot)
//                     + anchoredPosition
// so point anchors (anchorMin == anchorMax) keep a fixed size, stretched anchors follow
// the parent's size. A parent that is not a RectTransform counts as a zero-size rect at
// its origin. The local position is kept up to date whenever anything above changes, so
// the plain Transform API (Position, TransformPoint, ...) always sees the laid-out rect.
// Setting the local position (directly or by world position) moves anchoredPosition.
class RectTransform : public Transform {
  public:
    glm::vec2 AnchorMin() const { return _anchorMin; }
    glm::vec2 AnchorMax() const { return _anchorMax; }
    glm::vec2 Pivot() const { return _pivot; }
    glm::vec2 AnchoredPosition() const;
    glm::vec2 SizeDelta() const { return _sizeDelta; }
    void SetAnchorMin(glm::vec2 v);
    void SetAnchorMax(glm::vec2 v);
    void SetAnchors(glm::vec2 min, glm::vec2 max);
    void SetPivot(glm::vec2 v);
    void SetAnchoredPosition(glm::vec2 v);
    void SetSizeDelta(glm::vec2 v);

    // This rect in its own local space: the pivot is at (0, 0).
    Rect GetRect() const;
    float Width() const { return GetRect().width; }
    float Height() const { return GetRect().height; }
    glm::vec2 Size() const { return GetRect().Size(); }

    // Sets the size along one axis, keeping the anchors (the sizeDelta changes).
    void SetSizeWithCurrentAnchors(Axis axis, float size);
    void SetSize(glm::vec2 size);

    // Corners in this object's local space / in world space (screen pixels under a
    // screen-space canvas): bottom-left, top-left, top-right, bottom-right.
    std::array<glm::vec3, 4> GetLocalCorners() const;
    std::array<glm::vec3, 4> GetWorldCorners() const;
    // The screen-aligned box around the world corners.
    Rect WorldRect() const;

    void SetLocalPosition(glm::vec3 p) override;
    void ReadFields(FieldReader& reader) override;

    // Interface() answers this tag with the rect (RectOf, without a dynamic_cast).
    static constexpr char Tag = 0;
    void* Interface(const void* tag) override;

    // The parent's rect in the parent's local space (zero size when it has none).
    Rect ParentRect() const;

  protected:
    void Awake() override;
    void OnLocalChanged() override;
    void OnParentChanged() override;
    void OnHierarchyChanged() override;

  private:
    glm::vec2 AnchorReference(const Rect& parent) const;
    // Re-derives the local position from the anchored position; tells children when the
    // size or pivot (so their parent rect) changed.
    void Relayout(Rect before);
    void ApplyLocalPosition();
    void SyncFromLocal(bool force = false) const;
    void NotifyChildren();

    glm::vec2 _anchorMin{0.5f};
    glm::vec2 _anchorMax{0.5f};
    glm::vec2 _pivot{0.5f};
    mutable glm::vec2 _anchoredPosition{0.0f};
    glm::vec2 _sizeDelta{100.0f};
    // Transform version our anchored position matches; a mismatch means the local
    // position was written behind our back (transform replaced, reparented).
    mutable unsigned _syncedVersion = ~0u;
};

// The RectTransform of a UI object, or nullptr for an object placed by a plain Transform.
RectTransform* RectOf(const GameObject* go);
RectTransform* RectOf(const Component* c);

}  // namespace engine::ui
