/*
 * Builds host settings from a JSON section, starting from the defaults and replacing a field only
 * when its value passes a check. A bad value costs one warning that names the origin and the key,
 * and reading goes on with the next field, so one mistake does not discard the rest.
 */
#include "engine/host/HostSettings.h"

#include "engine/core/Log.h"

namespace engine {

namespace {

void ReadText(const nlohmann::json& section, const char* key, std::string& out,
              const std::string& origin) {
    auto it = section.find(key);
    // A missing key is normal and keeps the default without a warning.
    if (it == section.end()) return;
    if (!it->is_string() || it->get_ref<const std::string&>().empty()) {
        Log::Warning(origin + ": host." + key + " must be a non-empty text; keeping \"" + out +
                     "\"");
        return;
    }
    out = it->get<std::string>();
}

}  // namespace

HostSettings HostSettings::FromJson(const nlohmann::json& section, const std::string& origin) {
    HostSettings s;
    // Null counts as an absent section, so it gives the defaults silently, while any other
    // non-object is worth a warning.
    if (section.is_null()) return s;
    if (!section.is_object()) {
        Log::Warning(origin + ": \"host\" must be an object; using the default host settings");
        return s;
    }
    ReadText(section, "playerClass", s.playerClass, origin);
    ReadText(section, "activityField", s.activityField, origin);
    ReadText(section, "activityName", s.activityName, origin);
    ReadText(section, "messageObject", s.messageObject, origin);
    ReadText(section, "successMethod", s.successMethod, origin);
    ReadText(section, "videoMethod", s.videoMethod, origin);
    ReadText(section, "interstitialMethod", s.interstitialMethod, origin);
    ReadText(section, "bannerMethod", s.bannerMethod, origin);
    if (auto it = section.find("videoSeconds"); it != section.end()) {
        // The type test comes first because get<double>() throws on a text value.
        if (it->is_number() && it->get<double>() > 0.0 && it->get<double>() <= 600.0)
            s.videoSeconds = it->get<float>();
        else
            Log::Warning(origin +
                         ": host.videoSeconds must be a number of seconds in (0, 600]; keeping " +
                         std::to_string(s.videoSeconds));
    }
    return s;
}

}  // namespace engine
