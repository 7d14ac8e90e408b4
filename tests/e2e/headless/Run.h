#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

// Runs the real program and reads what it wrote.
struct RunResult {
    int status = -1;
    std::string output;  // standard output and error together
};

RunResult RunProgram(const std::vector<std::string>& args);

// A fresh, empty folder under the test's temporary space.
std::filesystem::path FreshFolder(const std::string& name);

std::vector<nlohmann::json> ReadTrace(const std::filesystem::path& file);
std::vector<nlohmann::json> Events(const std::vector<nlohmann::json>& trace, const std::string& name);
