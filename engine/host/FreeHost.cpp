/*
 * Answers a rewarded-video call by sending the success message with the call's own argument, and
 * lets calls of other methods pass without effect.
 */
#include "engine/host/FreeHost.h"

#include "engine/core/Log.h"

namespace engine {

FreeHost::FreeHost(HostSettings settings) : SimulatedHost(std::move(settings)) {}

void FreeHost::Invoke(std::uint64_t, const std::string&, const std::string& method,
                      const std::vector<std::string>& args) {
    if (method != _settings.videoMethod) return;  // no ads to show
    // The argument is echoed back in the message, so exactly one is needed.
    if (args.size() != 1) {
        Log::Warning("free host: " + method + " takes one text argument, got " +
                     std::to_string(args.size()));
        return;
    }
    ++_granted;
    SendToScene(_settings.messageObject, _settings.successMethod, args[0]);
}

}  // namespace engine
