#pragma once

#include <cstdint>

namespace engine::ui {

// What the layout pass depends on, as two counters: one moves on with every change that
// can change a laid-out rect (a rect, a text, a layout field, the tree's shape), the other
// only when the tree changed shape (activation, components added, enabled, disabled or
// torn down, re-parenting, sibling order, destruction). The UI system lays out again only
// when they moved on since its last pass, and gathers the tree's layout parts again only
// when the second did.
namespace LayoutDirty {

void Mark();
void MarkShape();
std::uint64_t Generation();
std::uint64_t ShapeGeneration();

}  // namespace LayoutDirty

}  // namespace engine::ui
