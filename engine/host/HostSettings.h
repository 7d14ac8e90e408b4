#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace engine {

// How the simulated host activities of the desktop and the tests present themselves: the
// class and static field the game opens, and the protocol of the rewarded video. These
// come from the "host" section of the build's host configuration file; the defaults
// below are the protocol the game speaks, so a missing file still gives a working host.
struct HostSettings {
    std::string playerClass = "com.jetwash.host.HostPlayer";
    std::string activityField = "currentActivity";
    std::string activityName = "HostActivity";
    std::string messageObject = "AndroidObj";
    std::string successMethod = "AdSuccessCallBack";
    std::string videoMethod = "GameVideo1";
    std::string interstitialMethod = "ChaPing";
    std::string bannerMethod = "ShowBanner";
    // Length of the simulated rewarded video in game seconds.
    float videoSeconds = 5.0f;

    // Reads the "host" section; a field of the wrong type or value is logged and keeps
    // its default. `origin` names the file in log lines.
    static HostSettings FromJson(const nlohmann::json& section, const std::string& origin);
};

}  // namespace engine
