/*
 * Drives the game one frame at a time: Frame moves the clock, then hands control in a fixed order
 * to hooks, queued messages, fixed steps, updates, scene loads and destruction. Destroying has two
 * halves: QueueDestroy marks an object and keeps a handle, and FlushDestroyed later tears down and
 * frees what is still alive. Other code reaches the running engine through one static pointer.
 * Loops that call out to game code work on ids, handles or indexes, since those calls can change
 * the lists.
 */
#include "engine/core/Engine.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <stdexcept>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"

namespace engine {

namespace {

Engine* s_current = nullptr;

void MarkTree(GameObject& go, const std::function<void(Object&)>& mark) {
    mark(go);
    for (auto& c : go.Components()) mark(*c);
    for (auto& child : go.Children()) MarkTree(*child, mark);
}

}  // namespace

Engine::Engine() : _previous(s_current) {
    s_current = this;
}

// Code that runs while scenes unload may ask for the current engine, so this one becomes current
// for that time. With A made before B, destroying B makes A current again, while destroying A
// first leaves B current.
Engine::~Engine() {
    Engine* outer = s_current;
    s_current = this;
    _scenes.UnloadAll();
    _scheduler.Clear();
    _pendingDestroy.clear();
    s_current = outer == this ? _previous : outer;
}

Engine& Engine::Current() {
    if (!s_current) throw std::logic_error("Engine::Current(): no engine exists");
    return *s_current;
}

Engine* Engine::TryCurrent() {
    return s_current;
}

int Engine::AddHook(FramePhase phase, Hook hook) {
    int id = _nextHookId++;
    _hooks.push_back({id, phase, std::move(hook)});
    return id;
}

void Engine::RemoveHook(int id) {
    std::erase_if(_hooks, [&](const HookEntry& h) { return h.id == id; });
}

void Engine::RunHooks(FramePhase phase, float dt) {
    // Hooks may add or remove hooks; run those present now.
    std::vector<int> ids;
    for (auto& h : _hooks)
        if (h.phase == phase) ids.push_back(h.id);
    for (int id : ids) {
        auto it = std::find_if(_hooks.begin(), _hooks.end(), [&](auto& h) { return h.id == id; });
        // A hook removed by an earlier hook of this pass is skipped.
        if (it == _hooks.end()) continue;
        // The copy keeps the callable alive if the hook removes itself or adds others, which may
        // move the vector's storage.
        Hook hook = it->hook;
        hook(dt);
    }
}

void Engine::SendMessage(std::string objectName, std::string method, std::string arg) {
    _messages.push_back({std::move(objectName), std::move(method), std::move(arg)});
}

void Engine::DeliverMessages() {
    // The count is fixed before delivery, so a message sent by a handler waits for the next frame:
    // with two queued and one handler sending a third, the third stays.
    std::size_t count = _messages.size();
    for (std::size_t i = 0; i < count && !_messages.empty(); ++i) {
        Message m = std::move(_messages.front());
        _messages.pop_front();
        GameObject* target = GameObject::Find(m.object);
        if (!target) {
            Log::Warning("SendMessage: no active object named '" + m.object + "' for '" + m.method +
                         "'");
            continue;
        }
        bool handled = false;
        // A handler may free components or change the list, so handles are collected first and
        // each is tested before use.
        std::vector<Handle<Component>> comps;
        for (auto& c : target->Components()) comps.emplace_back(c.get());
        for (auto& h : comps) {
            if (!h || !h->IsActiveAndEnabled()) continue;
            if (auto* handler = h->FindMessageHandler(m.method)) {
                Component::MessageHandler fn = *handler;
                // Set before the call, so a handler that throws is logged as failed but not also
                // as missing.
                handled = true;
                // One message that fails must not end the frame, nor the run.
                try {
                    fn(m.arg);
                } catch (const std::exception& e) {
                    Log::Error("SendMessage: '" + m.object + "'." + m.method +
                               " failed: " + e.what());
                }
            }
        }
        if (!handled)
            Log::Warning("SendMessage: '" + m.object + "' has no method '" + m.method + "'");
    }
}

void Engine::RunPhase(UpdatePhase phase, float dt) {
    PhaseList& list = _life.Phase(phase);
    if (list.Stale()) list.Rebuild(_scenes.LoadedScenes());
    // By index: a call may blank entries (a freed component) but never resizes the list.
    const auto& items = list.Items();
    for (std::size_t i = 0; i < items.size(); ++i) {
        Component* c = items[i];
        // A component created during this phase has not started yet, so it is passed over until
        // RunPendingStarts has run.
        if (!c || !c->Started() || !c->IsActiveAndEnabled()) continue;
        switch (phase) {
            case UpdatePhase::FixedUpdate:
                c->FixedUpdate(dt);
                break;
            case UpdatePhase::Update:
                c->Update(dt);
                break;
            case UpdatePhase::LateUpdate:
                c->LateUpdate(dt);
                break;
        }
        // The slot is read again because the call may have freed the component. A type without a
        // body for this phase thus costs one call and then leaves the list.
        if (Component* after = items[i]; after && after->IsIdle(phase)) list.DropIdle(i);
    }
}

void Engine::QueueDestroy(Object* object) {
    object->MarkDestroying();
    GameObject* go = dynamic_cast<GameObject*>(object);
    // Marking the whole subtree hides it from name and component lookups at once, although its
    // memory lives until the flush.
    if (go) MarkTree(*go, [](Object& o) { o.MarkDestroying(); });
    // What is being destroyed drops out of layouts at once.
    if (!go)
        if (auto* c = dynamic_cast<Component*>(object)) go = c->GetGameObject();
    if (go) _life.HierarchyChanged(*go);
    _pendingDestroy.emplace_back(object);
}

void Engine::DestroyNow(Object* object) {
    if (auto* go = dynamic_cast<GameObject*>(object)) {
        _life.TearDown(*go);
        auto owned = go->DetachFromOwner();
        owned.reset();
        return;
    }
    auto* c = dynamic_cast<Component*>(object);
    if (!c) return;
    if (dynamic_cast<Transform*>(c)) {
        Log::Error("GameObject::Destroy(): a Transform cannot be destroyed on its own");
        return;
    }
    // TearDown can run game code that frees the component, and the handle shows whether it is
    // still there to erase.
    Handle<Component> h(c);
    _life.TearDown(*c);
    if (!h) return;
    GameObject* go = c->GetGameObject();
    auto& list = go->_components;
    auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == c; });
    if (it != list.end()) list.erase(it);
}

