#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/assets/MeshFile.h"
#include "tools/assetgen/Content.h"
#include "tools/assetgen/Generate.h"
#include "tools/assetgen/Image.h"

// Generates the content once per test program into a temporary folder and reads it back
// from disk, so the tests check the files the game will load.
class GeneratedContent : public testing::Test {
  public:
    static std::filesystem::path Root() {
        static const std::filesystem::path root = [] {
            const auto dir = std::filesystem::temp_directory_path() /
                             ("jw_assetgen_test_" + std::to_string(::getpid()));
            std::filesystem::remove_all(dir);
            std::string error;
            if (!assetgen::GenerateAll(dir, assetgen::DefaultSeed, &error)) {
                ADD_FAILURE() << "generation failed: " << error;
            }
            return dir;
        }();
        return root;
    }

    static engine::MeshData Mesh(const std::string& path) {
        std::string error;
        auto mesh = engine::ReadMeshFile(Root() / (path + ".mesh"), &error);
        EXPECT_TRUE(mesh) << error;
        return mesh.value_or(engine::MeshData{});
    }

    static assetgen::Image Png(const std::string& path) {
        std::string error;
        auto image = assetgen::ReadPng(Root() / (path + ".png"), &error);
        EXPECT_TRUE(image) << error;
        return image.value_or(assetgen::Image{});
    }

    static nlohmann::json Layout() {
        std::ifstream in(Root() / "Data/StreetLayout.json");
        return nlohmann::json::parse(in, nullptr, false);
    }

    static std::string Name(int mission) {
        return assetgen::MissionSites()[static_cast<std::size_t>(mission)].templateName;
    }
};
