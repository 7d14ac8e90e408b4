/*
 * Gives each service test a fresh engine, a scratch folder as the resource root, and newly reset
 * registries and service singletons. SetUp empties the shared registries before it registers
 * loaders and component types, and TearDown takes the fixture's hooks out again. Tests place
 * assets with Write or WritePrefab and check what was logged through logLines.
 */
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/assets/AssetLoaders.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/Resources.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "game/services/AssetsManager.h"
#include "game/services/AudioManager.h"
#include "game/services/ObjectPool.h"
#include "game/services/ServicesComponents.h"
#include "tests/common/ScratchDir.h"
#include "tests/game/common/ScratchFiles.h"

namespace game::test {

// A resource kind of our own, read from ".txt" files.
struct Note {
    std::string text;
};

// A fresh engine, a temporary assets folder and fresh services for every test.
class ServicesTest : public ::testing::Test {
  protected:
    engine::Engine engine;
    std::filesystem::path root;
    std::vector<std::string> logLines;
    int logId = 0;

    void SetUp() override {
        root = ::testkit::MakeScratchDir("jw-services");
        engine::Resources::Reset();
        engine::Resources::SetRoot(root);
        engine::RegisterAssetLoaders();
        // Takes only the first line, without its newline; an empty or unreadable file gives a Note
        // with empty text, not a null pointer.
        engine::Resources::RegisterLoader<Note>({".txt"}, [](const std::filesystem::path& file) {
            std::ifstream in(file);
            auto note = std::make_shared<Note>();
            std::getline(in, note->text);
            return note;
        });
        engine::ComponentRegistry::Reset();
        RegisterServicesComponents();
        AssetsManager::ResetInstanceForTests();
        AudioManager::ResetInstanceForTests();
        ObjectPool::ResetInstanceForTests();
        engine::Log::SetQuiet(true);
        logId = engine::Log::AddListener(
            [this](engine::LogLevel, std::string_view t) { logLines.emplace_back(t); });
    }
    void TearDown() override {
        // The listener captures this, so it must be removed before the fixture is destroyed.
        engine::Log::RemoveListener(logId);
        engine::Log::SetQuiet(false);
        engine::Resources::Reset();
        ::testkit::RemoveScratchDir(root);
    }

    void Write(const std::string& relative, const std::string& text) {
        testkit::WriteFile(root, relative, text);
    }
    // The path has no extension: "Prefab/Gun" is written as "Prefab/Gun.prefab.json".
    void WritePrefab(const std::string& path, const std::string& json) {
        Write(path + ".prefab.json", json);
    }
};

}  // namespace game::test
