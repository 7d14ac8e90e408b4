#pragma once

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace game::test {

// The events named `event` of a trace file, in order. The trace flushes every line, so the
// file can be read while it is still open.
inline std::vector<nlohmann::json> TraceEvents(const std::filesystem::path& file,
                                               const std::string& event) {
    std::vector<nlohmann::json> out;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        auto j = nlohmann::json::parse(line, nullptr, false);
        if (!j.is_discarded() && j.value("event", "") == event) out.push_back(j);
    }
    return out;
}

}  // namespace game::test
