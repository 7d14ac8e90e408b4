#pragma once

#include <glm/vec2.hpp>

#include "engine/core/Component.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/UiTypes.h"

namespace engine::ui {

// Places its active children in cells of one size, left to right and then top to bottom,
// `columns` to a row. The block of cells sits inside the padding by childAlignment. Each
// child is anchored to the group's top-left corner and takes the cell's size. Reports
// the block's size (plus padding) as its preferred size, so a fitter can size the group.
class GridLayoutGroup : public Component,
                        public ILayoutElement,
                        public ILayoutController,
                        public ILayoutFields {
  public:
    Padding padding;
    glm::vec2 cellSize{100.0f};
    glm::vec2 spacing{0.0f};
    int columns = 1;
    TextAnchor childAlignment = TextAnchor::UpperLeft;

    float PreferredSize(Axis axis) const override;
    float MinSize(Axis axis) const override { return PreferredSize(axis); }
    void SetLayout(Axis axis) override;

    // Rows and columns the active children fill.
    glm::ivec2 GridSize() const;

    void ReadFields(FieldReader& reader) override;
    void* Interface(const void* tag) override;
    bool TakeFieldChanges() override;

  private:
    glm::vec2 BlockSize() const;

    struct Fields {
        Padding padding;
        glm::vec2 cellSize, spacing;
        int columns;
        TextAnchor childAlignment;
        bool operator==(const Fields&) const = default;
    };
    Fields _seen{};
    bool _seenAny = false;
};

}  // namespace engine::ui
