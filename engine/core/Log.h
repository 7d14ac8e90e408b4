#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace engine {

enum class LogLevel { Info, Warning, Error };

// Diagnostic log: standard error, an optional file, and the trace.
//
// A warning or error that repeats word for word is written once; the repeats are counted and
// summed up in one line ("... (repeated 2134 more times)") by FlushRepeats, which runs when
// the file closes and when the line falls out of the recent set.
namespace Log {
void Info(std::string_view text);
void Warning(std::string_view text);
void Error(std::string_view text);
void Write(LogLevel level, std::string_view text);

// How the log file is kept. Each line in the file starts with its UTC time
// ("2026-12-24T14:39:03.120Z"); each run starts with a marker line. A file that has grown
// past maxBytes (at the start of a run, or during one) is moved to "<name>.1", the older
// ones to ".2" and so on; past `keep` old files the oldest is deleted, so the log never
// takes more than about (keep + 1) * maxBytes.
struct FileOptions {
    std::uintmax_t maxBytes = 1024 * 1024;
    int keep = 3;
    // The words of the run's marker line ("----- <marker> -----").
    std::string runMarker = "run started";
};

// Appends every line to this file as well (the data folder's log). If it cannot, says so in
// one warning line and goes on with standard error alone; returns false then.
bool OpenFile(const std::filesystem::path& path, const FileOptions& options = {});
// "2026-12-24T14:39:03.120Z": the UTC time of `when`, as the file's lines start.
std::string Timestamp(std::chrono::system_clock::time_point when);
void CloseFile();
// Writes the count line of every repeated warning and error, and forgets them.
void FlushRepeats();
// Silences standard error (tests); the file, the trace and listeners still get lines.
void SetQuiet(bool quiet);
// Every line also goes to this listener (tests capture lines with it); returns an id.
int AddListener(std::function<void(LogLevel, std::string_view)> listener);
void RemoveListener(int id);

// Outside text (host messages, file contents) as a log line may show it: valid UTF-8 stays
// readable, control characters (C0, DEL, C1) and bytes that are not UTF-8 become \xNN, and
// the text is cut at a character boundary after at most `maxBytes` bytes, marked "...".
std::string Printable(std::string_view text, std::size_t maxBytes = 64);
}  // namespace Log

}  // namespace engine
