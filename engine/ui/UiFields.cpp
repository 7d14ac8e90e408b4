/*
 * Reads enum fields that may be written as a name or as an index. ReadEnum does the matching and
 * error reports on plain ints, and ReadAnchor wraps it for TextAnchor.
 */
#include "engine/ui/UiFields.h"

#include <nlohmann/json.hpp>
#include <string>

#include "engine/assets/FieldReader.h"

namespace engine::ui::fields {

// The output is written only on success, so a caller's default survives a bad field.
bool ReadEnum(FieldReader& reader, std::string_view field,
              std::initializer_list<std::string_view> names, int& value) {
    const nlohmann::json* raw = reader.Raw(field);
    // An absent or null field is no error; it just returns false.
    if (!raw || raw->is_null()) return false;
    std::string known;
    for (auto n : names) known += (known.empty() ? "" : ", ") + std::string(n);
    if (raw->is_string()) {
        auto text = raw->get<std::string>();
        int i = 0;
        for (auto n : names) {
            if (n == text) {
                value = i;
                return true;
            }
            ++i;
        }
        reader.Error(field, "'" + text + "' is none of " + known);
        return false;
    }
    if (raw->is_number_integer()) {
        auto i = raw->get<long long>();
        // Nine names accept 0 to 8. Other integers, like fractions and other types, end in the
        // error below.
        if (i >= 0 && i < static_cast<long long>(names.size())) {
            value = static_cast<int>(i);
            return true;
        }
    }
    reader.Error(field, "expected one of " + known + " (or its index)");
    return false;
}

// The names must stay in the enum's order, because the matched position is cast straight to
// TextAnchor.
bool ReadAnchor(FieldReader& reader, std::string_view field, TextAnchor& value) {
    int v = static_cast<int>(value);
    bool ok = ReadEnum(reader, field,
                       {"UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter",
                        "MiddleRight", "LowerLeft", "LowerCenter", "LowerRight"},
                       v);
    if (ok) value = static_cast<TextAnchor>(v);
    return ok;
}

}  // namespace engine::ui::fields
