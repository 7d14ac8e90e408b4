#pragma once

// Internal to engine/tween: the tween tree that the handles point at.

#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Object.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"

namespace engine {
class TweenManager;
}

namespace engine::detail {

// Frame times are floats summed into doubles; an end or a step start within this much of
// "now" counts as reached, so a 1.7 s tween ends on the 85th 0.02 s frame, not the 86th.
inline constexpr double TimeEpsilon = 1e-5;

// One tween or sequence. Time is a single position in [0, TotalDuration()]; Goto moves it
// there and shows the state of that moment (steps of a sequence in between included).
struct TweenNode {
    enum class Deferred { None, Kill, Complete };

    virtual ~TweenNode() = default;

    // One loop, without delay.
    virtual double Duration() const = 0;
    virtual bool IsSequence() const { return false; }
    virtual Ease DefaultEaseFor() const { return DefaultEase; }
    // Own targets alive; a sequence also asks its steps.
    virtual bool TreeTargetsAlive() const { return TargetsAlive(); }
    // Bound to `target` (own targets; a sequence also its steps').
    virtual bool Matches(const Object* target) const;

    long long EffectiveLoops() const;  // -1 endless
    double TotalDuration() const;
    TweenNode* Root();
    const TweenNode* Root() const;
    // The root was killed, lost a target or has a kill pending: stop working on it.
    bool Stopped() const;
    bool TargetsAlive() const;
    float Eased(float t) const;

    void Goto(double to, bool callbacks);
    // Back to the start value, without callbacks.
    void Rewind();
    // To the end (endless loops: the end of the current loop), firing callbacks.
    void CompleteNow();

    static void Call(const std::function<void()>& fn) {
        if (!fn) return;
        auto copy = fn;  // the callback may replace itself
        copy();
    }

    float delay = 0.0f;
    int loops = 1;
    LoopType loopType = LoopType::Restart;
    Ease ease = Ease::Unset;
    EaseParams easeParams{};
    bool customEaseParams = false;
    bool unscaled = false;
    std::vector<Handle<Object>> targets;
    std::function<void()> onComplete, onUpdate, onStepComplete, onKill;

    TweenManager* manager = nullptr;
    TweenNode* parent = nullptr;  // the sequence that owns it

    double position = 0.0;
    long long completedLoops = 0;
    bool started = false;
    bool completed = false;
    bool killed = false;
    bool targetLost = false;
    bool paused = false;
    long long createdStamp = 0;  // the frame it was made in
    bool completing = false;     // jumping to the end: further kills add nothing
    int busy = 0;  // a root being played: kills from its callbacks wait until it returns
    Deferred deferred = Deferred::None;

  protected:
    // First time it plays (after its delay): read start values.
    virtual void Startup() {}
    // Shows `local` seconds into loop `loop`.
    virtual void Render(long long loop, double local) = 0;
    // Shows the start, without callbacks.
    virtual void RenderStart() = 0;
};

// A tween of one value over Duration() seconds.
struct TweenerNode : TweenNode {
    double Duration() const override { return duration; }
    // `eased` progress of this loop; `increment` whole (end - start) shifts of
    // Incremental loops.
    virtual void Apply(float eased, long long increment) = 0;

    float duration = 0.0f;

  protected:
    void Render(long long loop, double local) override;
    void RenderStart() override { Render(0, 0.0); }
};

struct SequenceNode : TweenNode {
    struct Step {
        double start = 0.0;
        std::shared_ptr<TweenNode> tween;  // or a callback
        std::function<void()> callback;
        bool fired = false;
    };

    double Duration() const override { return length; }
    bool IsSequence() const override { return true; }
    bool TreeTargetsAlive() const override;
    bool Matches(const Object* target) const override;

    void AddStep(Step step);

    std::vector<Step> steps;  // by start, in the order added on ties
    double length = 0.0;
    double lastStart = 0.0;

  protected:
    void Render(long long loop, double local) override;
    void RenderStart() override;

  private:
    bool Backward(long long loop) const { return loopType == LoopType::Yoyo && loop % 2 == 1; }
    double LoopStart(long long loop) const { return Backward(loop) ? length : 0.0; }
    double LoopEnd(long long loop) const { return Backward(loop) ? 0.0 : length; }
    void Move(double from, double to);

    long long _loop = 0;
    double _at = 0.0;
};

}  // namespace engine::detail
