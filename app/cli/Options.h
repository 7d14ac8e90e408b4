#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace app {

// What the command line asked for. Everything has a sensible default, so `jetwash` alone
// opens the window and starts the game.
struct Options {
    bool help = false;
    bool version = false;

    bool headless = false;
    std::optional<double> seconds;    // stop after this much game time
    std::optional<long long> frames;  // or after this many frames

    enum class WindowMode { Default, Windowed, Fullscreen };
    WindowMode windowMode = WindowMode::Default;
    int width = 1280;
    int height = 720;
    bool sizeGiven = false;           // --size: headless runs use it as their screen too
    std::array<int, 4> safeInsets{};  // --safe-area: left, top, right, bottom pixels

    std::filesystem::path dataDir;    // empty: the usual place
    std::filesystem::path assetsDir;  // empty: the build's assets folder
    std::filesystem::path tracePath;
    std::filesystem::path scriptPath;
    std::filesystem::path screenshotPath;
    double screenshotAfter = 1.0;
    std::optional<int> mission;           // start straight in this mission
    bool opening = false;                 // with --mission: play its opening (guide, dialog) too
    std::optional<int> autoplay;          // the bot plays this many missions to the win
    std::optional<int> autoplayGun;       // the gun the bot buys and equips in the shop
    std::optional<int> autoplayFrom;      // the mission the bot picks in the list first
    std::optional<double> autoplayLimit;  // game seconds the bot may take for a mission
    std::string viewModel;                // show one mission object instead of playing
    bool uiDemo = false;                  // show the interface demo instead of playing
    unsigned seed = 0;                    // 0: from the clock
    // The host activity: "desktop", "free" or "scripted"; empty picks desktop in a window
    // and scripted headless.
    std::string host;

    // The host kind this run uses, the default filled in.
    std::string HostKind() const {
        return !host.empty() ? host : headless ? "scripted" : "desktop";
    }
};

struct ParseResult {
    std::optional<Options> options;
    std::string error;  // one line, set when options is empty
};

// The longest run the command line may ask for: a day of game time (50 frames a second).
struct Limits {
    static constexpr double Seconds = 86400.0;
    static constexpr long long Frames = 86400LL * 50;
    static constexpr int AutoplayMissions = 10000;
};

ParseResult ParseOptions(const std::vector<std::string>& args);
// One line naming the flag when --data-dir or --assets names something the game cannot use
// (not a folder, unreadable; a folder that does not exist yet is left to start-up, which
// makes the data folder and explains missing content); empty if both are fine. Kept apart
// from parsing, which looks at no file.
std::string CheckFolders(const Options& options);
std::string Usage();
std::string VersionText();

}  // namespace app
