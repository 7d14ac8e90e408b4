#pragma once

// The game's own "Start" scene for tests: the real scene file with an optional edit
// (extra panels, say), built and started.
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "engine/assets/SceneFile.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "game/shell/GameManager.h"

namespace game::testkit {

inline nlohmann::json StartSceneJson() {
    std::ifstream in(std::filesystem::path(JW_SOURCE_DIR) / "assets/Scenes/Start.scene.json");
    std::stringstream text;
    text << in.rdbuf();
    return nlohmann::json::parse(text.str(), nullptr, true, /*ignore_comments=*/true);
}

// The root node of the scene (the game manager's object).
inline nlohmann::json& StartRoot(nlohmann::json& scene) {
    return scene["roots"][0];
}

// Builds the scene's objects into the current scene (which stays, with whatever a test
// made before) and runs the frame in which its game manager starts. Returns the game
// manager that claimed Instance.
inline GameManager* LoadStartScene(engine::Engine& engine,
                                   const std::function<void(nlohmann::json&)>& edit = {}) {
    auto scene = StartSceneJson();
    if (edit) edit(scene);
    auto file = engine::SceneFile::FromJson(scene, "Scenes/Start.scene.json");
    if (!file) return nullptr;
    file->Build(engine.Scenes().TargetScene());
    engine.Frame(0.02f);
    return GameManager::Instance.Get();
}

// An object below the game manager's root by path ("BgAudio", "Canvas/TipPanel").
inline engine::GameObject* StartObject(const std::string& path) {
    auto* root = GameManager::Instance ? GameManager::Instance->GetGameObject() : nullptr;
    return root ? root->FindChild(path) : nullptr;
}

}  // namespace game::testkit
