#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>

namespace engine {

// The trace: one JSON object per line, {"t": <game seconds>, "event": "<name>", ...}.
// Event names are stable; see the README for the list.
namespace Trace {
bool Open(const std::filesystem::path& path);
void Close();
bool IsOpen();
// `fields` must be a JSON object (or null); its members follow "t" and "event".
void Emit(const std::string& event, const nlohmann::json& fields = nlohmann::json::object());
}  // namespace Trace

}  // namespace engine
