/*
 * Computes what a tween or sequence shows at a given time and fires the callbacks passed on the
 * way. Goto turns a position into a loop number and a time within that loop, has Render show it,
 * then updates the loop and completion state. A plain tween's Render eases the time and applies
 * the value; a sequence's Render plays its steps by calling Goto on them in turn. Kills and lost
 * targets are recorded on the root, and Stopped() is asked between callbacks, so the whole tree
 * halts together.
 */
#include "engine/tween/TweenNode.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace engine::detail {

namespace {

// Works one way: naming a GameObject finds tweens bound to its components, but naming a component
// does not find those bound to its GameObject.
bool SameOrOwner(const Object* bound, const Object* target) {
    if (bound == target) return true;
    // A GameObject stands for its components: killing the tweens of an object stops
    // those of its Transform.
    if (auto* go = dynamic_cast<const GameObject*>(target))
        if (auto* c = dynamic_cast<const Component*>(bound)) return c->GetGameObject() == go;
    return false;
}

}  // namespace

bool TweenNode::Matches(const Object* target) const {
    if (!target) return false;
    for (auto& h : targets)
        if (Object* o = h.Get(); o && SameOrOwner(o, target)) return true;
    return false;
}

long long TweenNode::EffectiveLoops() const {
    // Zero-length loops would repeat forever within one step.
    if (Duration() <= TimeEpsilon) return 1;
    return loops < 0 ? -1 : std::max(1, loops);
}

double TweenNode::TotalDuration() const {
    long long n = EffectiveLoops();
    if (n < 0) return std::numeric_limits<double>::infinity();
    return static_cast<double>(delay) + Duration() * static_cast<double>(n);
}

TweenNode* TweenNode::Root() {
    TweenNode* n = this;
    while (n->parent) n = n->parent;
    return n;
}

const TweenNode* TweenNode::Root() const {
    const TweenNode* n = this;
    while (n->parent) n = n->parent;
    return n;
}

bool TweenNode::Stopped() const {
    const TweenNode* r = Root();
    return r->killed || r->targetLost || r->deferred != Deferred::None;
}

bool TweenNode::TargetsAlive() const {
    for (auto& h : targets)
        if (!h.Alive()) return false;
    return true;
}

float TweenNode::Eased(float t) const {
    Ease e = ease == Ease::Unset ? DefaultEaseFor() : ease;
    return Evaluate(e, t, customEaseParams ? easeParams : DefaultEaseParams(e));
}

void TweenNode::Goto(double to, bool callbacks) {
    const double total = TotalDuration();
    if (!(to > 0.0)) to = 0.0;
    if (to >= total - TimeEpsilon) to = total;
    position = to;

    double p = to - static_cast<double>(delay);
    if (p < -TimeEpsilon) {
        // Still waiting, or moved back into the delay by a sequence.
        if (started) {
            // started stays true, so the start value read earlier is kept for the next play.
            RenderStart();
            completedLoops = 0;
            completed = false;
        }
        return;
    }
    p = std::max(p, 0.0);
    if (!started) {
        started = true;
        Startup();
        if (Stopped()) return;
    }

    const double d = Duration();
    const long long n = EffectiveLoops();
    long long loop = 0;
    long long finished = 0;
    double local = d;
    // With d = 0.5, p = 1.0 gives loop 1, local 0.5 and 2 finished loops; p = 1.2 gives loop 2,
    // local 0.2 and still 2 finished.
    if (d > TimeEpsilon) {
        // A time exactly on a loop boundary shows the end of the loop it closes.
        loop = std::max(0LL, static_cast<long long>(std::ceil((p - TimeEpsilon) / d)) - 1);
        finished = static_cast<long long>(std::floor((p + TimeEpsilon) / d));
        if (n > 0) {
            loop = std::min(loop, n - 1);
            finished = std::min(finished, n);
        }
        local = std::clamp(p - static_cast<double>(loop) * d, 0.0, d);
    } else {
        finished = 1;
    }

    Render(loop, local);
    if (Stopped()) return;

    const bool done = n > 0 && to >= total;
    if (!callbacks) {
        completedLoops = finished;
        completed = done;
        return;
    }
    Call(onUpdate);
    if (Stopped()) return;
    // One long step reports each loop it finished: going from 0 to 1.0 over endless 0.3 s loops
    // fires three times. Moving back within the loops does not lower the count.
    while (completedLoops < finished) {
        ++completedLoops;
        Call(onStepComplete);
        if (Stopped()) return;
    }
    if (done && !completed) {
        completed = true;
        Call(onComplete);
    } else if (!done) {
        // Moving back from the end clears the mark, so reaching the end again fires onComplete
        // again.
        completed = false;
    }
}

void TweenNode::Rewind() {
    if (!started) return;
    position = 0.0;
    completedLoops = 0;
    completed = false;
    RenderStart();
}

