#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/host/SimulatedHost.h"

namespace engine {

// A host for tests: it has the player class and activity of its settings, records every
// call the game makes, and sends messages when the test says so (or when a call arrives
// that the test has given a reply for).
class ScriptedHost final : public SimulatedHost {
  public:
    explicit ScriptedHost(HostSettings settings = {});

    // Without an activity the static field yields nothing, as on a host that has not
    // started its activity.
    void SetActivityPresent(bool present) { _activityPresent = present; }

    const std::vector<HostCall>& Calls() const { return _calls; }
    // Just the method names, in call order.
    std::vector<std::string> Methods() const;
    void ClearCalls() { _calls.clear(); }
    int ClassOpens() const { return _classOpens; }
    int FieldReads() const { return _fieldReads; }

    // A message as the host would send it (see Host::SendToScene).
    bool Send(std::string_view object, std::string_view method, std::string_view arg) {
        return SendToScene(object, method, arg);
    }
    // Runs `reply` after each call of `method` is recorded.
    void OnCall(const std::string& method, std::function<void(const HostCall&)> reply);

  protected:
    std::uint64_t FindClass(std::string_view className) override;
    std::uint64_t FindStaticObject(std::uint64_t classId, std::string_view field) override;
    void Invoke(std::uint64_t objectId, const std::string& objectName, const std::string& method,
                const std::vector<std::string>& args) override;

  private:
    bool _activityPresent = true;
    std::vector<HostCall> _calls;
    std::map<std::string, std::function<void(const HostCall&)>> _replies;
    int _classOpens = 0;
    int _fieldReads = 0;
};

}  // namespace engine
