#pragma once

#include "engine/core/Component.h"
#include "engine/ui/UiTypes.h"

namespace engine::ui {

class RectTransform;

// Something that tells layouts how big it would like to be, per axis, in canvas units.
// A negative value means "no opinion". Where several components of one object answer,
// the highest priority that has an opinion wins, and among equals the largest value.
class ILayoutElement {
  public:
    virtual ~ILayoutElement() = default;
    virtual float MinSize(Axis /*axis*/) const { return -1.0f; }
    virtual float PreferredSize(Axis /*axis*/) const { return -1.0f; }
    virtual float FlexibleSize(Axis /*axis*/) const { return -1.0f; }
    virtual int LayoutPriority() const { return 0; }
    // Layout groups measure their children here, bottom-up, before they are asked.
    virtual void CalculateLayoutInput(Axis /*axis*/) {}
};

// Explicit sizes for one object, over whatever its other components report.
class LayoutElement : public Component, public ILayoutElement {
  public:
    bool ignoreLayout = false;  // layout groups skip this object
    float minWidth = -1.0f, minHeight = -1.0f;
    float preferredWidth = -1.0f, preferredHeight = -1.0f;
    float flexibleWidth = -1.0f, flexibleHeight = -1.0f;
    int layoutPriority = 1;

    float MinSize(Axis axis) const override;
    float PreferredSize(Axis axis) const override;
    float FlexibleSize(Axis axis) const override;
    int LayoutPriority() const override { return layoutPriority; }

    void ReadFields(FieldReader& reader) override;
};

// The combined answers of every active layout element on an object. Preferred is at
// least min; flexible is 0 without an opinion.
struct LayoutSizes {
    float min = 0.0f;
    float preferred = 0.0f;
    float flexible = 0.0f;
};
namespace LayoutUtility {
LayoutSizes Sizes(const RectTransform& rect, Axis axis);
float PreferredWidth(const RectTransform& rect);
float PreferredHeight(const RectTransform& rect);
// True when a LayoutElement on the object says to leave it out.
bool IgnoresLayout(const RectTransform& rect);
}  // namespace LayoutUtility

}  // namespace engine::ui