void TweenNode::CompleteNow() {
    if (EffectiveLoops() > 0) {
        Goto(TotalDuration(), true);
        return;
    }
    // Endless implies d above TimeEpsilon, so it can be divided by. With delay 0.5, d = 2 and
    // position 5.5, p is 5, loop is 2 and Goto is sent to 6.5.
    const double d = Duration();
    double p = std::max(0.0, position - static_cast<double>(delay));
    long long loop = std::max(0LL, static_cast<long long>(std::ceil((p - TimeEpsilon) / d)) - 1);
    Goto(static_cast<double>(delay) + static_cast<double>(loop + 1) * d, true);
    if (Stopped()) return;
    // Goto does not mark an endless tween completed, so it is done here.
    if (!completed) {
        completed = true;
        Call(onComplete);
    }
}

void TweenerNode::Render(long long loop, double local) {
    if (!TargetsAlive()) {
        Root()->targetLost = true;
        return;
    }
    double t = duration > 0.0f ? local / static_cast<double>(duration) : 1.0;
    // Reversed before easing, so the way back retraces the same curve: a quarter into an odd loop
    // shows the eased value of 0.75.
    if (loopType == LoopType::Yoyo && loop % 2 == 1) t = 1.0 - t;
    Apply(Eased(static_cast<float>(t)), loopType == LoopType::Incremental ? loop : 0);
}

bool SequenceNode::TreeTargetsAlive() const {
    if (!TargetsAlive()) return false;
    for (auto& s : steps)
        if (s.tween && !s.tween->TreeTargetsAlive()) return false;
    return true;
}

bool SequenceNode::Matches(const Object* target) const {
    if (TweenNode::Matches(target)) return true;
    for (auto& s : steps)
        if (s.tween && s.tween->Matches(target)) return true;
    return false;
}

void SequenceNode::AddStep(Step step) {
    auto at = std::upper_bound(steps.begin(), steps.end(), step.start,
                               [](double t, const Step& s) { return t < s.start; });
    // The tween's total, delay and loops included, is read now; changing them afterwards would not
    // lengthen the sequence.
    double end = step.start + (step.tween ? step.tween->TotalDuration() : 0.0);
    length = std::max(length, end);
    lastStart = step.start;
    steps.insert(at, std::move(step));
}

void SequenceNode::RenderStart() {
    // Undone from last to first: when two steps move the same value, from 0 to 5 and then 5 to 8,
    // it ends at 0 and not at 5.
    for (auto it = steps.rbegin(); it != steps.rend(); ++it) {
        if (it->tween) it->tween->Rewind();
        it->fired = false;
    }
    _loop = 0;
    _at = 0.0;
}

void SequenceNode::Render(long long loop, double local) {
    if (!TargetsAlive()) {
        Root()->targetLost = true;
        return;
    }
    // A place on the timeline, not in the loop: with length 3, 1 s into a backward loop is 2.
    const double at = Backward(loop) ? length - local : local;
    if (loop < _loop) RenderStart();  // moved back across loops by an outer sequence
    if (loop == _loop) {
        Move(_at, at);
    } else {
        Move(_at, LoopEnd(_loop));
        // A long step over many short loops plays at most this many of them in full.
        constexpr long long MaxWholeLoops = 64;
        // Going from loop 0 to loop 100 this gives 36: loops 36 to 99 play in full and 1 to 35 are
        // skipped.
        long long first = std::max(_loop + 1, loop - MaxWholeLoops);
        for (long long k = first; k <= loop && !Stopped(); ++k) {
            // A Yoyo loop begins where the last one ended; the other types must rewind the steps
            // and re-arm the callbacks.
            if (!Backward(k) && loopType != LoopType::Yoyo) RenderStart();
            if (k < loop) Move(LoopStart(k), LoopEnd(k));
        }
        if (!Stopped()) Move(LoopStart(loop), at);
    }
    _loop = loop;
    _at = at;
}

void SequenceNode::Move(double from, double to) {
    if (to >= from) {
        for (auto& s : steps) {
            if (Stopped()) return;
            if (s.start > to + TimeEpsilon) break;
            if (!s.tween) {
                if (!s.fired) {
                    s.fired = true;
                    Call(s.callback);
                }
                continue;
            }
            double t = std::clamp(to - s.start, 0.0, s.tween->TotalDuration());
            // An unstarted step is passed on even at t = 0, so that Goto can run its Startup.
            if (s.tween->started && (s.tween->completed || t == s.tween->position)) continue;
            s.tween->Goto(t, true);
        }
        return;
    }
    for (auto it = steps.rbegin(); it != steps.rend(); ++it) {
        if (Stopped()) return;
        if (!it->tween) {
            // Moving back past a callback calls it again and re-arms it: with start 1, it fires at
            // 0.9 but not at exactly 1.
            if (it->fired && it->start > to + TimeEpsilon) {
                it->fired = false;
                Call(it->callback);
            }
            continue;
        }
        if (!it->tween->started) continue;
        double t = std::clamp(to - it->start, 0.0, it->tween->TotalDuration());
        if (t == it->tween->position) continue;
        it->tween->Goto(t, true);
    }
}

}  // namespace engine::detail
