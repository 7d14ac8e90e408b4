/*
 * Lays children out in fixed-size cells, one axis per call. Placed picks the children, GridSize
 * turns their count into columns and rows, and BlockSize turns those into a size that both
 * PreferredSize and SetLayout build on. Nothing is cached between these steps, so each call sees
 * the current fields and children. SetLayout also reads the group's own rect, so the group needs
 * its size on an axis before that axis is laid out.
 */
#include "engine/ui/GridLayoutGroup.h"

#include <algorithm>
#include <glm/vec2.hpp>

#include "engine/assets/FieldReader.h"
#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiFields.h"

namespace engine::ui {

namespace {

// A skipped child leaves no empty cell, because cells are numbered by position in this list.
std::vector<RectTransform*> Placed(const GameObject& go) {
    std::vector<RectTransform*> out;
    for (auto& child : go.Children()) {
        if (!child->ActiveSelf() || child->IsDestroying()) continue;
        RectTransform* rt = RectOf(child.get());
        if (rt && !LayoutUtility::IgnoresLayout(*rt)) out.push_back(rt);
    }
    return out;
}

}  // namespace

glm::ivec2 GridLayoutGroup::GridSize() const {
    int count = static_cast<int>(Placed(*GetGameObject()).size());
    int cols = std::max(columns, 1);
    if (count == 0) return {0, 0};
    // Rows round up: 7 children in 3 columns give {3, 3}, while 2 children give {2, 1}.
    return {std::min(count, cols), (count + cols - 1) / cols};
}

glm::vec2 GridLayoutGroup::BlockSize() const {
    glm::ivec2 grid = GridSize();
    glm::vec2 size(0.0f);
    for (int i = 0; i < 2; ++i)
        if (grid[i] > 0)
            size[i] = static_cast<float>(grid[i]) * cellSize[i] +
                      static_cast<float>(grid[i] - 1) * spacing[i];
    return size;
}

float GridLayoutGroup::PreferredSize(Axis axis) const {
    glm::vec2 block = BlockSize();
    return axis == Axis::Horizontal ? block.x + padding.Horizontal() : block.y + padding.Vertical();
}

void GridLayoutGroup::SetLayout(Axis axis) {
    RectTransform* self = RectOf(this);
    if (!self) return;
    int i = axis == Axis::Horizontal ? 0 : 1;
    glm::vec2 block = BlockSize();
    float available = self->Size()[i] - (i == 0 ? padding.Horizontal() : padding.Vertical());
    float align =
        i == 0 ? HorizontalFraction(childAlignment) : VerticalFractionFromTop(childAlignment);
    // When the block is larger than the room, the difference is negative and a fraction above 0
    // moves the start back before the leading padding.
    float start = (i == 0 ? padding.left : padding.top) + (available - block[i]) * align;
    int cols = std::max(columns, 1);
    int k = 0;
    for (RectTransform* child : Placed(*GetGameObject())) {
        int cell = i == 0 ? k % cols : k / cols;
        ++k;
        float pos = start + static_cast<float>(cell) * (cellSize[i] + spacing[i]);
        // Anchored to our top-left corner along this axis.
        float anchor = i == 0 ? 0.0f : 1.0f;
        glm::vec2 min = child->AnchorMin(), max = child->AnchorMax();
        min[i] = max[i] = anchor;
        child->SetAnchors(min, max);
        glm::vec2 delta = child->SizeDelta();
        delta[i] = cellSize[i];
        child->SetSizeDelta(delta);
        glm::vec2 anchored = child->AnchoredPosition();
        glm::vec2 pivot = child->Pivot();
        // The pivot is what gets positioned, and y counts upwards from the top anchor, hence the
        // minus signs. With start 10, cells of 100, spacing 5, 3 columns and a centred pivot, k =
        // 4 lands in column 1, row 1: pos is 115 on both axes, giving (165, -165).
        anchored[i] = i == 0 ? pos + cellSize.x * pivot.x : -pos - cellSize.y * (1.0f - pivot.y);
        child->SetAnchoredPosition(anchored);
    }
}

void* GridLayoutGroup::Interface(const void* tag) {
    if (tag == &ILayoutElement::Tag) return static_cast<ILayoutElement*>(this);
    if (tag == &ILayoutController::Tag) return static_cast<ILayoutController*>(this);
    if (tag == &ILayoutFields::Tag) return static_cast<ILayoutFields*>(this);
    return Component::Interface(tag);
}

// Asking consumes the change: a second call with the same fields returns false.
bool GridLayoutGroup::TakeFieldChanges() {
    Fields now{padding, cellSize, spacing, columns, childAlignment};
    if (_seenAny && now == _seen) return false;
    _seen = now;
    _seenAny = true;
    return true;
}

void GridLayoutGroup::ReadFields(FieldReader& reader) {
    reader.Nested("padding", [this](FieldReader& p) {
        p.Read("left", padding.left);
        p.Read("right", padding.right);
        p.Read("top", padding.top);
        p.Read("bottom", padding.bottom);
    });
    reader.Read("cellSize", cellSize);
    reader.Read("spacing", spacing);
    if (reader.Read("columns", columns) && columns < 1) {
        reader.Error("columns", "must be 1 or more");
        columns = 1;
    }
    fields::ReadAnchor(reader, "childAlignment", childAlignment);
}

}  // namespace engine::ui
