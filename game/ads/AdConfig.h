#pragma once

#include <filesystem>
#include <string>

#include "engine/host/HostSettings.h"

namespace game {

// The build's identity and ad settings, read at start from one configuration file
// (config/host.json in the source tree, copied beside the assets by the build). Nothing
// else in the game spells these values out.
struct AdConfig {
    std::string ownerName;
    std::string registrationNumber;
    int ageLimit = 12;
    std::string company;
    std::string email;
    int year = 2024, month = 1, day = 1, hour = 19;
    // Ad network ids: 9 decimal digits, and 32 lowercase hexadecimal digits each.
    std::string appId;
    std::string videoId, customId, bannerId;
    bool testMode = false;
    engine::HostSettings host;

    // Where the build puts the file, relative to the assets folder.
    static constexpr const char* AssetsRelativePath = "config/host.json";

    // Reads the file. A missing or damaged file, or a field of the wrong kind, is logged
    // and leaves the defaults in place; the game starts either way.
    static AdConfig Load(const std::filesystem::path& file);
    static AdConfig FromJson(const nlohmann::json& root, const std::string& origin);
};

}  // namespace game
