/*
 * Keeps the list of root tweens, plays them step by step and decides when one is over. Advance
 * works on a copy of the list and moves the due roots with Goto; Finish then settles what happened
 * during the move, and Sweep drops the dead ones. Kill shares the busy, completing and deferred
 * marks with that path, so a kill requested by a root's own callback is carried out once the move
 * has returned. Managers also enter a global registry, where Active looks for the one to use.
 */
#include "engine/tween/TweenManager.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/tween/TweenNode.h"

namespace engine {

namespace {

// Every live manager, oldest first.
std::vector<TweenManager*>& Registry() {
    static std::vector<TweenManager*> managers;
    return managers;
}

}  // namespace

TweenManager::TweenManager(Random* random) : _random(random) {
    if (!_random) {
        _ownRandom = std::make_unique<Random>();
        _random = _ownRandom.get();
    }
    Registry().push_back(this);
}

TweenManager::~TweenManager() {
    std::erase(Registry(), this);
    // Teardown runs no callbacks: what they would touch may be gone already.
    for (auto& n : _active) n->killed = true;
}

TweenManager* TweenManager::Active(bool install) {
    // While an engine is current, a manager made by hand is not considered, even when the result
    // is then nullptr.
    if (Engine* engine = Engine::TryCurrent()) {
        if (install) return &InstallTweens(*engine);
        for (TweenManager* m : Registry())
            if (m->_engine == engine) return m;
        return nullptr;
    }
    auto& all = Registry();
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if (!(*it)->_engine) return *it;
    return nullptr;
}

TweenManager& InstallTweens(Engine& engine) {
    for (TweenManager* m : Registry())
        if (m->_engine == &engine) return *m;
    // The hook owns the manager, so it lives exactly as long as the engine's hooks.
    auto manager = std::make_shared<TweenManager>(&engine.GetRandom());
    // The constructor registers the manager without an engine; with this set, the search above
    // finds it, so a second call adds no second hook.
    manager->_engine = &engine;
    engine.AddHook(FramePhase::PostUpdate, [manager](float dt) { manager->Advance(dt, dt); });
    return *manager;
}

Tween TweenManager::Add(std::shared_ptr<detail::TweenNode> node) {
    if (!node) return {};
    node->manager = this;
    node->createdStamp = Stamp();
    _active.push_back(node);
    return Tween(node);
}

void TweenManager::Adopt(detail::TweenNode* node) {
    auto same = [&](const std::shared_ptr<detail::TweenNode>& n) { return n.get() == node; };
    std::erase_if(_active, same);
}

void TweenManager::Advance(float dt, float unscaledDt) {
    if (_advancing) return;  // from inside a callback: the step in progress covers it
    _advancing = true;
    // Counted up before the stamp is read: a tween added between steps 4 and 5 carries stamp 4 and
    // moves in step 5.
    if (!_engine) ++_steps;
    const long long stamp = Stamp();
    auto roots = _active;  // callbacks may add and kill tweens
    for (auto& n : roots) {
        if (n->killed || n->parent || n->createdStamp == stamp) continue;
        if (!n->TreeTargetsAlive()) {
            n->killed = true;  // silently: no callback of a dead target's tween runs
            continue;
        }
        if (n->paused) continue;
        double step = n->unscaled ? unscaledDt : static_cast<double>(dt) * _timeScale;
        if (!(step > 0.0)) continue;  // frozen (time scale 0, or an empty frame)
        // While busy is above zero, Kill only records the request, so the node is not settled in
        // the middle of Goto.
        ++n->busy;
        n->Goto(n->position + step, true);
        --n->busy;
        Finish(n);
    }
    _advancing = false;
    Sweep();
}

long long TweenManager::Stamp() const {
    return _engine ? _engine->GetTime().frameCount : _steps;
}

// Settles a root after it played: a kill its callbacks asked for, a lost target, the end.
void TweenManager::Finish(const std::shared_ptr<detail::TweenNode>& n) {
    if (n->killed || n->busy > 0) return;
    if (n->targetLost) {
        n->killed = true;
        return;
    }
    auto deferred = n->deferred;
    // Cleared before Kill, because Stopped() is true while a kill is pending and Goto would then
    // return before firing onComplete.
    n->deferred = detail::TweenNode::Deferred::None;
    if (deferred == detail::TweenNode::Deferred::Complete) {
        Kill(n, true);
        return;
    }
    if (deferred == detail::TweenNode::Deferred::Kill || n->completed) {
        // Marked killed before onKill runs, so a Kill from inside that callback returns at once.
        n->killed = true;
        detail::TweenNode::Call(n->onKill);
    }
}

void TweenManager::Kill(const std::shared_ptr<detail::TweenNode>& n, bool complete) {
    if (!n || n->killed || n->completing) return;
    if (n->busy > 0) {
        // Killed from its own callback: finish after the current step returns.
        if (complete || n->deferred == detail::TweenNode::Deferred::None)
            n->deferred = complete ? detail::TweenNode::Deferred::Complete
                                   : detail::TweenNode::Deferred::Kill;
        return;
    }
    if (complete && !n->completed) {
        ++n->busy;
        // While this is set, a Kill from the tween's callbacks is ignored, since the tween is
        // killed below anyway.
        n->completing = true;
        n->CompleteNow();
        n->completing = false;
        --n->busy;
        if (n->targetLost) {
            n->killed = true;
            return;
        }
        n->deferred = detail::TweenNode::Deferred::None;
    }
    n->killed = true;
    detail::TweenNode::Call(n->onKill);
    if (!_advancing) Sweep();
}

void TweenManager::Sweep() {
    auto dead = [](const std::shared_ptr<detail::TweenNode>& n) { return n->killed || n->parent; };
    std::erase_if(_active, dead);
}

int TweenManager::KillTweensOf(const Object* target, bool complete) {
    if (!target) return 0;
    std::vector<std::shared_ptr<detail::TweenNode>> hits;
    for (auto& n : _active)
        if (!n->killed && !n->parent && n->Matches(target)) hits.push_back(n);
    // Kill may run callbacks and sweep, both of which can change _active, hence the separate list
    // of hits.
    for (auto& n : hits) Kill(n, complete);
    return static_cast<int>(hits.size());
}

bool TweenManager::IsTweening(const Object* target) const {
    if (!target) return false;
    // Stopped() also covers a pending kill, so this turns false as soon as one is requested, while
    // ActiveCount counts the tween until it is settled.
    for (auto& n : _active)
        if (!n->Stopped() && !n->parent && !n->completed && n->Matches(target)) return true;
    return false;
}

int TweenManager::KillAll(bool complete) {
    std::vector<std::shared_ptr<detail::TweenNode>> all;
    for (auto& n : _active)
        if (!n->killed && !n->parent) all.push_back(n);
    for (auto& n : all) Kill(n, complete);
    return static_cast<int>(all.size());
}

std::size_t TweenManager::ActiveCount() const {
    std::size_t count = 0;
    for (auto& n : _active)
        if (!n->killed && !n->parent) ++count;
    return count;
}

}  // namespace engine
