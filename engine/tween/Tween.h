#pragma once

#include <functional>
#include <memory>

#include "engine/tween/Ease.h"

namespace engine {

class Object;
class TweenManager;
namespace detail {
struct TweenNode;
}

// What a loop does after the first:
//   Restart      start over from the start value
//   Yoyo         play backwards, then forwards again, ...
//   Incremental  start where the last loop ended, shifted by (end - start) each time
enum class LoopType { Restart, Yoyo, Incremental };

// A weak handle to a running tween or sequence. The manager owns the tween; once it is
// killed or has completed, the handle reads as inactive and every call on it does
// nothing. Setters return the handle, so a tween is configured in one chain:
//
//   Tweens::Scale(box, 1.0f, 0.3f).SetEase(Ease::OutBounce).OnComplete([] { ... });
//
// Configuration (ease, loops, delay) is set right after making the tween, before it
// first moves. Tweens run on game time: one made at game time T shows T' - T seconds of
// play in the frame of time T', and reads its start value on its first move, so a
// sequence step starts from where the steps before it left off.
//
// Callbacks: OnUpdate after every step it played; OnStepComplete after each finished
// loop; OnComplete once at the end (never for endless loops unless Complete() is
// called); OnKill when it is removed, after OnComplete too. A tween whose target was
// destroyed stops silently: none of its callbacks run.
class Tween {
  public:
    Tween() = default;
    explicit Tween(std::weak_ptr<detail::TweenNode> node) : _node(std::move(node)) {}

    // Still playing or waiting (not killed, not completed).
    bool IsActive() const;
    explicit operator bool() const { return IsActive(); }
    bool IsPlaying() const;
    // Part of a sequence: the sequence drives it and owns its lifetime.
    bool IsNested() const;

    Tween& SetEase(Ease ease);
    Tween& SetEase(Ease ease, float overshootOrAmplitude, float period = 0.0f);
    // loops: number of plays, -1 endless. Endless loops are not allowed inside sequences.
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
    // Seconds before the first loop starts (only once, not before every loop).
    Tween& SetDelay(float seconds);
    // True: advance on unscaled time, so menus keep animating while game time is paused.
    Tween& SetUpdate(bool unscaled);
    // Binds the tween to another object as well: it stops when that object is destroyed
    // and KillTweensOf(object) stops it.
    Tween& SetTarget(Object* target);
    Tween& OnComplete(std::function<void()> fn);
    Tween& OnUpdate(std::function<void()> fn);
    Tween& OnStepComplete(std::function<void()> fn);
    Tween& OnKill(std::function<void()> fn);

    // Stops it where it is; with `complete` it first jumps to the end (firing OnComplete).
    void Kill(bool complete = false);
    // Jumps to the end and completes it (endless loops: to the end of the current loop).
    void Complete() { Kill(true); }
    void Pause();
    void Play();

    // One loop, in seconds, without delay.
    float Duration() const;
    // Delay plus all loops; infinity for endless loops.
    double TotalDuration() const;
    // Time played so far, delay included.
    double Elapsed() const;
    int CompletedLoops() const;

    friend bool operator==(const Tween& a, const Tween& b) {
        return !a._node.owner_before(b._node) && !b._node.owner_before(a._node);
    }

  protected:
    friend class Sequence;
    friend class TweenManager;
    std::shared_ptr<detail::TweenNode> Lock() const { return _node.lock(); }
    std::weak_ptr<detail::TweenNode> _node;
};

// A timeline of tweens and callbacks. Steps at the same time run in the order added.
//
//   auto seq = Tweens::MakeSequence();
//   seq.Append(Tweens::Scale(root, 1.0f, 0.2f).SetEase(Ease::OutBack));
//   seq.AppendInterval(1.0f);
//   seq.Append(Tweens::MoveY(root, y + 200.0f, 0.5f));
//   seq.Join(Tweens::Scale(root, 0.0f, 0.5f));
//   seq.OnComplete([] { ... });
//
// A tween added to a sequence leaves the manager's list: only the sequence plays it.
// Steps can be added until the sequence starts playing. Loops: Restart and Yoyo
// (Incremental plays as Restart). Eases apply to the steps, not the sequence.
class Sequence : public Tween {
  public:
    Sequence() = default;
    explicit Sequence(std::weak_ptr<detail::TweenNode> node) : Tween(std::move(node)) {}

    // At the current end of the sequence.
    Sequence& Append(Tween tween);
    // Starting with the tween added last (or at 0 when there is none).
    Sequence& Join(Tween tween);
    // At `time` seconds from the start; the sequence grows to hold it.
    Sequence& Insert(float time, Tween tween);
    // Moves the current end by `seconds`.
    Sequence& AppendInterval(float seconds);
    Sequence& AppendCallback(std::function<void()> fn);
    Sequence& JoinCallback(std::function<void()> fn);
    Sequence& InsertCallback(float time, std::function<void()> fn);
};

}  // namespace engine
