#pragma once

// Field forms shared by the UI components' ReadFields (internal to engine/ui).

#include <string_view>

#include "engine/ui/UiTypes.h"

namespace engine {
class FieldReader;
}

namespace engine::ui::fields {

// "UpperLeft" ... "LowerRight", or 0..8 in that order.
bool ReadAnchor(FieldReader& reader, std::string_view field, TextAnchor& value);
// An enum by name from a list, or by its index in the list.
bool ReadEnum(FieldReader& reader, std::string_view field,
              std::initializer_list<std::string_view> names, int& value);

}  // namespace engine::ui::fields
