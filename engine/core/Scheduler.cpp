#include "engine/core/Scheduler.h"

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

#include <algorithm>
#include <exception>

namespace engine {

namespace {
// Frame times are floats summed into a double clock; a call due within this much of
// "now" is due, so a 0.1 s delay fires on the fifth 0.02 s frame, not the sixth.
constexpr double Epsilon = 1e-5;
}

Scheduler::~Scheduler() { Clear(); }

void Scheduler::Clear() {
    _calls.clear();
    for (auto& r : _routines)
        if (r.handle && std::find(_executing.begin(), _executing.end(), r.handle) == _executing.end())
            r.handle.destroy();
    _routines.clear();
}

void Scheduler::Invoke(Component* owner, std::string name, double at, std::function<void()> fn) {
    _calls.push_back({Handle<Component>(owner), owner, std::move(name), at, 0.0, std::move(fn), _seq++});
}

void Scheduler::InvokeRepeating(Component* owner, std::string name, double at, double rate,
                                std::function<void()> fn) {
    if (rate <= 0.0) {
        Log::Error("Scheduler::InvokeRepeating(): rate must be positive for '" + name + "'");
        return;
    }
    _calls.push_back({Handle<Component>(owner), owner, std::move(name), at, rate, std::move(fn), _seq++});
}

void Scheduler::Cancel(const Component* owner, const std::string& name) {
    for (auto& c : _calls)
        if (c.ownerKey == owner && c.name == name) c.cancelled = true;
}

void Scheduler::CancelAll(const Component* owner) {
    for (auto& c : _calls)
        if (c.ownerKey == owner) c.cancelled = true;
}

bool Scheduler::IsInvoking(const Component* owner, const std::string& name) const {
    for (auto& c : _calls)
        if (c.ownerKey == owner && c.name == name && !c.cancelled && c.owner) return true;
    return false;
}

bool Scheduler::Resume(Routine::Handle h, double now, long long frame, double& due) {
    (void)frame;
    _executing.push_back(h);
    h.resume();
    _executing.pop_back();
    auto& p = h.promise();
    if (p.error) {
        try {
            std::rethrow_exception(p.error);
        } catch (const std::exception& e) {
            Log::Error(std::string("Routine failed: ") + e.what());
        } catch (...) {
            Log::Error("Routine failed with an unknown error");
        }
        return false;
    }
    if (h.done()) return false;
    due = p.wait == Routine::promise_type::Wait::Seconds ? now + p.seconds : now;
    return true;
}

void Scheduler::StartRoutine(Component* owner, Routine routine, double now, long long frame) {
    Routine::Handle h = routine.Release();
    if (!h) return;
    Handle<Component> guard(owner);
    // Listed before its first stretch runs, so a StopAllRoutines() in that stretch reaches
    // it. Only Sweep and Clear erase entries, so the index holds while it runs.
    std::size_t index = _routines.size();
    _routines.push_back({guard, owner, h, now, frame});
    double due = now;
    bool alive = Resume(h, now, frame, due);
    if (index >= _routines.size() || _routines[index].handle != h) {  // cleared meanwhile
        h.destroy();
        return;
    }
    RunningRoutine& r = _routines[index];  // the first stretch may have grown the list
    // The routine may have deactivated or destroyed its own object while it ran.
    bool ownerGone = !guard || !guard->GetGameObject()->ActiveInHierarchy() || guard->IsDestroying();
    if (alive && !r.stopped && !ownerGone) {
        r.due = due;
        return;
    }
    h.destroy();
    // Nothing outside this call knows the entry or those after it (routines it started), so
    // it can go at once.
    _routines.erase(_routines.begin() + static_cast<std::ptrdiff_t>(index));
}

void Scheduler::StopRoutines(const Component* owner) {
    for (auto& r : _routines) {
        if (r.ownerKey != owner || r.stopped) continue;
        r.stopped = true;
        if (std::find(_executing.begin(), _executing.end(), r.handle) == _executing.end()) {
            r.handle.destroy();
            r.handle = {};
        }
    }
}

void Scheduler::Sweep() {
    for (auto& r : _routines) {
        if (r.stopped && r.handle &&
            std::find(_executing.begin(), _executing.end(), r.handle) == _executing.end()) {
            r.handle.destroy();
            r.handle = {};
        }
    }
    std::erase_if(_routines, [](const RunningRoutine& r) { return r.stopped && !r.handle; });
}

void Scheduler::Run(double now, long long frame) {
    // Timed calls: earliest first; a call arranged while running may be due at once.
    for (;;) {
        std::erase_if(_calls, [](const Call& c) { return c.cancelled || !c.owner; });
        auto next = std::min_element(_calls.begin(), _calls.end(), [](const Call& a, const Call& b) {
            return a.due != b.due ? a.due < b.due : a.seq < b.seq;
        });
        if (next == _calls.end() || next->due > now + Epsilon) break;
        std::function<void()> fn = next->fn;
        if (next->rate > 0.0) {
            next->due += next->rate;
        } else {
            next->cancelled = true;
        }
        if (fn) fn();
    }

    // Routines: only those already running when this pass began.
    std::size_t count = _routines.size();
    for (std::size_t i = 0; i < count; ++i) {
        RunningRoutine& r = _routines[i];
        if (r.stopped) continue;
        Component* owner = r.owner.Get();
        if (!owner || owner->IsDestroying() || !owner->GetGameObject()->ActiveInHierarchy()) {
            r.stopped = true;
            continue;
        }
        if (frame <= r.suspendedFrame || now + Epsilon < r.due) continue;
        Routine::Handle h = r.handle;
        double due = now;
        bool alive = Resume(h, now, frame, due);
        RunningRoutine& after = _routines[i];  // Resume may have grown the list
        if (!alive) {
            after.stopped = true;
            continue;
        }
        after.due = due;
        after.suspendedFrame = frame;
    }
    Sweep();
}

}  // namespace engine
