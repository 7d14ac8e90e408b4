#pragma once

#include "engine/core/Component.h"
#include "engine/ui/UiTypes.h"

namespace engine::ui {

class RectTransform;

// Something that tells layouts how big it would like to be, per axis, in canvas units.
// A negative value means "no opinion". Where several components of one object answer,
// the highest priority that has an opinion wins, and among equals the largest value.
// A component that implements one of these layout interfaces answers its tag in
// Component::Interface; the layout pass finds it only that way.
class ILayoutElement {
  public:
    static constexpr char Tag = 0;  // Component::Interface answers it with this interface
    virtual ~ILayoutElement() = default;
    virtual float MinSize(Axis /*axis*/) const { return -1.0f; }
    virtual float PreferredSize(Axis /*axis*/) const { return -1.0f; }
    virtual float FlexibleSize(Axis /*axis*/) const { return -1.0f; }
    virtual int LayoutPriority() const { return 0; }
    // Layout groups measure their children here, bottom-up, before they are asked.
    virtual void CalculateLayoutInput(Axis /*axis*/) {}
    // True when layout groups are to leave this element's object out.
    virtual bool IgnoreLayout() const { return false; }
};

// A layout part with plain public fields that the pass reads. Nothing tells the pass when
// such a field is assigned, so before each pass it asks whether any changed since it last
// asked.
class ILayoutFields {
  public:
    static constexpr char Tag = 0;
    virtual ~ILayoutFields() = default;
    // True when a field the layout reads changed since the last call (or on the first).
    virtual bool TakeFieldChanges() = 0;
};

// The interfaces of a component, without a dynamic_cast.
template <class I>
I* InterfaceOf(Component* c) {
    return c ? static_cast<I*>(c->Interface(&I::Tag)) : nullptr;
}

// Explicit sizes for one object, over whatever its other components report.
class LayoutElement : public Component, public ILayoutElement, public ILayoutFields {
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
    bool IgnoreLayout() const override { return ignoreLayout; }
    bool TakeFieldChanges() override;

    void ReadFields(FieldReader& reader) override;
    void* Interface(const void* tag) override;

  private:
    struct Fields {
        bool ignoreLayout;
        float minWidth, minHeight, preferredWidth, preferredHeight, flexibleWidth, flexibleHeight;
        int layoutPriority;
        bool operator==(const Fields&) const = default;
    };
    Fields Current() const;
    Fields _seen{};
    bool _seenAny = false;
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
