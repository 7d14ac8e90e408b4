/*
 * Runs a particle effect on the CPU as a small state machine. Play fires the burst and enters
 * Playing, where Simulate emits over time; Stop or the end of a cycle that does not loop leads to
 * Stopping, where live particles finish; once none are left the state is Stopped and the handler
 * is called. Update drives this once per call, starting a queued play first.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/constants.hpp>

#include "engine/core/Transform.h"
#include "engine/render/MaterialFields.h"

#ifdef JW_RENDER_WITH_ASSETS
#include "engine/assets/FieldReader.h"
#endif

namespace engine {

void ParticleSystem::Play() {
    // An explicit Play cancels the queued one, so the next Update does not start the effect again.
    _playQueued = false;
    // Playing again while Playing changes nothing, but from Stopping it starts a new cycle and
    // keeps the particles still alive.
    if (_state == State::Playing) return;
    _state = State::Playing;
    _cycleTime = 0.0f;
    _emitCarry = 0.0f;
    Emit(burstCount);
}

void ParticleSystem::Stop() {
    _playQueued = false;
    if (_state == State::Playing) _state = State::Stopping;
}

void ParticleSystem::Clear() {
    _particles.clear();
}

float ParticleSystem::SizeAt(const Particle& p) const {
    // A lifetime of zero or less counts as fully aged, which avoids the division and gives the end
    // size.
    float t = p.lifetime > 0.0f ? std::clamp(p.age / p.lifetime, 0.0f, 1.0f) : 1.0f;
    return startSize + (endSize - startSize) * t;
}

glm::vec4 ParticleSystem::ColorAt(const Particle& p) const {
    float t = p.lifetime > 0.0f ? std::clamp(p.age / p.lifetime, 0.0f, 1.0f) : 1.0f;
    return startColor + (endColor - startColor) * t;
}

void ParticleSystem::Emit(int count, float spread) {
    // Cuts the request to the room left: with maxParticles 100 and 95 alive, a request for 20
    // emits 5.
    count = std::min(count, std::max(maxParticles, 0) - static_cast<int>(_particles.size()));
    if (count <= 0) return;
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const Transform& t = GetTransform();
    glm::quat rotation = worldSpace ? t.Rotation() : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    glm::vec3 origin = worldSpace ? t.Position() : glm::vec3(0.0f);
    // The angle is measured from forward to the cone's edge: 0 sends everything straight ahead,
    // 180 covers the whole sphere.
    float cosCone = std::cos(glm::radians(std::clamp(coneAngle, 0.0f, 180.0f)));
    for (int i = 0; i < count; ++i) {
        // Uniform over the spherical cap around forward (+Z).
        float cosTheta = 1.0f - unit(_rng) * (1.0f - cosCone);
        float sinTheta = std::sqrt(std::max(0.0f, 1.0f - cosTheta * cosTheta));
        float phi = unit(_rng) * glm::two_pi<float>();
        glm::vec3 dir(sinTheta * std::cos(phi), sinTheta * std::sin(phi), cosTheta);
        Particle p;
        p.velocity = rotation * dir * startSpeed;
        p.lifetime = std::max(lifetime, 1e-4f);
        // Continuous emission: each particle left at its own moment within the frame, so
        // a fast jet is a stream rather than one clump per frame.
        float age = spread > 0.0f ? unit(_rng) * spread : 0.0f;
        // Capped at half the lifetime so that a long frame cannot create particles that are
        // already expired.
        p.age = std::min(age, p.lifetime * 0.5f);
        p.position = origin + p.velocity * p.age;
        _particles.push_back(p);
    }
}

void ParticleSystem::Simulate(float dt) {
    if (_state == State::Stopped || dt <= 0.0f) return;

    // Gravity pulls along world down, also for particles kept in the object's space.
    glm::vec3 down(0.0f, -1.0f, 0.0f);
    // Local particles are stored in the object's space, so world down is converted into it on each
    // step to follow the object's rotation.
    if (!worldSpace && GetGameObject()) down = GetTransform().InverseTransformDirection(down);
    for (auto& p : _particles) {
        p.age += dt;
        p.velocity += down * (gravity * dt);
        p.position += p.velocity * dt;
    }
    std::erase_if(_particles, [](const Particle& p) { return p.age >= p.lifetime; });

    if (_state == State::Playing) {
        float before = _cycleTime;
        _cycleTime += dt;
        // Counts only the part of the step inside the duration: from 0.9 with dt 0.2 and duration
        // 1 that is 0.1, so a rate of 50 adds 5 particles. Emission comes after the ageing loop,
        // so new particles are not moved twice.
        float emitting = std::min(_cycleTime, std::max(duration, 0.0f)) - before;
        if (emitting > 0.0f && rateOverTime > 0.0f) {
            // The fraction is carried over, so low rates still emit: 0.4 per step gives nothing
            // twice, then one particle at 1.2 with 0.2 left.
            _emitCarry += rateOverTime * emitting;
            int n = static_cast<int>(_emitCarry);
            _emitCarry -= static_cast<float>(n);
            Emit(n, emitting);
        }
        if (_cycleTime >= duration) {
            if (loop && duration > 0.0f) {
                // Keeps the time past the end, so 1.1 with duration 1 restarts at 0.1. The burst
                // fires once here, however many cycles dt spans.
                _cycleTime = std::fmod(_cycleTime, duration);
                Emit(burstCount);
            } else {
                _state = State::Stopping;
            }
        }
    }

    if (_state == State::Stopping && _particles.empty()) {
        // The state is set before the call so the handler can Play again. The handler is copied
        // because it may destroy this object, and no member may be touched after it returns.
        _state = State::Stopped;
        // The handler may deactivate or destroy this object (a pool takes it back).
        auto notify = _onStopped;
        if (notify) notify();
    }
}

void ParticleSystem::OnEnable() {
    // Only queued here; the burst waits for the first Update.
    _playQueued = playOnAwake;
}

void ParticleSystem::OnDisable() {
    _playQueued = false;
    // Goes straight to Stopped without calling the stop handler.
    _state = State::Stopped;
    _particles.clear();
}

void ParticleSystem::Update(float dt) {
    if (_playQueued && playOnAwake) Play();
    _playQueued = false;
    Simulate(dt);
}

void ParticleSystem::ReadFields([[maybe_unused]] FieldReader& reader) {
#ifdef JW_RENDER_WITH_ASSETS
    reader.Read("loop", loop);
    reader.Read("playOnAwake", playOnAwake);
    reader.Read("duration", duration);
    reader.Read("burstCount", burstCount);
    reader.Read("rateOverTime", rateOverTime);
    reader.Read("lifetime", lifetime);
    reader.Read("startSpeed", startSpeed);
    reader.Read("coneAngle", coneAngle);
    reader.Read("gravity", gravity);
    reader.Read("startSize", startSize);
    reader.Read("endSize", endSize);
    reader.ReadColor("startColor", startColor);
    reader.ReadColor("endColor", endColor);
    reader.Read("worldSpace", worldSpace);
    reader.Read("additive", additive);
    reader.Read("maxParticles", maxParticles);
    int seed = 0;
    if (reader.Read("seed", seed)) SetSeed(static_cast<std::uint32_t>(seed));
    ReadMaterialField(reader, "material", material);
#endif
}

}  // namespace engine
