#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/UiTypes.h"

namespace engine::ui {

class RectTransform;

// Something that places rects during the layout pass: layout groups place their
// children, a ContentSizeFitter sizes its own rect. The pass runs per canvas, once per
// axis (widths first, so wrapped text knows its width before heights are measured):
// CalculateLayoutInput bottom-up, then SetLayout top-down.
class ILayoutController {
  public:
    static constexpr char Tag = 0;  // Component::Interface answers it with this interface
    virtual ~ILayoutController() = default;
    virtual void SetLayout(Axis axis) = 0;
    // Self controllers (fitters) run before the groups on the same object.
    virtual bool IsSelfController() const { return false; }
};

struct Padding {
    float left = 0.0f, right = 0.0f, top = 0.0f, bottom = 0.0f;
    float Horizontal() const { return left + right; }
    float Vertical() const { return top + bottom; }
    bool operator==(const Padding&) const = default;
};

// Arranges the active children of its object along one axis. A child placed by a group
// is anchored to the group's top-left corner. With controlChildSize the child takes
// its preferred size (plus a share of any surplus when it is flexible or
// childForceExpand is set); otherwise it keeps its own size (a child with a
// ContentSizeFitter counts at its fitted size).
class LayoutGroup : public Component,
                    public ILayoutElement,
                    public ILayoutController,
                    public ILayoutFields {
  public:
    Padding padding;
    float spacing = 0.0f;
    TextAnchor childAlignment = TextAnchor::UpperLeft;
    bool controlChildWidth = false;
    bool controlChildHeight = false;
    bool childForceExpandWidth = false;
    bool childForceExpandHeight = false;

    float MinSize(Axis axis) const override { return _total[Index(axis)].min; }
    float PreferredSize(Axis axis) const override { return _total[Index(axis)].preferred; }
    float FlexibleSize(Axis axis) const override { return _total[Index(axis)].flexible; }
    void CalculateLayoutInput(Axis axis) override;
    void SetLayout(Axis axis) override;

    // The children this group places, in order.
    std::vector<RectTransform*> LayoutChildren() const;

    void ReadFields(FieldReader& reader) override;
    void* Interface(const void* tag) override;
    bool TakeFieldChanges() override;

  protected:
    explicit LayoutGroup(bool vertical) : _vertical(vertical) {}

  private:
    static int Index(Axis axis) { return static_cast<int>(axis); }
    bool ControlSize(Axis axis) const;
    bool ForceExpand(Axis axis) const;
    LayoutSizes ChildSizes(const RectTransform& child, Axis axis) const;
    float StartOffset(Axis axis, float requiredWithoutPadding) const;
    void SetChildAlongAxis(RectTransform& child, Axis axis, float pos, float size) const;

    struct Fields {
        Padding padding;
        float spacing;
        TextAnchor childAlignment;
        bool controlChildWidth, controlChildHeight, childForceExpandWidth, childForceExpandHeight;
        bool operator==(const Fields&) const = default;
    };

    bool _vertical;
    LayoutSizes _total[2];
    Fields _seen{};
    bool _seenAny = false;
};

class HorizontalLayoutGroup : public LayoutGroup {
  public:
    HorizontalLayoutGroup() : LayoutGroup(false) {}
};

class VerticalLayoutGroup : public LayoutGroup {
  public:
    VerticalLayoutGroup() : LayoutGroup(true) {}
};

// Sizes its own rect to what its object's layout elements report (a Text, a layout
// group): how a button grows to fit its caption.
class ContentSizeFitter : public Component, public ILayoutController, public ILayoutFields {
  public:
    enum class FitMode { Unconstrained, MinSize, PreferredSize };
    FitMode horizontalFit = FitMode::Unconstrained;
    FitMode verticalFit = FitMode::Unconstrained;

    FitMode Fit(Axis axis) const { return axis == Axis::Horizontal ? horizontalFit : verticalFit; }
    // The size this fitter gives its rect along the axis, or a negative value when the
    // axis is unconstrained.
    float TargetSize(Axis axis) const;
    void SetLayout(Axis axis) override;
    bool IsSelfController() const override { return true; }
    bool TakeFieldChanges() override;

    void ReadFields(FieldReader& reader) override;
    static constexpr char Tag = 0;  // Interface() answers it with the fitter
    void* Interface(const void* tag) override;

  private:
    FitMode _seen[2] = {};
    bool _seenAny = false;
};

}  // namespace engine::ui
