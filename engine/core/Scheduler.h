#pragma once

#include "engine/core/Object.h"
#include "engine/core/Routine.h"

#include <functional>
#include <string>
#include <vector>

namespace engine {

class Component;

// Timed calls, repeating calls and routines, bound to a component. Due work runs in
// due-time order (ties in the order it was arranged).
class Scheduler {
public:
    void Invoke(Component* owner, std::string name, double at, std::function<void()> fn);
    void InvokeRepeating(Component* owner, std::string name, double at, double rate,
                         std::function<void()> fn);
    void Cancel(const Component* owner, const std::string& name);
    void CancelAll(const Component* owner);
    bool IsInvoking(const Component* owner, const std::string& name) const;

    void StartRoutine(Component* owner, Routine routine, double now);
    void StopRoutines(const Component* owner);
    // Ends routines whose objects are inactive or gone.
    void StopRoutinesOfInactive();

    // Runs every timed call and routine due at `now`.
    void Run(double now);
    std::size_t PendingCalls() const { return _calls.size(); }
    std::size_t RunningRoutines() const { return _routines.size(); }
    void Clear();
    ~Scheduler();

private:
    struct Call {
        Handle<Component> owner;
        const Component* ownerKey;
        std::string name;
        double due;
        double rate;  // <= 0: once
        std::function<void()> fn;
        unsigned long long seq;
        bool cancelled = false;
    };
    struct RunningRoutine {
        Handle<Component> owner;
        const Component* ownerKey;
        Routine::Handle handle;
        double due;
        bool everyFrame;
        bool stopped = false;
    };
    bool Resume(RunningRoutine& r, double now);
    void DestroyRoutine(RunningRoutine& r);

    std::vector<Call> _calls;
    std::vector<RunningRoutine> _routines;
    unsigned long long _seq = 0;
};

}  // namespace engine
