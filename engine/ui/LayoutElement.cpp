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
template <class Get>
float Pick(const GameObject& go, Get get, float fallback) {
    float best = fallback;
    int bestPriority = -1;
    bool any = false;
    for (auto& c : go.Components()) {
        auto* e = dynamic_cast<const ILayoutElement*>(c.get());
        if (!e || !c->IsActiveAndEnabled() || c->IsDestroying()) continue;
        float v = get(*e);
        if (v < 0.0f) continue;
        int p = e->LayoutPriority();
        if (!any || p > bestPriority) {
            best = v;
            bestPriority = p;
            any = true;
        } else if (p == bestPriority) {
            best = std::max(best, v);
        }
    }
    return best;
}

}  // namespace

LayoutSizes Sizes(const RectTransform& rect, Axis axis) {
    const GameObject& go = *rect.GetGameObject();
    LayoutSizes s;
    s.min = Pick(
        go, [axis](const ILayoutElement& e) { return e.MinSize(axis); }, 0.0f);
    s.preferred = Pick(
        go, [axis](const ILayoutElement& e) { return e.PreferredSize(axis); }, 0.0f);
    s.flexible = Pick(
        go, [axis](const ILayoutElement& e) { return e.FlexibleSize(axis); }, 0.0f);
    s.preferred = std::max(s.preferred, s.min);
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
