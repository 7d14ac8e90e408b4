#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Input.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/Random.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Scheduler.h"
#include "engine/core/Time.h"

namespace engine {

class Component;
class GameObject;
class Scene;

// The points in a frame where engine modules plug in, in frame order.
enum class FramePhase {
    Input,       // platform events -> event system, keyboard, gamepad
    FixedStep,   // before components' FixedUpdate, on every fixed step (physics sync)
    PostUpdate,  // after Update, timed calls and routines (tweens)
    PreRender,   // after LateUpdate (UI layout)
    Render,      // last; skipped headless by simply not registering a renderer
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
    Lifecycle& Life() { return _life; }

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

    // Deferred destruction: marked now, torn down and freed at the end of the frame.
    void QueueDestroy(Object* object);
    void FlushDestroyed();

    // While a batch is open, components created are woken only when it closes, so a
    // whole tree is awake before any of it is enabled (Lifecycle::BeginBatch).
    void BeginAwakeBatch() { _life.BeginBatch(); }
    void EndAwakeBatch() { _life.EndBatch(); }

  private:
    void DeliverMessages();
    void RunHooks(FramePhase phase, float dt);
    // Calls the phase on every component its list holds (see PhaseList).
    void RunPhase(UpdatePhase phase, float dt);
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
    Lifecycle _life{_scheduler};
    Random _random;
    Input _input;
    std::vector<HookEntry> _hooks;
    int _nextHookId = 1;
    std::deque<Message> _messages;
    std::vector<Handle<Object>> _pendingDestroy;
    bool _quit = false;
    Engine* _previous = nullptr;
};

}  // namespace engine
