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

}  // namespace engine
