#pragma once

// A finger on the screen for interface tests, on the virtual clock.
#include <glm/vec2.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Input.h"

namespace game::testkit {

// A finger down and up at `at` (screen pixels), a frame of `step` seconds each.
inline void TapAt(engine::Engine& engine, glm::vec2 at, float step = 0.02f) {
    for (auto type : {engine::PointerEvent::Type::Down, engine::PointerEvent::Type::Up}) {
        engine::PointerEvent e;
        e.type = type;
        e.position = at;
        engine.GetInput().PushPointer(e);
        engine.Frame(step);
    }
}

}  // namespace game::testkit
