#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

#include "engine/render/Material.h"

namespace engine {

class FieldReader;

// Adds the parameters of a material object ({"shader", "floats", "vectors", "colors",
// "textures"}) to `material`. False, with a log line naming `where`, when malformed; the
// material may then hold the parameters read before the fault.
bool ApplyMaterialJson(Material& material, const nlohmann::json& j, const std::string& where);

// A component's material field: "Materials/Dirt", {"asset": "Materials/Dirt", ...overrides}
// or an inline material object. Leaves `material` as it was when the field is absent or
// unusable (logged).
bool ReadMaterialField(FieldReader& reader, std::string_view field, Material& material);

}  // namespace engine
