#pragma once

#include <filesystem>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Camera;
class Texture;
}  // namespace engine

namespace game {

// Before and after: a picture of the mission object from the player's view as the mission
// starts, and one from that same view at the win, both drawn off-screen without the
// interface, the gun in hand or the spray. The win keeps the pair for the win panel and
// writes them to the data folder as PNG (the last win of each mission). Nothing is taken
// where nothing is drawn (headless runs).
class MissionPictures : public engine::Component {
  public:
    static constexpr int Width = 640;

    // "Pictures" under the folder the save lives in; empty when the save is in memory.
    static std::filesystem::path Folder();
    // The files of mission n's pictures in `folder`.
    static std::filesystem::path BeforeFile(const std::filesystem::path& folder, int mission);
    static std::filesystem::path AfterFile(const std::filesystem::path& folder, int mission);

    const std::shared_ptr<engine::Texture>& Before() const { return _before; }
    const std::shared_ptr<engine::Texture>& After() const { return _after; }

    // One frame: the first picture on the frame after the set-up's, the second at the win.
    void Tick();

  protected:
    void Update(float) override { Tick(); }

  private:
    std::shared_ptr<engine::Texture> Take(engine::Camera& eye);
    void Keep(int mission);

    bool _settled = false;  // one frame drawn since the set-up: the start view stands
    bool _tookBefore = false;
    bool _tookAfter = false;
    glm::vec3 _position{0.0f};
    glm::quat _rotation{1.0f, 0.0f, 0.0f, 0.0f};
    std::shared_ptr<engine::Texture> _before;
    std::shared_ptr<engine::Texture> _after;
};

}  // namespace game
