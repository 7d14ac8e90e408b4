#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "engine/core/Random.h"
#include "engine/tween/Tween.h"

namespace engine {

class Engine;
class Object;

// Owns and plays every tween of one engine. InstallTweens(engine) makes the engine's
// manager and advances it once per frame at FramePhase::PostUpdate, after Update, timed
// calls and routines; the manager lives as long as the engine. The factory functions of
// Tweens.h install it on first use, so calling InstallTweens at start-up only fixes the
// hook's place among the other PostUpdate hooks.
//
// A manager made on its own (no engine) is advanced by hand with Advance(); factories use
// it while no engine exists.
class TweenManager {
  public:
    // `random` feeds shakes; nullptr: the manager's own seeded generator.
    explicit TweenManager(Random* random = nullptr);
    ~TweenManager();
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

    // The manager that factories use: the current engine's (installed on demand unless
    // `install` is false), else the newest manager made on its own, else nullptr.
    static TweenManager* Active(bool install = true);

    // One step. `dt` is game time (multiplied by TimeScale()), `unscaledDt` is used by
    // tweens with SetUpdate(true). A tween made during a frame (before this step, or in a
    // callback of it) first moves in the next frame; one made between frames moves in the
    // next one. Either way it has played `dt` when game time has moved on by `dt`.
    void Advance(float dt, float unscaledDt);
    void Advance(float dt) { Advance(dt, dt); }

    // Scales game-time tweens; 0 freezes them while unscaled ones keep playing.
    void SetTimeScale(float scale) { _timeScale = scale < 0.0f ? 0.0f : scale; }
    float TimeScale() const { return _timeScale; }

    Random& GetRandom() { return *_random; }

    // Kills every tween bound to `target` (a tween's target, a target set with SetTarget,
    // or the target of any step of a sequence). A GameObject also matches the tweens of
    // its components (its Transform). Without `complete` they stop where they are.
    // Returns how many were killed.
    int KillTweensOf(const Object* target, bool complete = false);
    bool IsTweening(const Object* target) const;
    int KillAll(bool complete = false);
    // Tweens and sequences alive at the top level (playing, paused or waiting to start).
    std::size_t ActiveCount() const;

    // Plumbing for the factories and handles: takes ownership of a new tween; removes a
    // tween from the top level (it joined a sequence); kills a top-level tween.
    Tween Add(std::shared_ptr<detail::TweenNode> node);
    void Adopt(detail::TweenNode* node);
    void Kill(const std::shared_ptr<detail::TweenNode>& node, bool complete);

  private:
    friend TweenManager& InstallTweens(Engine& engine);

    void Finish(const std::shared_ptr<detail::TweenNode>& node);
    void Sweep();
    // Which frame it is: the engine's frame count, or the count of steps made by hand.
    long long Stamp() const;

    Engine* _engine = nullptr;
    std::unique_ptr<Random> _ownRandom;
    Random* _random = nullptr;
    float _timeScale = 1.0f;
    bool _advancing = false;
    long long _steps = 0;
    std::vector<std::shared_ptr<detail::TweenNode>> _active;
};

// The engine's manager, made and hooked into PostUpdate on the first call.
TweenManager& InstallTweens(Engine& engine);

}  // namespace engine
