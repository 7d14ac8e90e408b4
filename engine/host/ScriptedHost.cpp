/*
 * Records the game's calls and lookups for inspection and runs the reply registered for a method,
 * if there is one. Lookups are counted first and then answered by SimulatedHost, except that a
 * field read yields 0 while the activity is switched off.
 */
#include "engine/host/ScriptedHost.h"

namespace engine {

ScriptedHost::ScriptedHost(HostSettings settings) : SimulatedHost(std::move(settings)) {}

std::vector<std::string> ScriptedHost::Methods() const {
    std::vector<std::string> out;
    for (auto& c : _calls) out.push_back(c.method);
    return out;
}

void ScriptedHost::OnCall(const std::string& method, std::function<void(const HostCall&)> reply) {
    // A later reply for the same method replaces the earlier one.
    _replies[method] = std::move(reply);
}

std::uint64_t ScriptedHost::FindClass(std::string_view className) {
    ++_classOpens;
    return SimulatedHost::FindClass(className);
}

std::uint64_t ScriptedHost::FindStaticObject(std::uint64_t classId, std::string_view field) {
    ++_fieldReads;
    return _activityPresent ? SimulatedHost::FindStaticObject(classId, field) : 0;
}

void ScriptedHost::Invoke(std::uint64_t, const std::string&, const std::string& method,
                          const std::vector<std::string>& args) {
    // Recorded before the reply runs, so the reply already finds its own call in Calls().
    _calls.push_back({_settings.activityName, method, args});
    if (auto it = _replies.find(method); it != _replies.end()) {
        // Copies: the reply may make calls of its own or replace itself.
        auto reply = it->second;
        HostCall call = _calls.back();
        reply(call);
    }
}

}  // namespace engine
