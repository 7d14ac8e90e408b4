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

    void StartRoutine(Component* owner, Routine routine, double now, long long frame);
    void StopRoutines(const Component* owner);
    // Runs every timed call due at `now`, then every routine whose wait is over. A
    // routine never resumes in the frame it suspended in.
    void Run(double now, long long frame);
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
        long long suspendedFrame;
        bool stopped = false;
    };
    // Resumes one routine; false when it has finished (or failed) and must go.
    bool Resume(Routine::Handle h, double now, long long frame, double& due);
    void Sweep();

    std::vector<Call> _calls;
    std::vector<RunningRoutine> _routines;
    unsigned long long _seq = 0;
    std::vector<Routine::Handle> _executing;
};

}  // namespace engine
