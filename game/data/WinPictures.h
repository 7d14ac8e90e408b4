#pragma once

#include <filesystem>
#include <memory>

namespace engine {
class Texture;
}

namespace game {

// The before-and-after pictures of the last win, handed from the mission scene to the win
// panel: the object as the player first saw it and the same view once it was clean.
struct WinPictures {
    int mission = -1;  // -1: no pictures (a run without a renderer, or no win yet)
    std::shared_ptr<engine::Texture> before;
    std::shared_ptr<engine::Texture> after;
    std::filesystem::path beforeFile;  // where they were kept, empty if they were not
    std::filesystem::path afterFile;

    static WinPictures& Last();
};

}  // namespace game
