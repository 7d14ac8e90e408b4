/*
 * Supplies explicit layout sizes for one object and combines the answers of all its layout
 * elements into one set of sizes. Sizes walks the components, finds elements through their
 * interface tag and offers each answer to a separate Pick for min, preferred and flexible. The
 * three results can therefore come from different components.
 */
#include "engine/ui/LayoutElement.h"

#include <algorithm>

#include "engine/assets/FieldReader.h"
#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

float LayoutElement::MinSize(Axis axis) const {
    return axis == Axis::Horizontal ? minWidth : minHeight;
}
float LayoutElement::PreferredSize(Axis axis) const {
    return axis == Axis::Horizontal ? preferredWidth : preferredHeight;
}
float LayoutElement::FlexibleSize(Axis axis) const {
    return axis == Axis::Horizontal ? flexibleWidth : flexibleHeight;
}

LayoutElement::Fields LayoutElement::Current() const {
    // The values are listed in the declaration order of Fields; swapping two floats would still
    // compile.
    return {ignoreLayout,    minWidth,      minHeight,      preferredWidth,
            preferredHeight, flexibleWidth, flexibleHeight, layoutPriority};
}

bool LayoutElement::TakeFieldChanges() {
    Fields now = Current();
    if (_seenAny && now == _seen) return false;
    _seen = now;
    _seenAny = true;
    return true;
}

void* LayoutElement::Interface(const void* tag) {
    // The cast must come before the conversion to void*: InterfaceOf casts the result straight
    // back to the interface, whose base part can lie at another address than the component.
    if (tag == &ILayoutElement::Tag) return static_cast<ILayoutElement*>(this);
    if (tag == &ILayoutFields::Tag) return static_cast<ILayoutFields*>(this);
    return Component::Interface(tag);
}

void LayoutElement::ReadFields(FieldReader& reader) {
    reader.Read("ignoreLayout", ignoreLayout);
    reader.Read("minWidth", minWidth);
    reader.Read("minHeight", minHeight);
    reader.Read("preferredWidth", preferredWidth);
    reader.Read("preferredHeight", preferredHeight);
    reader.Read("flexibleWidth", flexibleWidth);
    reader.Read("flexibleHeight", flexibleHeight);
    reader.Read("layoutPriority", layoutPriority);
}

namespace LayoutUtility {

namespace {

// Highest priority with an opinion wins; among equals the largest value.
struct Pick {
    float value;
    int priority = 0;
    bool any = false;
    // Offers of 50 at priority 0, then 30 and 40 at priority 1, end at 40: the higher priority
    // replaces the larger value, then the tie takes the maximum. A negative offer leaves
    // everything as it was, so a lower priority can still win.
    void Offer(float v, int p) {
        if (v < 0.0f) return;
        if (!any || p > priority) {
            value = v;
            priority = p;
            any = true;
        } else if (p == priority) {
            value = std::max(value, v);
        }
    }
};

}  // namespace

LayoutSizes Sizes(const RectTransform& rect, Axis axis) {
    Pick min{0.0f}, preferred{0.0f}, flexible{0.0f};
    const GameObject* go = rect.GetGameObject();
    // Only active and enabled elements answer; the object's activity is the same for all.
    const bool active = go->ActiveInHierarchy();
    for (auto& c : go->Components()) {
        // An inactive object reports zero for all three sizes.
        if (!active) break;
        auto* e = InterfaceOf<ILayoutElement>(c.get());
        if (!e || !c->Enabled() || c->IsDestroying()) continue;
        int p = e->LayoutPriority();
        min.Offer(e->MinSize(axis), p);
        preferred.Offer(e->PreferredSize(axis), p);
        flexible.Offer(e->FlexibleSize(axis), p);
    }
    LayoutSizes s;
    s.min = min.value;
    // A min of 80 with a preferred size of 50 gives a preferred size of 80, so callers can rely on
    // preferred never being below min.
    s.preferred = std::max(preferred.value, s.min);
    s.flexible = flexible.value;
    return s;
}

float PreferredWidth(const RectTransform& rect) {
    return Sizes(rect, Axis::Horizontal).preferred;
}
float PreferredHeight(const RectTransform& rect) {
    return Sizes(rect, Axis::Vertical).preferred;
}

// One enabled element asking to be left out is enough; priorities play no part here. The object's
// own activity isn't checked, so callers that care must test it themselves.
bool IgnoresLayout(const RectTransform& rect) {
    for (auto& c : rect.GetGameObject()->Components()) {
        if (c->IsDestroying() || !c->Enabled()) continue;
        if (auto* e = InterfaceOf<ILayoutElement>(c.get()); e && e->IgnoreLayout()) return true;
    }
    return false;
}

}  // namespace LayoutUtility

}  // namespace engine::ui
