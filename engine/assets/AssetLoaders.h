#pragma once

#include <string>

namespace engine {

// The contents of a text file (".txt", ".json", ".csv", ".md").
struct TextAsset {
    std::string text;
};

// Registers the loaders this module owns with Resources: Prefab (".prefab.json"),
// SceneFile (".scene.json"), nlohmann::json (".json") and TextAsset. Safe to call again.
void RegisterAssetLoaders();

}  // namespace engine