void Engine::FlushDestroyed() {
    // Objects queued during teardown land in the emptied list and are freed in this same flush. A
    // child queued after its parent dies with it, so its handle yields null.
    while (!_pendingDestroy.empty()) {
        std::vector<Handle<Object>> batch;
        batch.swap(_pendingDestroy);
        for (auto& h : batch)
            if (Object* o = h.Get()) DestroyNow(o);
    }
}

void Engine::Frame(float dt) {
    // One infinite or NaN step would spoil the clock sums for good, so it counts as zero and the
    // frame still runs.
    if (dt < 0.0f || !std::isfinite(dt)) dt = 0.0f;
    _time.deltaTime = dt;
    _time.time += dt;
    ++_time.frameCount;

    RunHooks(FramePhase::Input, dt);
    DeliverMessages();

    _time.fixedAccumulator += dt;
    const double fixed = _time.fixedDeltaTime;
    // With a fixed step of 0.02, a dt of 0.05 gives two steps and leaves 0.01 for the next frame.
    // The slack accepts a sum that rounding left just short of a step, and a step of zero or less
    // runs none.
    while (fixed > 0.0 && _time.fixedAccumulator + 1e-9 >= fixed) {
        _time.fixedAccumulator -= fixed;
        ++_time.fixedStepCount;
        _life.RunPendingStarts();
        RunHooks(FramePhase::FixedStep, _time.fixedDeltaTime);
        RunPhase(UpdatePhase::FixedUpdate, _time.fixedDeltaTime);
    }
    // The slack can take the accumulator slightly below zero.
    if (_time.fixedAccumulator < 0.0) _time.fixedAccumulator = 0.0;

    _life.RunPendingStarts();
    RunPhase(UpdatePhase::Update, dt);
    _scheduler.Run(_time.time, _time.frameCount);
    RunHooks(FramePhase::PostUpdate, dt);
    RunPhase(UpdatePhase::LateUpdate, dt);
    RunHooks(FramePhase::PreRender, dt);

    _scenes.AdvanceLoads();
    // Freed before the Render hooks, so they no longer meet destroyed objects.
    FlushDestroyed();

    RunHooks(FramePhase::Render, dt);
    _input.EndFrame();
}

void Engine::RunFor(double seconds, float dt) {
    if (dt <= 0.0f) return;
    // Rounded to the nearest count: 1 second at a dt of 0.3 runs 3 frames, which is 0.9 seconds.
    long long frames = std::llround(seconds / dt);
    for (long long i = 0; i < frames && !_quit; ++i) Frame(dt);
}

}  // namespace engine
