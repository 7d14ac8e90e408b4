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
    for (auto& c : rect.GetGameObject()->Components()) {
        auto* e = dynamic_cast<const ILayoutElement*>(c.get());
        if (!e || !c->IsActiveAndEnabled() || c->IsDestroying()) continue;
        int p = e->LayoutPriority();
        min.Offer(e->MinSize(axis), p);
        preferred.Offer(e->PreferredSize(axis), p);
        flexible.Offer(e->FlexibleSize(axis), p);
    }
    LayoutSizes s;
    s.min = min.value;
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

bool IgnoresLayout(const RectTransform& rect) {
    for (auto* e : rect.GetGameObject()->GetComponents<LayoutElement>())
        if (e->Enabled() && e->ignoreLayout) return true;
    return false;
}

}  // namespace LayoutUtility

}  // namespace engine::ui
