/*
 * Implements the Tween and Sequence handles, which configure and control nodes stored elsewhere.
 * Each handle method first locks its node and does nothing, or returns false or zero, when there
 * is none, so calls can be chained on a dead handle. Timing and sequence contents have to be set
 * before playback: CanReshape and Editable refuse later changes with a warning. Sequence methods
 * pass through Editable to find their node, then InsertTween or InsertCallbackAt adds a step at a
 * time in seconds.
 */
#include "engine/tween/Tween.h"

#include <cmath>
#include <limits>

#include "engine/core/Log.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenNode.h"

namespace engine {

namespace {

// Loops and delay fix the length of a tween; a sequence has laid out its steps by then.
bool CanReshape(const detail::TweenNode& n, const char* what) {
    if (n.started) {
        Log::Warning(std::string("Tween::") + what + "(): the tween is already playing");
        return false;
    }
    if (n.parent) {
        Log::Warning(std::string("Tween::") + what + "(): the tween is already in a sequence");
        return false;
    }
    return true;
}

}  // namespace

bool Tween::IsActive() const {
    auto n = Lock();
    return n && !n->Stopped() && !n->completed;
}

bool Tween::IsPlaying() const {
    auto n = Lock();
    // The pause flag is read from the root, since Pause and Play set it there.
    return n && !n->Stopped() && !n->completed && !n->Root()->paused;
}

bool Tween::IsNested() const {
    auto n = Lock();
    return n && n->parent;
}

Tween& Tween::SetEase(Ease ease) {
    if (auto n = Lock()) {
        n->ease = ease;
        // Drops parameters from an earlier SetEase call, so they do not carry over to the new
        // curve.
        n->customEaseParams = false;
    }
    return *this;
}

Tween& Tween::SetEase(Ease ease, float overshootOrAmplitude, float period) {
    if (auto n = Lock()) {
        n->ease = ease;
        n->easeParams = {overshootOrAmplitude, period};
        n->customEaseParams = true;
    }
    return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type) {
    if (auto n = Lock(); n && CanReshape(*n, "SetLoops")) {
        // Any negative count is stored as -1, meaning endless, and 0 becomes a single play.
        n->loops = loops < 0 ? -1 : (loops == 0 ? 1 : loops);
        n->loopType = type;
    }
    return *this;
}

Tween& Tween::SetDelay(float seconds) {
    // Negative, infinite and NaN delays all become 0.
    if (auto n = Lock(); n && CanReshape(*n, "SetDelay"))
        n->delay = std::isfinite(seconds) && seconds > 0.0f ? seconds : 0.0f;
    return *this;
}

Tween& Tween::SetUpdate(bool unscaled) {
    if (auto n = Lock()) n->unscaled = unscaled;
    return *this;
}

Tween& Tween::SetTarget(Object* target) {
    // Targets accumulate over repeated calls; a null target is ignored.
    if (auto n = Lock(); n && target) n->targets.emplace_back(target);
    return *this;
}

Tween& Tween::OnComplete(std::function<void()> fn) {
    // A second call replaces the earlier callback, as with the other On... setters.
    if (auto n = Lock()) n->onComplete = std::move(fn);
    return *this;
}

Tween& Tween::OnUpdate(std::function<void()> fn) {
    if (auto n = Lock()) n->onUpdate = std::move(fn);
    return *this;
}

Tween& Tween::OnStepComplete(std::function<void()> fn) {
    if (auto n = Lock()) n->onStepComplete = std::move(fn);
    return *this;
}

Tween& Tween::OnKill(std::function<void()> fn) {
    if (auto n = Lock()) n->onKill = std::move(fn);
    return *this;
}

void Tween::Kill(bool complete) {
    auto n = Lock();
    // The local n keeps the node alive until the manager's Kill has returned.
    if (!n || !n->manager) return;
    if (n->parent) {
        Log::Warning("Tween::Kill(): a tween inside a sequence is killed with its sequence");
        return;
    }
    n->manager->Kill(n, complete);
}

void Tween::Pause() {
    // Pausing a tween inside a sequence pauses the whole outermost sequence.
    if (auto n = Lock()) n->Root()->paused = true;
}

void Tween::Play() {
    if (auto n = Lock()) n->Root()->paused = false;
}

float Tween::Duration() const {
    auto n = Lock();
    return n ? static_cast<float>(n->Duration()) : 0.0f;
}

double Tween::TotalDuration() const {
    auto n = Lock();
    return n ? n->TotalDuration() : 0.0;
}

double Tween::Elapsed() const {
    auto n = Lock();
    return n ? n->position : 0.0;
}

int Tween::CompletedLoops() const {
    auto n = Lock();
    return n ? static_cast<int>(n->completedLoops) : 0;
}

namespace {

detail::SequenceNode* Editable(const std::shared_ptr<detail::TweenNode>& n, const char* what) {
    if (!n) return nullptr;
    auto* seq = dynamic_cast<detail::SequenceNode*>(n.get());
    // A node that is not a sequence is refused without a warning.
    if (!seq) return nullptr;
    if (seq->started || seq->Stopped()) {
        Log::Warning(std::string("Sequence::") + what + "(): the sequence is already playing");
        return nullptr;
    }
    return seq;
}

void InsertTween(detail::SequenceNode* seq, const std::shared_ptr<detail::TweenNode>& child,
                 double at) {
    if (!seq || !child) return;
    // All checks run before anything is changed, so a refused tween stays usable on its own. The
    // first reason found is the one logged.
    const char* refusal = nullptr;
    if (child->parent)
        refusal = "the tween is already in a sequence";
    else if (child->started)
        refusal = "the tween is already playing";
    else if (child->Stopped())
        refusal = "the tween was killed";
    else if (child->manager != seq->manager)
        refusal = "the tween belongs to another manager";
    // Walks from the sequence up through its parents. If A holds B, appending A to B is refused: A
    // has no parent, but the walk from B reaches it.
    for (detail::TweenNode* a = seq; a && !refusal; a = a->parent)
        if (a == child.get()) refusal = "a sequence cannot hold itself";
    if (refusal) {
        Log::Warning(std::string("Sequence::Insert(): ") + refusal);
        return;
    }
    // An endless child would have no end for the sequence to lay out, so it is reduced to one
    // play.
    if (child->loops < 0) {
        Log::Warning("Sequence::Insert(): endless loops inside a sequence play once");
        child->loops = 1;
    }
    seq->manager->Adopt(child.get());
    // From here on SetLoops, SetDelay, Kill and a second insert all refuse this tween, because
    // they test parent.
    child->parent = seq;
    seq->AddStep({at, child, {}, false});
}

void InsertCallbackAt(detail::SequenceNode* seq, std::function<void()> fn, double at) {
    // A callback is a step without a child. A null seq, from a refused edit, is ignored.
    if (seq) seq->AddStep({at, nullptr, std::move(fn), false});
}

double ValidTime(float time) {
    // Times before the start, infinite or NaN fall back to 0, the start of the sequence.
    return std::isfinite(time) && time > 0.0f ? time : 0.0;
}

}  // namespace

Sequence& Sequence::Insert(float time, Tween tween) {
    InsertTween(Editable(Lock(), "Insert"), tween.Lock(), ValidTime(time));
    return *this;
}

Sequence& Sequence::Append(Tween tween) {
    auto* seq = Editable(Lock(), "Append");
    // The sequence must be checked first, because its current length is the start time.
    if (seq) InsertTween(seq, tween.Lock(), seq->length);
    return *this;
}

Sequence& Sequence::Join(Tween tween) {
    auto* seq = Editable(Lock(), "Join");
    // Starts at lastStart instead of the end, so the tween runs alongside an earlier step.
    if (seq) InsertTween(seq, tween.Lock(), seq->lastStart);
    return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
    // Adds empty time without a step: from a length of 2, an interval of 0.5 makes the next Append
    // start at 2.5. lastStart does not move, so a following Join ignores the gap.
    if (auto* seq = Editable(Lock(), "AppendInterval")) seq->length += ValidTime(seconds);
    return *this;
}

Sequence& Sequence::InsertCallback(float time, std::function<void()> fn) {
    InsertCallbackAt(Editable(Lock(), "InsertCallback"), std::move(fn), ValidTime(time));
    return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> fn) {
    auto* seq = Editable(Lock(), "AppendCallback");
    if (seq) InsertCallbackAt(seq, std::move(fn), seq->length);
    return *this;
}

Sequence& Sequence::JoinCallback(std::function<void()> fn) {
    auto* seq = Editable(Lock(), "JoinCallback");
    // Fires at the same start time that Join would use, while AppendCallback uses the current end.
    if (seq) InsertCallbackAt(seq, std::move(fn), seq->lastStart);
    return *this;
}

}  // namespace engine
