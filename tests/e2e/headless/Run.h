#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

// Runs the real program and reads what it wrote.
struct RunResult {
    int status = -1;
    std::string output;  // standard output and error together
};

RunResult RunProgram(const std::vector<std::string>& args);

// A fresh, empty folder of its own under the build's scratch space, removed as the test
// process ends.
std::filesystem::path FreshFolder(const std::string& name);

std::vector<nlohmann::json> ReadTrace(const std::filesystem::path& file);
std::vector<nlohmann::json> Events(const std::vector<nlohmann::json>& trace,
                                   const std::string& name);

// Index of the first event at or after `from` for which `match` holds, or -1.
template <class F>
int IndexOf(const std::vector<nlohmann::json>& trace, int from, F match) {
    for (int i = from < 0 ? 0 : from; i < static_cast<int>(trace.size()); ++i)
        if (match(trace[static_cast<std::size_t>(i)])) return i;
    return -1;
}

// The value stored under `key` in a save file, read with the sqlite3 command (not through
// the game); empty when there is none.
std::string StoredValue(const std::filesystem::path& file, const std::string& key);
