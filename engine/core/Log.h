#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace engine {

enum class LogLevel { Info, Warning, Error };

// Diagnostic log: standard error, an optional file, and the trace.
namespace Log {
void Info(std::string_view text);
void Warning(std::string_view text);
void Error(std::string_view text);
void Write(LogLevel level, std::string_view text);

// Appends every line to this file as well (the data folder's log); false if it cannot.
bool OpenFile(const std::filesystem::path& path);
void CloseFile();
// Silences standard error (tests); the file, the trace and listeners still get lines.
void SetQuiet(bool quiet);
// Every line also goes to this listener (tests capture lines with it); returns an id.
int AddListener(std::function<void(LogLevel, std::string_view)> listener);
void RemoveListener(int id);
}  // namespace Log

}  // namespace engine
