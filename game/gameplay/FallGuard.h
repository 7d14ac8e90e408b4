#pragma once

#include <glm/vec3.hpp>

#include "engine/core/Component.h"

namespace game {

// The street is walled in, but should anything still drop the player through the world
// (a gap between colliders, a bad step), falling below the floor puts the player back
// where the mission started instead of falling for ever.
class FallGuard : public engine::Component {
  public:
    // World height below which the player counts as fallen out of the world.
    float floorY = -5.0f;

    glm::vec3 StartPosition() const { return _start; }
    // After the mission controller has placed the player.
    int ExecutionOrder() const override { return 100; }

    // "floorY".
    void ReadFields(engine::FieldReader& reader) override;

  protected:
    void Start() override;
    void FixedUpdate(float dt) override;

  private:
    glm::vec3 _start{0.0f};
};

}  // namespace game
