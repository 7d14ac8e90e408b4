/*
 * Measures and places a layout group's children, and sizes the rect of an object that carries a
 * fitter. For each axis, CalculateLayoutInput gathers the children's sizes into _total, and
 * SetLayout later divides the group's real size using that _total, so measuring has to come first.
 * Both steps read a child through ChildSizes, which keeps the measured and placed sizes
 * consistent, and every placement ends in SetChildAlongAxis. A fitter's TargetSize serves its own
 * SetLayout as well as the parent group's ChildSizes.
 */
#include "engine/ui/LayoutGroup.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/FieldReader.h"
#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiFields.h"

namespace engine::ui {

namespace {

// The object's first fitter that is not being destroyed.
ContentSizeFitter* FitterOf(const GameObject& go) {
    for (auto& c : go.Components())
        if (!c->IsDestroying())
            if (auto* f = static_cast<ContentSizeFitter*>(c->Interface(&ContentSizeFitter::Tag)))
                return f;
    return nullptr;
}

}  // namespace

void* LayoutGroup::Interface(const void* tag) {
    // Each base subobject can have its own address, and the caller casts the void* straight back
    // to the interface type, so the cast to that exact base must happen here.
    if (tag == &ILayoutElement::Tag) return static_cast<ILayoutElement*>(this);
    if (tag == &ILayoutController::Tag) return static_cast<ILayoutController*>(this);
    if (tag == &ILayoutFields::Tag) return static_cast<ILayoutFields*>(this);
    return Component::Interface(tag);
}

bool LayoutGroup::TakeFieldChanges() {
    Fields now{padding,
               spacing,
               childAlignment,
               controlChildWidth,
               controlChildHeight,
               childForceExpandWidth,
               childForceExpandHeight};
    // The first call reports a change even if the fields still hold their defaults, because there
    // is nothing to compare with yet. LayoutTree::Gather uses up that first report.
    if (_seenAny && now == _seen) return false;
    _seen = now;
    _seenAny = true;
    return true;
}

std::vector<RectTransform*> LayoutGroup::LayoutChildren() const {
    std::vector<RectTransform*> out;
    for (auto& child : GetGameObject()->Children()) {
        if (!child->ActiveSelf() || child->IsDestroying()) continue;
        RectTransform* rt = RectOf(child.get());
        if (rt && !LayoutUtility::IgnoresLayout(*rt)) out.push_back(rt);
    }
    return out;
}

bool LayoutGroup::ControlSize(Axis axis) const {
    return axis == Axis::Horizontal ? controlChildWidth : controlChildHeight;
}

bool LayoutGroup::ForceExpand(Axis axis) const {
    return axis == Axis::Horizontal ? childForceExpandWidth : childForceExpandHeight;
}

LayoutSizes LayoutGroup::ChildSizes(const RectTransform& child, Axis axis) const {
    LayoutSizes s;
    if (ControlSize(axis)) {
        s = LayoutUtility::Sizes(child, axis);
    } else {
        // Its own size; a fitter on the child decides that size in this same pass.
        float size = child.Size()[Index(axis)];
        // Parents place before their children, so the child's rect may still have its old size
        // here. Asking the fitter gives the size it is about to set; a negative target means the
        // axis is unconstrained and the rect's size stands.
        if (auto* fitter = FitterOf(*child.GetGameObject());
            fitter && fitter->IsActiveAndEnabled()) {
            float target = fitter->TargetSize(axis);
            if (target >= 0.0f) size = target;
        }
        // Equal min and preferred keep an uncontrolled child from being squeezed when space is
        // short.
        s.min = s.preferred = size;
    }
    // Raises a weight of 0 to 1 but leaves a larger one alone, so a child with weight 3 still gets
    // three times the share.
    if (ForceExpand(axis)) s.flexible = std::max(s.flexible, 1.0f);
    return s;
}

void LayoutGroup::CalculateLayoutInput(Axis axis) {
    auto children = LayoutChildren();
    // True when the axis is the one the children are lined up on: vertical in a vertical group,
    // horizontal in a horizontal one.
    bool mainAxis = (axis == Axis::Vertical) == _vertical;
    float pad = axis == Axis::Horizontal ? padding.Horizontal() : padding.Vertical();
    LayoutSizes total;
    for (auto* child : children) {
        LayoutSizes s = ChildSizes(*child, axis);
        if (mainAxis) {
            total.min += s.min;
            total.preferred += s.preferred;
            total.flexible += s.flexible;
        } else {
            // Across the line the children share the same space, so the largest one decides.
            total.min = std::max(total.min, s.min);
            total.preferred = std::max(total.preferred, s.preferred);
            total.flexible = std::max(total.flexible, s.flexible);
        }
    }
    // Spacing lies only between children: three children with spacing 10 add 20. The size check
    // also keeps the unsigned subtraction from wrapping when there are none.
    if (mainAxis && children.size() > 1) {
        float gaps = spacing * static_cast<float>(children.size() - 1);
        total.min += gaps;
        total.preferred += gaps;
    }
    total.min += pad;
    // Preferred never ends up below min, which the interpolation in SetLayout relies on. With pad
    // 10, min 50 and preferred 30, both become 60.
    total.preferred = std::max(total.preferred + pad, total.min);
    _total[Index(axis)] = total;
}

float LayoutGroup::StartOffset(Axis axis, float requiredWithoutPadding) const {
    float pad = axis == Axis::Horizontal ? padding.Horizontal() : padding.Vertical();
    float start = axis == Axis::Horizontal ? padding.left : padding.top;
    RectTransform* self = RectOf(this);
    float available = self ? self->Size()[Index(axis)] : 0.0f;
    // With 200 available, padding of 10 on both sides and 100 required, the surplus is 80, and a
    // fraction of 0.5 starts the content at 10 + 40 = 50. Content that is too large makes the
    // surplus negative, so a non-zero fraction moves the start back past the padding.
    float surplus = available - (requiredWithoutPadding + pad);
    float align = axis == Axis::Horizontal ? HorizontalFraction(childAlignment)
                                           : VerticalFractionFromTop(childAlignment);
    return start + surplus * align;
}

void LayoutGroup::SetChildAlongAxis(RectTransform& child, Axis axis, float pos, float size) const {
    int i = Index(axis);
    // Anchored to our top-left corner along this axis, keeping its size through the change.
    float anchor = i == 0 ? 0.0f : 1.0f;
    glm::vec2 min = child.AnchorMin(), max = child.AnchorMax();
    if (min[i] != anchor || max[i] != anchor) {
        // Read before the anchors change, since the size depends on their span. Once both anchors
        // coincide, the size delta on this axis is the size itself.
        float current = child.Size()[i];
        min[i] = max[i] = anchor;
        child.SetAnchors(min, max);
        glm::vec2 delta = child.SizeDelta();
        delta[i] = current;
        child.SetSizeDelta(delta);
    }
    glm::vec2 delta = child.SizeDelta();
    if (delta[i] != size) {
        delta[i] = size;
        child.SetSizeDelta(delta);
    }
    glm::vec2 anchored = child.AnchoredPosition();
    glm::vec2 pivot = child.Pivot();
    // pos runs from the left or top edge to the child's near edge, while the anchored position
    // refers to the pivot and y points up. For pos 10, size 40 and a centred pivot this gives 30
    // horizontally and -30 vertically.
    anchored[i] = i == 0 ? pos + size * pivot.x : -pos - size * (1.0f - pivot.y);
    child.SetAnchoredPosition(anchored);
}

void LayoutGroup::SetLayout(Axis axis) {
    RectTransform* self = RectOf(this);
    if (!self) return;
    auto children = LayoutChildren();
    int i = Index(axis);
    float size = self->Size()[i];
    bool control = ControlSize(axis);
    float align = axis == Axis::Horizontal ? HorizontalFraction(childAlignment)
                                           : VerticalFractionFromTop(childAlignment);
    bool mainAxis = (axis == Axis::Vertical) == _vertical;
    float pad = axis == Axis::Horizontal ? padding.Horizontal() : padding.Vertical();

    // Across the line, each child is sized and aligned on its own, without _total.
    if (!mainAxis) {
        float inner = size - pad;
        for (auto* child : children) {
            LayoutSizes s = ChildSizes(*child, axis);
            // Not std::clamp: the upper bound may lie under the lower one.
            float upper = s.flexible > 0.0f ? size : s.preferred;
            // With inner 200, min 50 and preferred 120, a rigid child gets 120 and a flexible one
            // 200. With inner 30 the min of 50 wins and the child overflows.
            float required = std::max(s.min, std::min(inner, upper));
            float start = StartOffset(axis, required);
            if (control) {
                SetChildAlongAxis(*child, axis, start, required);
            } else {
                float own = s.preferred;
                // The child keeps its own size and is aligned inside its slot: a 120 child in a
                // 200 slot at fraction 0.5 moves by 40.
                SetChildAlongAxis(*child, axis, start + (required - own) * align, own);
            }
        }
        return;
    }

    const LayoutSizes& total = _total[i];
    float pos = axis == Axis::Horizontal ? padding.left : padding.top;
    float flexMultiplier = 0.0f;
    // The total already includes padding and spacing, so it compares directly with the full size.
    float surplus = size - total.preferred;
    if (surplus > 0.0f) {
        // Without flexible children the surplus shifts the whole line by the alignment. Otherwise
        // the children absorb it: a surplus of 100 over weights 1 and 3 gives a multiplier of 25,
        // so they grow by 25 and 75.
        if (total.flexible <= 0.0f)
            pos = StartOffset(axis, total.preferred - pad);
        else
            flexMultiplier = surplus / total.flexible;
    }
    float minMaxLerp = 0.0f;
    // Between min and preferred all children shrink by the same proportion: min 100, preferred 200
    // and size 150 give 0.5. Below min the factor stays 0, so they keep their minimum and
    // overflow. The test avoids dividing by zero.
    if (total.min != total.preferred)
        minMaxLerp = std::clamp((size - total.min) / (total.preferred - total.min), 0.0f, 1.0f);
    for (auto* child : children) {
        LayoutSizes s = ChildSizes(*child, axis);
        float childSize = s.min + (s.preferred - s.min) * minMaxLerp + s.flexible * flexMultiplier;
        if (control) {
            SetChildAlongAxis(*child, axis, pos, childSize);
        } else {
            float own = s.preferred;
            SetChildAlongAxis(*child, axis, pos + (childSize - own) * align, own);
        }
        // Advances by the slot, not by the child's own size, so an uncontrolled child doesn't pull
        // the next one closer.
        pos += childSize + spacing;
    }
}

void LayoutGroup::ReadFields(FieldReader& reader) {
    reader.Nested("padding", [this](FieldReader& p) {
        p.Read("left", padding.left);
        p.Read("right", padding.right);
        p.Read("top", padding.top);
        p.Read("bottom", padding.bottom);
    });
    reader.Read("spacing", spacing);
    fields::ReadAnchor(reader, "childAlignment", childAlignment);
    reader.Read("controlChildWidth", controlChildWidth);
    reader.Read("controlChildHeight", controlChildHeight);
    reader.Read("childForceExpandWidth", childForceExpandWidth);
    reader.Read("childForceExpandHeight", childForceExpandHeight);
}

float ContentSizeFitter::TargetSize(Axis axis) const {
    RectTransform* rt = RectOf(this);
    // Negative rather than 0, because 0 is a valid target that collapses the rect.
    if (!rt) return -1.0f;
    switch (Fit(axis)) {
        case FitMode::MinSize:
            return LayoutUtility::Sizes(*rt, axis).min;
        case FitMode::PreferredSize:
            return LayoutUtility::Sizes(*rt, axis).preferred;
        case FitMode::Unconstrained:
            break;
    }
    return -1.0f;
}

bool ContentSizeFitter::TakeFieldChanges() {
    if (_seenAny && _seen[0] == horizontalFit && _seen[1] == verticalFit) return false;
    _seen[0] = horizontalFit;
    _seen[1] = verticalFit;
    _seenAny = true;
    return true;
}

void* ContentSizeFitter::Interface(const void* tag) {
    // FitterOf casts the result straight to ContentSizeFitter*, so this must not be converted to a
    // base first.
    if (tag == &ContentSizeFitter::Tag) return this;
    if (tag == &ILayoutController::Tag) return static_cast<ILayoutController*>(this);
    if (tag == &ILayoutFields::Tag) return static_cast<ILayoutFields*>(this);
    return Component::Interface(tag);
}

void ContentSizeFitter::SetLayout(Axis axis) {
    RectTransform* rt = RectOf(this);
    float target = TargetSize(axis);
    // Keeps the anchors, so on a stretched rect the size delta makes up the difference from the
    // parent's share.
    if (rt && target >= 0.0f) rt->SetSizeWithCurrentAnchors(axis, target);
}

void ContentSizeFitter::ReadFields(FieldReader& reader) {
    int h = static_cast<int>(horizontalFit), v = static_cast<int>(verticalFit);
    // The result is cast straight to FitMode, so the names must stay in the order of the enum.
    if (fields::ReadEnum(reader, "horizontalFit", {"Unconstrained", "MinSize", "PreferredSize"}, h))
        horizontalFit = static_cast<FitMode>(h);
    if (fields::ReadEnum(reader, "verticalFit", {"Unconstrained", "MinSize", "PreferredSize"}, v))
        verticalFit = static_cast<FitMode>(v);
}

}  // namespace engine::ui
