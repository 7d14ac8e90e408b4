#pragma once

#include <array>
#include <glm/vec2.hpp>
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Camera;
struct Sprite;
}  // namespace engine

namespace game {

class CleanManager;

// An arrow at the screen's edge toward the largest dirt the player cannot see (out of the
// picture or on a side turned away), while the hint pulses and a few seconds after. It
// hides when that dirt comes into view, and changes nothing of what the hint does. On the
// arrow's own object under the mission canvas; its child "Image" shows one of eight
// pictures of the arrow, a turn of 45 degrees apart ("Sprites/UI/DirtArrow/Arrow_k").
class DirtArrow : public engine::Component {
  public:
    static constexpr float LingerSeconds = 3.0f;
    // Canvas units (at the reference height) from the screen's edge to the arrow's centre.
    static constexpr float EdgeInset = 110.0f;
    static constexpr const char* SpritePrefix = "Sprites/UI/DirtArrow/Arrow_";

    bool Shown() const { return _shown; }
    // The arrow's direction on the screen (x right, y up) while shown.
    glm::vec2 Direction() const { return _direction; }
    // The piece it points at, or -1.
    int Piece() const { return _piece; }

    // One frame: follows the hint and places the arrow (what Update runs).
    void Tick(float dt);

  protected:
    void Awake() override;
    void Update(float dt) override { Tick(dt); }

  private:
    void Hide();
    void Place(glm::vec2 direction);

    std::array<std::shared_ptr<engine::Sprite>, 8> _sprites;
    bool _spritesLoaded = false;
    float _linger = 0.0f;
    bool _shown = false;
    glm::vec2 _direction{0.0f};
    int _piece = -1;
};

}  // namespace game
