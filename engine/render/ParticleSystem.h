#pragma once

#include <cstdint>
#include <functional>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <random>
#include <vector>

#include "engine/core/Component.h"
#include "engine/render/Material.h"

namespace engine {

// A particle effect on its object. Simulation is a component Update on the virtual
// clock, so it runs headless; only drawing needs GL. Each effect draws from its own
// seeded random source: effects are repeatable and never shift the game's own draws.
//
//   state     event                          next
//   stopped   Play()                         playing (burst emitted at once)
//   playing   duration over, loop off        stopping (no new particles)
//   playing   Stop()                         stopping
//   stopping  last particle died             stopped, stop notification (once)
//   any       object deactivated             stopped, particles cleared, no notification
//
// playOnAwake plays it each time the object becomes active, at its next update, so
// settings made right after AddComponent (or by a prefab) apply to that first play.
class ParticleSystem : public Component {
  public:
    struct Particle {
        glm::vec3 position;
        glm::vec3 velocity;
        float age = 0.0f;
        float lifetime = 1.0f;
    };

    // Settings (prefab fields of the same names).
    bool loop = false;
    bool playOnAwake = true;
    float duration = 1.0f;      // seconds one cycle emits for
    int burstCount = 10;        // at the start of each cycle
    float rateOverTime = 0.0f;  // particles per second during a cycle
    float lifetime = 1.0f;      // seconds
    float startSpeed = 2.0f;    // along the object's forward, spread in a cone
    float coneAngle = 25.0f;    // half-angle, degrees
    float gravity = 0.0f;       // units per second squared, downward
    float startSize = 0.2f;
    float endSize = 0.2f;  // size at the end of a particle's life (linear)
    glm::vec4 startColor{1.0f};
    glm::vec4 endColor{1.0f, 1.0f, 1.0f, 0.0f};
    bool worldSpace = true;  // particles stay where emitted when the object moves
    bool additive = false;
    int maxParticles = 1000;
    Material material{"particles"};

    void Play();
    void Stop();   // emission ends; live particles finish their life
    void Clear();  // removes live particles now
    bool IsPlaying() const { return _state != State::Stopped || _playQueued; }
    bool IsEmitting() const { return _state == State::Playing; }

    // Fired once each time the effect has stopped and its last particle died.
    void SetStoppedCallback(std::function<void()> fn) { _onStopped = std::move(fn); }

    const std::vector<Particle>& Particles() const { return _particles; }
    float SizeAt(const Particle& p) const;
    glm::vec4 ColorAt(const Particle& p) const;

    void ReadFields(FieldReader& reader) override;

    // One simulation step (what Update runs); public for tools and tests.
    void Simulate(float dt);
    void SetSeed(std::uint32_t seed) { _rng.seed(seed); }

  protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update(float dt) override;

  private:
    enum class State { Stopped, Playing, Stopping };
    // `spread`: the seconds the emission covers; particles are aged across it.
    void Emit(int count, float spread = 0.0f);

    State _state = State::Stopped;
    bool _playQueued = false;  // playOnAwake: Play at the next update
    float _cycleTime = 0.0f;
    float _emitCarry = 0.0f;
    std::vector<Particle> _particles;
    std::function<void()> _onStopped;
    std::mt19937 _rng{0x5eed};
};

}  // namespace engine
