#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/assets/MeshFile.h"
#include "tests/common/ScratchDir.h"
#include "tools/assetgen/Content.h"
#include "tools/assetgen/Generate.h"
#include "tools/assetgen/Image.h"

// Generates the content once per test process into a scratch folder (removed as the process
// ends) and reads it back from disk, so the tests check the files the game will load.
class GeneratedContent : public testing::Test {
  public:
    static std::filesystem::path Root() {
        static const ::testkit::ScratchDir root("jw-assetgen");
        static const bool generated = [] {
            std::string error;
            if (!assetgen::GenerateAll(root, assetgen::DefaultSeed, &error)) {
                ADD_FAILURE() << "generation failed: " << error;
                return false;
            }
            return true;
        }();
        (void)generated;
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
