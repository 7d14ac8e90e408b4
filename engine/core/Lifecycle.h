#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

class Component;
class GameObject;
class Scene;
class Scheduler;

// Where a component is in its life. Only Lifecycle changes it.
enum class LifeState : std::uint8_t {
    Created,    // not woken yet (its object was never active, or is still being built)
    Awake,      // Awake ran; not enabled now (OnDisable ran after any OnEnable)
    Enabled,    // OnEnable ran and OnDisable has not
    Destroyed,  // torn down: OnDestroy ran if it ever woke
};

// The per-frame calls a component may take. The frame calls each through a PhaseList.
enum class UpdatePhase : std::uint8_t { FixedUpdate, Update, LateUpdate };
inline constexpr int UpdatePhaseCount = 3;

// The components one frame phase calls, in hierarchy order: loaded scenes in order, roots
// in order, depth first, an object's components in order before its children. That is
// every woken component of every object active in the hierarchy whose type has its own
// body for the phase; a disabled one stays listed (it may be enabled again before its turn)
// and is skipped when its turn comes.
//
// The list is rebuilt only after the set or order changed (a wake, an activation, a move
// in the hierarchy, a teardown); Lifecycle reports those. A pass walks the list as it
// stood when the pass began: what is woken or activated during a pass waits for the next
// one, what is freed during a pass is blanked out of it.
class PhaseList {
  public:
    explicit PhaseList(UpdatePhase phase) : _phase(phase) {}

    bool Stale() const { return _stale; }
    void MarkStale() { _stale = true; }
    void Rebuild(const std::vector<Scene*>& scenes);
    // The listed components, blanks (nullptr) where one was freed or found idle.
    const std::vector<Component*>& Items() const { return _items; }
    // The component at `index` turned out to have no body for this phase.
    void DropIdle(std::size_t index);
    void Forget(Component& c);
    // Rebuilds since the start; for tests and benchmarks.
    long long Rebuilds() const { return _rebuilds; }

  private:
    void Collect(GameObject& go);

    UpdatePhase _phase;
    std::vector<Component*> _items;
    bool _stale = true;
    long long _rebuilds = 0;
};

// The one owner of every component's lifecycle transitions. Whatever happens to an object
// or component (it is created, enabled, activated, re-parented, its transform replaced, it
// is destroyed, its scene loads or unloads) is reported here, and only this class moves
// components between states and calls their callbacks:
//
//   from      to         when                                         calls
//   Created   Awake      its object is active in the hierarchy, not   Awake
//                        being destroyed, not in a scene still being
//                        built; inside an awake batch, when it closes
//   Awake     Enabled    as above, and the component is enabled       OnEnable, then its
//                                                                     Start is queued
//                                                                     unless it started
//   Enabled   Enabled    the next start-up point of the frame while   Start (once, lowest
//                        still enabled and active                     ExecutionOrder first)
//   Enabled   Awake      disabled, or its object left the hierarchy's OnDisable (leaving
//                        active part                                  also ends routines)
//   Created   Destroyed  destroyed (end of frame) or its scene        nothing
//                        unloads
//   Awake     Destroyed  as above                                     OnDestroy
//   Enabled   Destroyed  as above                                     OnDisable, OnDestroy
//
// Several components settle together (a closing batch, a loaded scene, an activated
// subtree): all of them wake before any is enabled. A callback may create, destroy, enable
// or deactivate anything; every step re-checks the component it is about to call.
class Lifecycle {
  public:
    explicit Lifecycle(Scheduler& scheduler) : _scheduler(scheduler) {}
    Lifecycle(const Lifecycle&) = delete;
    Lifecycle& operator=(const Lifecycle&) = delete;

    // Paths in: each brings the components concerned to the state the table gives them.
    void Created(Component& component);
    void EnabledChanged(Component& component);
    // The active-in-hierarchy state of `root`'s subtree changed.
    void ActivationChanged(GameObject& root, bool nowActive);
    // `fresh` has just taken `old`'s place as its object's transform; `old` is freed after.
    void TransformReplaced(Component& old, Component& fresh);
    void SceneLoaded(Scene& scene);
    // Disable and destroy callbacks over a tree or a component about to be freed.
    void TearDown(GameObject& root);
    void TearDownScene(Scene& scene);
    void TearDown(Component& component);

    // While a batch is open, components created or activated settle only when it closes,
    // so a whole tree is awake before any of it is enabled.
    void BeginBatch() { ++_batchDepth; }
    void EndBatch();
    bool InBatch() const { return _batchDepth > 0; }

    // Runs the Start calls queued so far (and those they queue).
    void RunPendingStarts();
    bool HasPendingStarts() const { return !_pendingStart.empty(); }

    // The order of objects changed (re-parented, moved among siblings, moved to another
    // scene): the frame's phase lists follow.
    void HierarchyChanged(GameObject& go);
    PhaseList& Phase(UpdatePhase phase) { return _phases[static_cast<int>(phase)]; }
    // `component` is about to be freed: it leaves every phase list at once.
    void Forget(Component& component);

  private:
    void Settle(const std::vector<Handle<Component>>& components);
    void Wake(Component& c);
    void Enable(Component& c);
    void Disable(Component& c);
    void Destroy(Component& c);
    void QueueStart(Component& c);
    void Defer(Component& c) { _pendingSettle.emplace_back(&c); }

    void PhasesStale();
    // Tells the object's transform that its tree changed shape.
    static void Touch(GameObject* go);

    Scheduler& _scheduler;
    PhaseList _phases[UpdatePhaseCount] = {PhaseList(UpdatePhase::FixedUpdate),
                                           PhaseList(UpdatePhase::Update),
                                           PhaseList(UpdatePhase::LateUpdate)};
    std::vector<Handle<Component>> _pendingStart;
    std::vector<Handle<Component>> _pendingSettle;
    std::vector<Handle<Component>> _activationScratch;  // empty between calls
    int _batchDepth = 0;
};

}  // namespace engine
