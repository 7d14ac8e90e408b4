#pragma once

// A test's own scratch assets folder: files written by relative path, folders made as needed.
#include <filesystem>
#include <fstream>
#include <string>

namespace game::testkit {

inline void WriteFile(const std::filesystem::path& root, const std::string& relative,
                      const std::string& text) {
    auto file = root / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

}  // namespace game::testkit
