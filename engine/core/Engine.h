#pragma once

#include "engine/core/Input.h"
#include "engine/core/Random.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Scheduler.h"
#include "engine/core/Time.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace engine {

class Component;
class GameObject;
class Scene;

// The points in a frame where engine modules plug in, in frame order.
enum class FramePhase {
    Input,        // platform events -> event system, keyboard, gamepad
    FixedStep,    // before components' FixedUpdate, on every fixed step (physics sync)
    PostUpdate,   // after Update, timed calls and routines (tweens)
    PreRender,    // after LateUpdate (UI layout)
    Render,       // last; skipped headless by simply not registering a renderer
};

// One run of the game: the clock, the scenes, the scheduler, the random source, the
// message queue and the frame. One Engine is current at a time (tests make their own).
//
// Frame(dt), in order:
//   1. Input hooks
//   2. host messages queued before this frame are delivered
//   3. fixed steps from the accumulator: FixedStep hooks, then FixedUpdate
//   4. Start of new components, Update, due timed calls and routines, PostUpdate
//      hooks, LateUpdate, PreRender hooks
//   5. scene loads advance; destroyed objects are freed
//   6. Render hooks
class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& Current();
    static Engine* TryCurrent();

    Time& GetTime() { return _time; }
    const Time& GetTime() const { return _time; }
    SceneManager& Scenes() { return _scenes; }
    Scheduler& GetScheduler() { return _scheduler; }
    Random& GetRandom() { return _random; }
    Input& GetInput() { return _input; }

    void Frame(float dt);
    // Advances by whole fixed steps' worth of frames of `dt` until `seconds` passed.
    void RunFor(double seconds, float dt);

    using Hook = std::function<void(float dt)>;
    int AddHook(FramePhase phase, Hook hook);
    void RemoveHook(int id);

    // Delivers `method(arg)` to the active object named `objectName` in the next frame.
    void SendMessage(std::string objectName, std::string method, std::string arg);
    std::size_t QueuedMessages() const { return _messages.size(); }

    void RequestQuit() { _quit = true; }
    bool QuitRequested() const { return _quit; }

    // Lifecycle plumbing used by GameObject and Component.
    void QueueDestroy(Object* object);
    void QueueStart(Component* component);
    void FlushDestroyed();
    void RunPendingStarts();

    // While a batch is open, components created are woken only when it closes, so a
    // whole tree is awake before any of it is enabled.
    void BeginAwakeBatch() { ++_awakeBatchDepth; }
    void EndAwakeBatch();
    bool InAwakeBatch() const { return _awakeBatchDepth > 0; }
    void QueueAwake(Component* component);

    // Runs OnDisable and OnDestroy over a tree that is about to be freed.
    void TearDown(GameObject& root);
    void TearDownScene(Scene& scene);
    // Wakes and enables every active object of a scene whose load has just completed.
    void WakeScene(Scene& scene);
    // Awake for every component not yet awake, then OnEnable (and a queued Start) for every
    // enabled one: all of them wake before any is enabled. Components whose object is no
    // longer active, or that are being destroyed, are passed over.
    void WakeAndEnable(const std::vector<Handle<Component>>& components);

private:
    void DeliverMessages();
    void RunHooks(FramePhase phase, float dt);
    void ForEachActiveComponent(const std::function<void(Component&)>& fn);
    void DestroyNow(Object* object);

    struct HookEntry {
        int id;
        FramePhase phase;
        Hook hook;
    };
    struct Message {
        std::string object, method, arg;
    };

    Time _time;
    SceneManager _scenes;
    Scheduler _scheduler;
    Random _random;
    Input _input;
    std::vector<HookEntry> _hooks;
    int _nextHookId = 1;
    std::deque<Message> _messages;
    std::vector<Handle<Object>> _pendingDestroy;
    std::vector<Handle<Component>> _pendingStart;
    std::vector<Handle<Component>> _pendingAwake;
    int _awakeBatchDepth = 0;
    bool _quit = false;
    Engine* _previous = nullptr;
};

}  // namespace engine
