#include "engine/ui/LayoutDirty.h"

namespace engine::ui::LayoutDirty {

namespace {
// Shared by every engine alive: a change in one only costs the others a pass.
std::uint64_t s_generation = 1;
std::uint64_t s_shape = 1;
}  // namespace

void Mark() {
    ++s_generation;
}

void MarkShape() {
    ++s_shape;
    ++s_generation;
}

std::uint64_t Generation() {
    return s_generation;
}

std::uint64_t ShapeGeneration() {
    return s_shape;
}

}  // namespace engine::ui::LayoutDirty
