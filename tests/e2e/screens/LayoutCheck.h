#pragma once

#include <string>
#include <vector>

#include "engine/ui/UiTypes.h"

// What a player sees of the interface on one screen, and what is wrong with it.
namespace layoutcheck {

struct Control {
    std::string path;
    engine::ui::Rect rect;  // screen pixels, clipped by scroll views
};

struct Findings {
    std::vector<Control> visible;      // drawn graphics and labels, full-screen covers left out
    std::vector<Control> interactive;  // what a pointer can reach
    std::vector<std::string> problems;
};

// Every enabled root canvas: visible rects must lie inside the screen, controls and labels
// inside `safe` (one pixel of slack), labels must fit their rects, and no two controls a
// pointer can reach may overlap.
Findings Check(engine::ui::Rect screen, engine::ui::Rect safe);

std::string Describe(const Findings& f);

}  // namespace layoutcheck
