/*
 * Moves components through their states and calls the callback that belongs to each move, and
 * builds the per-phase lists of components the frame calls. Most reports of a change end in
 * Settle, which compares each component's state with what its object, scene and enabled flag now
 * ask for. Teardown takes its own path through Disable and Destroy. State is written before the
 * matching callback runs, because callbacks can re-enter this code, and handles are tested again
 * wherever a callback may have freed a component. Enabling queues Start, which waits for
 * RunPendingStarts.
 */
#include "engine/core/Lifecycle.h"

#include <algorithm>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Scheduler.h"
#include "engine/core/Transform.h"

namespace engine {

namespace {

// Depth first, parents before children. With activeOnly, children inactive themselves are
// left out: their state does not follow their parent's.
void Collect(GameObject& go, std::vector<Handle<Component>>& out, bool activeOnly) {
    for (auto& c : go.Components()) out.emplace_back(c.get());
    for (auto& child : go.Children())
        if (!activeOnly || child->ActiveSelf()) Collect(*child, out, activeOnly);
}

bool ShouldBeAwake(const Component& c) {
    const GameObject* go = c.GetGameObject();
    if (!go || c.IsDestroying() || !go->ActiveInHierarchy()) return false;
    // An object in no scene at all may wake; only a scene still being built holds its components
    // back.
    return !(go->GetScene() && go->GetScene()->IsBuilding());
}

bool ShouldBeEnabled(const Component& c) {
    return c.Enabled() && ShouldBeAwake(c);
}

}  // namespace

// --- phase lists -------------------------------------------------------------------------

void PhaseList::Collect(GameObject& go) {
    if (!go.ActiveSelf()) return;
    for (auto& owned : go.Components()) {
        Component* c = owned.get();
        // Components that have not woken are left out, and Wake marks the lists stale so that they
        // get in later.
        if (c->_state == LifeState::Created || c->_state == LifeState::Destroyed) continue;
        if (c->IsIdle(_phase)) continue;
        c->_listedPhases |= Component::Bit(_phase);
        _items.push_back(c);
    }
    for (auto& child : go.Children()) Collect(*child);
}

void PhaseList::Rebuild(const std::vector<Scene*>& scenes) {
    const auto bit = Component::Bit(_phase);
    // The phase bit is set exactly while a component is in _items, so the old entries lose theirs
    // before the walk sets it again. A component that left the tree would otherwise keep a bit
    // with no entry behind it.
    for (Component* c : _items)
        if (c) c->_listedPhases &= static_cast<std::uint8_t>(~bit);
    _items.clear();
    for (Scene* scene : scenes)
        for (auto& root : scene->Roots()) Collect(*root);
    _stale = false;
    ++_rebuilds;
}

void PhaseList::DropIdle(std::size_t index) {
    if (Component* c = _items[index]) {
        c->_listedPhases &= static_cast<std::uint8_t>(~Component::Bit(_phase));
        // The slot is blanked, not erased, so the indices of a pass under way stay valid.
        _items[index] = nullptr;
    }
}

void PhaseList::Forget(Component& c) {
    // The bit spares a scan of the whole list for a component that is not in it.
    if (!(c._listedPhases & Component::Bit(_phase))) return;
    for (auto& item : _items)
        if (item == &c) item = nullptr;
    c._listedPhases &= static_cast<std::uint8_t>(~Component::Bit(_phase));
}

void Lifecycle::PhasesStale() {
    for (auto& list : _phases) list.MarkStale();
}

void Lifecycle::HierarchyChanged(GameObject& go) {
    PhasesStale();
    Touch(&go);
}

void Lifecycle::Touch(GameObject* go) {
    if (go && go->_transform) go->_transform->OnHierarchyChanged();
}

void Lifecycle::Forget(Component& component) {
    for (auto& list : _phases) list.Forget(component);
    PhasesStale();
}

// --- transitions -------------------------------------------------------------------------

void Lifecycle::Wake(Component& c) {
    c._state = LifeState::Awake;
    PhasesStale();
    c.Awake();
}

void Lifecycle::Enable(Component& c) {
    c._state = LifeState::Enabled;
    Touch(c.GetGameObject());
    Handle<Component> h(&c);
    c.OnEnable();
    // OnEnable may have disabled or freed the component, and then no Start is queued.
    if (h && h->_state == LifeState::Enabled) QueueStart(*h);
}

void Lifecycle::Disable(Component& c) {
    c._state = LifeState::Awake;
    Touch(c.GetGameObject());
    c.OnDisable();
}

void Lifecycle::Destroy(Component& c) {
    // Read before the state is overwritten. A second Destroy finds Destroyed here, so OnDestroy
    // cannot run twice.
    bool woke = c._state != LifeState::Created && c._state != LifeState::Destroyed;
    c._state = LifeState::Destroyed;
    c.MarkDestroying();
    if (c._listedPhases) Forget(c);
    Touch(c.GetGameObject());
    Handle<Component> h(&c);
    if (woke) c.OnDestroy();
    if (h) _scheduler.CancelAll(h.Get());
}

void Lifecycle::QueueStart(Component& c) {
    // Enabling, disabling and enabling again before the next start-up point leaves one entry, not
    // two.
    if (c._startQueued || c._started) return;
    c._startQueued = true;
    _pendingStart.emplace_back(&c);
}

void Lifecycle::RunPendingStarts() {
    while (!_pendingStart.empty()) {
        std::vector<Handle<Component>> batch;
        // Start may enable other components, which queue into the emptied member while this batch
        // is walked; the outer loop then takes them as a new batch, sorted on its own.
        batch.swap(_pendingStart);
        // Orders 5, -1, 0 run as -1, 0, 5, and equal orders keep the order they were queued in.
        // Freed components sort as 0 and are skipped below.
        std::stable_sort(batch.begin(), batch.end(), [](auto& a, auto& b) {
            int oa = a ? a->ExecutionOrder() : 0;
            int ob = b ? b->ExecutionOrder() : 0;
            return oa < ob;
        });
        for (auto& h : batch) {
            Component* c = h.Get();
            if (!c) continue;
            // Cleared even when Start is then skipped, so a component disabled in the meantime can
            // be queued again by its next Enable.
            c->_startQueued = false;
            if (c->_started || c->_state != LifeState::Enabled || !c->IsActiveAndEnabled())
                continue;
            c->_started = true;
            c->Start();
        }
    }
}

// Every one that should wake wakes first; then each is enabled or disabled as it should be.
void Lifecycle::Settle(const std::vector<Handle<Component>>& components) {
    for (auto& h : components)
        if (Component* c = h.Get(); c && c->_state == LifeState::Created && ShouldBeAwake(*c))
            Wake(*c);
    for (auto& h : components) {
        Component* c = h.Get();
        if (!c) continue;
        // Worked out at each component's turn, since callbacks of earlier ones may have changed
        // the answer.
        bool should = ShouldBeEnabled(*c);
        if (c->_state == LifeState::Awake && should) {
            Enable(*c);
        } else if (c->_state == LifeState::Enabled && !should) {
            Disable(*c);
        }
    }
}

// --- paths -------------------------------------------------------------------------------

void Lifecycle::Created(Component& component) {
    if (!ShouldBeAwake(component)) return;  // its activation or the scene's load settles it
    if (InBatch()) {
        Defer(component);
        return;
    }
    Settle({Handle<Component>(&component)});
}

void Lifecycle::EnabledChanged(Component& component) {
    Touch(component.GetGameObject());
    // A component that has not woken needs nothing now: Settle reads its enabled flag when it
    // wakes.
    if (component._state == LifeState::Created || component._state == LifeState::Destroyed) return;
    Settle({Handle<Component>(&component)});
}

void Lifecycle::ActivationChanged(GameObject& root, bool nowActive) {
    Touch(&root);
    if (root.GetScene() && root.GetScene()->IsBuilding()) return;  // the load settles it
    PhasesStale();
    // Pooled objects are switched on and off every few frames: the list reuses the last
    // call's storage. A call made from a callback below finds it taken and makes its own.
    std::vector<Handle<Component>> components = std::move(_activationScratch);
    components.clear();
    Collect(root, components, true);
    // Only activation waits for the batch to close; deactivation settles at once.
    if (nowActive && InBatch()) {
        for (auto& h : components)
            if (h) Defer(*h);
    } else {
        // Routines end with deactivation, whatever the component's state.
        if (!nowActive)
            for (auto& h : components)
                if (h) _scheduler.StopRoutines(h.Get());
        Settle(components);
    }
    components.clear();
    // A nested call may have left its own storage here, and the larger of the two is kept.
    if (components.capacity() > _activationScratch.capacity())
        _activationScratch = std::move(components);
}

void Lifecycle::TransformReplaced(Component& old, Component& fresh) {
    TearDown(old);
    Created(fresh);
    Touch(fresh.GetGameObject());
}

void Lifecycle::SceneLoaded(Scene& scene) {
    std::vector<Handle<Component>> components;
    for (auto& root : scene.Roots())
        if (root->ActiveSelf()) Collect(*root, components, true);
    Settle(components);
}

void Lifecycle::TearDown(GameObject& root) {
    std::vector<Handle<Component>> components;
    // Inactive children are included, as they may have woken earlier and still be owed OnDestroy.
    Collect(root, components, false);
    for (auto& h : components) {
        if (!h) continue;
        _scheduler.StopRoutines(h.Get());
        if (h->_state == LifeState::Enabled) Disable(*h);
    }
    // A second pass, so that the whole tree is disabled before any OnDestroy runs.
    for (auto& h : components)
        if (h) Destroy(*h);
}

void Lifecycle::TearDownScene(Scene& scene) {
    for (auto& root : scene.Roots()) TearDown(*root);
}

void Lifecycle::TearDown(Component& component) {
    Handle<Component> h(&component);
    _scheduler.StopRoutines(&component);
    if (component._state == LifeState::Enabled) Disable(component);
    if (h) Destroy(*h);
}

void Lifecycle::EndBatch() {
    if (_batchDepth <= 0) return;
    // With two batches open, the first close takes the depth from 2 to 1 and settles nothing.
    if (--_batchDepth > 0) return;
    std::vector<Handle<Component>> batch;
    // The depth is already 0, so what callbacks create now settles at once. A component deferred
    // twice does no harm, because Settle acts on its current state.
    batch.swap(_pendingSettle);
    Settle(batch);
}

}  // namespace engine
