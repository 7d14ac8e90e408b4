#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <optional>
#include <vector>

#include "engine/core/Object.h"

namespace engine {
class Engine;
class GameObject;
class SyntheticInput;
class Texture;
}  // namespace engine

namespace game {
class PlayerController;
}

namespace app::autoplay {

// Washes the mission object as a player would: it looks at the dirt mask and the mesh's
// texture atlas to find where dirt remains, but moves, turns and sprays only with fingers
// on the mission's own controls (the stick, the look area, the spray button).
//
//   state       what it does                                      leaves when
//   aiming      spray held, turns toward the nearest visible     no dirty spot within reach
//               dirty spot within reach                          is in sight -> walking
//   walking     stick pushed toward a spot in front of dirt,     in sight -> aiming; stuck
//               still aiming (and spraying) at that dirt          -> that dirt is put aside
class Washer {
  public:
    Washer(engine::Engine& engine, engine::SyntheticInput& input);
    ~Washer();
    Washer(const Washer&) = delete;
    Washer& operator=(const Washer&) = delete;

    // Input for the coming frame of `dt` seconds. Does nothing (and lifts its fingers) unless
    // a mission is being played and not yet won.
    void Step(float dt);
    // Lifts every finger the washer holds.
    void Release();

  private:
    struct Spot {
        glm::vec3 position;
        glm::vec3 normal;
        glm::ivec2 texel;
        double asideUntil = -1.0;  // put aside (unreachable, or it does not wash) until then
    };

    void Prepare(game::PlayerController& pc);
    bool Dirty(const Spot& s) const;
    bool InSight(glm::vec3 origin, const Spot& s) const;
    std::optional<std::size_t> SpotInSight(glm::vec3 origin, glm::vec3 forward, double now);
    std::optional<std::size_t> SpotToWalkTo(glm::vec3 player, double now);
    void Turn(glm::vec3 origin, glm::vec3 forward, glm::vec3 target, float dt);
    void Walk(glm::vec3 player, float yaw, glm::vec3 goal);
    void StopWalking();
    bool HoldSpray();
    void PutAside(glm::vec3 around, float radius, double until);

    engine::Engine& _engine;
    engine::SyntheticInput& _input;
    engine::Handle<game::PlayerController> _player;
    engine::Handle<engine::GameObject> _surface;
    engine::Handle<engine::GameObject> _sprayPoint;
    std::vector<Spot> _spots;

    // Fingers: ids of their own so they never meet a script's.
    static constexpr int SprayFinger = 40, LookFinger = 41, StickFinger = 42;
    bool _sprayDown = false;
    double _sprayAt = 0.0;
    bool _lookDown = false;
    glm::vec2 _lookAt{0.0f};
    glm::vec2 _lookRest{0.0f};
    bool _stickDown = false;
    glm::vec2 _stickRest{0.0f};

    std::optional<std::size_t> _target;
    std::optional<std::size_t> _aimed;  // the last spot aimed at from where the player stands
    bool _walking = false;
    glm::vec3 _walkGoal{0.0f};
    double _nextChoice = 0.0;
    // Progress checks: on the target being aimed at, and on the walk.
    double _targetSince = 0.0;
    double _walkCheckAt = 0.0;
    glm::vec3 _walkCheckFrom{0.0f};
    int _nozzleStep = 0;
};

}  // namespace app::autoplay
