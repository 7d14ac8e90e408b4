#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

namespace engine {

// The trace: one JSON object per line, {"t": <game seconds>, "event": "<name>", ...}.
// Event names are stable; see the README for the list.
namespace Trace {
bool Open(const std::filesystem::path& path);
// False when a line could not be written since Open (the error was logged once then).
bool Close();
bool IsOpen();
// A write failed: the trace stopped there.
bool Failed();
// `fields` must be a JSON object (or null); its members follow "t" and "event".
void Emit(const std::string& event, const nlohmann::json& fields = nlohmann::json::object());
}  // namespace Trace

}  // namespace engine
