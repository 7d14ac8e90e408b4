/*
 * Keeps axis values in a list searched by name, where an axis that was never set reads as 0, and
 * releases all input in one step.
 */
#include "engine/core/Input.h"

namespace engine {

void Input::SetAxis(const std::string& axis, float value) {
    for (auto& [name, v] : _axes) {
        if (name == axis) {
            v = value;
            return;
        }
    }
    _axes.emplace_back(axis, value);
}

float Input::Axis(const std::string& axis) const {
    for (const auto& [name, v] : _axes)
        if (name == axis) return v;
    return 0.0f;
}

void Input::ReleaseAll() {
    // Added to the set, so keys released earlier this frame still read as released.
    for (const auto& key : _held) _released.insert(key);
    _held.clear();
    for (auto& [name, v] : _axes) v = 0.0f;
    _pointerLock = false;
    PointerEvent cancel;
    cancel.type = PointerEvent::Type::Cancel;
    cancel.pointerId = PointerEvent::AllPointers;
    cancel.position = _mouse;
    _pointerEvents.push_back(cancel);
}

}  // namespace engine
