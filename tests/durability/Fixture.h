#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Log.h"

// A scratch folder of its own, the log's lines, and the trace written into the folder.
class DurabilityTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // The file names in a folder, sorted.
    static std::set<std::string> Names(const std::filesystem::path& folder);
    static std::string Slurp(const std::filesystem::path& file);
    static void WriteFile(const std::filesystem::path& file, const std::string& bytes);
    // A store in `data` holding "Coin_0" = `coins` and `count` keys `prefix`0.. of `size`
    // bytes each, written in one transaction.
    static void Seed(const std::filesystem::path& data, int coins, int count = 0,
                     const std::string& prefix = "seed", std::size_t size = 500);
    // The trace so far, each line one event.
    std::vector<nlohmann::json> Events(const std::string& name);

    std::filesystem::path dir;
    std::vector<std::pair<engine::LogLevel, std::string>> lines;

  private:
    int _listener = 0;
};
