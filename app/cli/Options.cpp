/*
 * Turns the command line into an Options value or a single line saying what is wrong with it.
 * ParseOptions walks the arguments once: plain switches are handled in a chain of ifs, and flags
 * with a value go through a table that pairs each one with a function to apply it and a hint for
 * the error message. Rules about which flags go together are checked only after the walk, so the
 * order of the flags does not matter. CheckFolders is a separate step because it touches the disk.
 * The help text is written by hand, and its ranges and defaults have to be kept in step with the
 * checks and with Options.
 */
#include "app/cli/Options.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <string_view>
#include <system_error>

#include "app/cli/Folders.h"
#include "engine/core/CharConv.h"
#include "engine/host/HostFactory.h"

namespace app {

namespace {

// Succeeds only if the number takes up the whole text, so "12" passes while "12s" fails because
// `ptr` stops before the end.
template <class T>
bool ParseNumber(const std::string& text, T& out) {
    if (text.empty()) return false;
    const char* first = text.data();
    const char* last = first + text.size();
    auto [ptr, ec] = engine::FromChars(first, last, out);
    return ec == std::errc() && ptr == last;
}

// Splits at the first 'x', so "1280x720x2" leaves "720x2" as the height, which ParseNumber
// refuses. `w` and `h` may already be changed when this returns false; ParseOptions then hands
// back no options at all, so the half-read size goes nowhere.
bool ParseSize(const std::string& text, int& w, int& h) {
    auto x = text.find('x');
    if (x == std::string::npos) return false;
    return ParseNumber(text.substr(0, x), w) && ParseNumber(text.substr(x + 1), h) && w >= 64 &&
           h >= 64 && w <= 16384 && h <= 16384;
}

// "L,T,R,B": four whole pixel counts from 0 to 4096.
bool ParseInsets(const std::string& text, std::array<int, 4>& out) {
    std::size_t start = 0;
    for (int i = 0; i < 4; ++i) {
        std::size_t comma = text.find(',', start);
        // The first three parts must be followed by a comma and the fourth must not, so both
        // "1,2,3" and "1,2,3,4,5" fail here. For "88,0,88,42" the parts start at 0, 3, 5 and 8.
        if ((i < 3) == (comma == std::string::npos)) return false;
        std::string part = text.substr(start, i < 3 ? comma - start : std::string::npos);
        if (!ParseNumber(part, out[i]) || out[i] < 0 || out[i] > 4096) return false;
        // After the fourth part `comma` is npos and this wraps round to 0, which is harmless
        // because the loop ends there.
        start = comma + 1;
    }
    return true;
}

bool ParseSeconds(const std::string& text, double& out) {
    // Both ends are allowed: 0 and 86400 pass. Infinity and NaN are refused.
    return ParseNumber(text, out) && std::isfinite(out) && out >= 0 && out <= Limits::Seconds;
}

// Why `dir` cannot serve as a folder the game reads; empty if it can. A data folder the game
// cannot write to serves too: the run reads the saves and saves nothing, and says so.
std::string FolderProblem(const std::filesystem::path& dir) {
    namespace fs = std::filesystem;
    // Taking an error code keeps a failed lookup from throwing, so the result is judged by `st`
    // alone.
    std::error_code ec;
    auto st = fs::status(dir, ec);
    // A data folder is made at start; missing content is reported there, with advice.
    if (!fs::exists(st)) return {};
    if (!fs::is_directory(st)) return "not a folder";
    // For a folder, R_OK covers listing its names and X_OK covers reaching the files inside, and
    // both are needed. AT_EACCESS asks for the effective user, the one that opening a file goes
    // by, where plain access() would ask for the real one.
    if (faccessat(AT_FDCWD, dir.c_str(), R_OK | X_OK, AT_EACCESS) != 0) return "cannot read it";
    return {};
}

}  // namespace

std::string CheckFolders(const Options& o) {
    const std::pair<const char*, std::filesystem::path> folders[] = {{"--data-dir", o.dataDir},
                                                                     {"--assets", o.assetsDir}};
    // An empty path means the flag was not given, so there is nothing to check. The first problem
    // ends the search, so with two bad folders only --data-dir is named.
    for (const auto& [flag, dir] : folders) {
        if (dir.empty()) continue;
        if (auto why = FolderProblem(dir); !why.empty())
            return "bad value '" + dir.string() + "' for " + flag + ": " + why;
    }
    return {};
}

ParseResult ParseOptions(const std::vector<std::string>& args) {
    Options o;
    // Flags that take a value: name -> how to apply it (false: the value is bad).
    using Apply = std::function<bool(const std::string&)>;
    // The functions hold `o` by reference and write straight into it, so the table must not
    // outlive this call. The text beside each function completes "expected ..." and "needs a
    // value: ..." in the error messages. It repeats the limits as words, so a changed limit has to
    // be changed there too.
    const std::map<std::string, std::pair<Apply, const char*>> valued = {
        {"--seconds",
         {[&](const std::string& v) {
              // The number is read into a local first and stored only when it is good. The
              // optional also records that the flag was given, so `--seconds 0` still counts in
              // the checks after the loop.
              double s = 0;
              if (!ParseSeconds(v, s)) return false;
              o.seconds = s;
              return true;
          },
          "a number of seconds from 0 to 86400"}},
        {"--frames",
         {[&](const std::string& v) {
              long long n = 0;
              if (!ParseNumber(v, n) || n < 0 || n > Limits::Frames) return false;
              o.frames = n;
              return true;
          },
          "a whole number of frames from 0 to 4320000"}},
        {"--size",
         {[&](const std::string& v) { return o.sizeGiven = ParseSize(v, o.width, o.height); },
          "WIDTHxHEIGHT, each 64 to 16384, such as 1280x720"}},
        {"--safe-area",
         {[&](const std::string& v) { return ParseInsets(v, o.safeInsets); },
          "LEFT,TOP,RIGHT,BOTTOM pixels, each 0 to 4096, such as 88,0,88,42"}},
        {"--data-dir",
         {[&](const std::string& v) {
              o.dataDir = v;
              // An empty value, as in `--data-dir=`, is refused because an empty path in Options
              // already means the usual place.
              return !v.empty();
          },
          "a folder"}},
        {"--assets",
         {[&](const std::string& v) {
              o.assetsDir = v;
              return !v.empty();
          },
          "a folder"}},
        {"--trace",
         {[&](const std::string& v) {
              o.tracePath = v;
              return !v.empty();
          },
          "a file"}},
        {"--script",
         {[&](const std::string& v) {
              o.scriptPath = v;
              return !v.empty();
          },
          "a file"}},
        {"--screenshot",
         {[&](const std::string& v) {
              o.screenshotPath = v;
              return !v.empty();
          },
          "a PNG file"}},
        {"--after",
         {[&](const std::string& v) {
              double s = 0;
              if (!ParseSeconds(v, s)) return false;
              o.screenshotAfter = s;
              return true;
          },
          "a number of seconds from 0 to 86400"}},
        {"--mission",
         {[&](const std::string& v) {
              int m = 0;
              if (!ParseNumber(v, m) || m < 0 || m > 7) return false;
              o.mission = m;
              return true;
          },
          "a mission number from 0 to 7"}},
        {"--autoplay",
         {[&](const std::string& v) {
              int n = 0;
              if (!ParseNumber(v, n) || n < 1 || n > Limits::AutoplayMissions) return false;
              o.autoplay = n;
              return true;
          },
          "a number of missions from 1 to 10000"}},
        {"--gun",
         {[&](const std::string& v) {
              int g = 0;
              if (!ParseNumber(v, g) || g < 0 || g > 9) return false;
              o.autoplayGun = g;
              return true;
          },
          "a gun number from 0 to 9"}},
        {"--from",
         {[&](const std::string& v) {
              int m = 0;
              if (!ParseNumber(v, m) || m < 0 || m > 7) return false;
              o.autoplayFrom = m;
              return true;
          },
          "a mission number from 0 to 7"}},
        {"--limit",
         {[&](const std::string& v) {
              double s = 0;
              // ParseSeconds lets 0 through, but a mission needs some time to be won in, so 0 is
              // refused here.
              if (!ParseSeconds(v, s) || s <= 0) return false;
              o.autoplayLimit = s;
              return true;
          },
          "a number of seconds above 0, at most 86400"}},
        {"--seed",
         {[&](const std::string& v) { return ParseNumber(v, o.seed); }, "a whole number"}},
        {"--host",
         {[&](const std::string& v) {
              // The accepted names come from the engine's own list, while the hint below spells
              // them out by hand; a new kind has to be added to both.
              for (auto kind : engine::HostKinds)
                  if (v == kind) {
                      o.host = v;
                      return true;
                  }
              return false;
          },
          "desktop, free or scripted"}},
        {"--view",
         {[&](const std::string& v) {
              o.viewModel = v;
              return !v.empty();
          },
          "a mission object: 0 to 7 or a name such as 0_Rubbish"}},
    };

    // The index also moves inside the loop, when a flag takes the next argument as its value. A
    // flag given twice is applied twice, and for a flag with a value the later one replaces the
    // earlier.
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string flag = args[i];
        std::optional<std::string> inlineValue;
        // Only arguments starting with "--" are split, and only at the first '='. So
        // `--data-dir=a=b` gives the flag `--data-dir` and the value `a=b`, while `-h=x` stays
        // whole and ends up as an unknown option.
        if (auto eq = flag.find('='); flag.rfind("--", 0) == 0 && eq != std::string::npos) {
            inlineValue = flag.substr(eq + 1);
            flag = flag.substr(0, eq);
        }
        // For switches: a value attached with '=' is an error, so `--headless=no` is refused
        // rather than read as turning the switch on.
        auto simple = [&](bool& field) {
            if (inlineValue) return false;
            field = true;
            return true;
        };
        bool ok = true;
        if (flag == "--help" || flag == "-h") {
            ok = simple(o.help);
        } else if (flag == "--version") {
            ok = simple(o.version);
        } else if (flag == "--headless") {
            ok = simple(o.headless);
        } else if (flag == "--ui-demo") {
            ok = simple(o.uiDemo);
        } else if (flag == "--opening") {
            ok = simple(o.opening);
        } else if (flag == "--fullscreen" || flag == "--windowed") {
            // Both flags write the same field, so the last one on the line wins.
            if (inlineValue) ok = false;
            o.windowMode = flag == "--fullscreen" ? Options::WindowMode::Fullscreen
                                                  : Options::WindowMode::Windowed;
        } else if (auto it = valued.find(flag); it != valued.end()) {
            std::string value;
            // Tests whether an '=' was there, not whether text followed it, so `--trace=` passes
            // on an empty value and does not swallow the next argument.
            if (inlineValue) {
                value = *inlineValue;
            } else if (i + 1 < args.size()) {
                // The next argument is taken as it stands, even if it starts with dashes. Moving
                // `i` here keeps the loop from reading it again as a flag.
                value = args[++i];
            } else {
                return {std::nullopt, flag + " needs a value: " + it->second.second};
            }
            if (!it->second.first(value))
                return {std::nullopt, "bad value '" + value + "' for " + flag + ": expected " +
                                          it->second.second};
            continue;
        } else {
            // Shows the argument as typed, with any '=' part, since `flag` may have been cut short
            // by now.
            return {std::nullopt, "unknown option '" + args[i] + "'"};
        }
        if (!ok) return {std::nullopt, flag + " takes no value"};
    }
    // These test whether the optionals hold something, not the number inside, so mission 0 and gun
    // 0 count as given.
    if (o.seconds && o.frames)
        return {std::nullopt, "--seconds and --frames cannot be used together"};
    if (o.opening && !o.mission) return {std::nullopt, "--opening needs --mission"};
    // Each term adds 0 or 1, so the sum is the number of modes asked for: `--view 3 --ui-demo`
    // gives 1 + 1 + 0 = 2 and is refused.
    if (!o.viewModel.empty() + o.uiDemo + o.mission.has_value() > 1)
        return {std::nullopt, "--view, --ui-demo and --mission cannot be used together"};
    // --mission is left out of this list on purpose of the bot's own use: with --autoplay it sets
    // the mission to start from.
    if (o.autoplay && (!o.viewModel.empty() || o.uiDemo || !o.scriptPath.empty()))
        return {std::nullopt, "--autoplay cannot be used with --view, --ui-demo or --script"};
    if (o.autoplayGun && !o.autoplay) return {std::nullopt, "--gun needs --autoplay"};
    if (o.autoplayFrom && !o.autoplay) return {std::nullopt, "--from needs --autoplay"};
    if (o.autoplayLimit && !o.autoplay) return {std::nullopt, "--limit needs --autoplay"};
    if (o.autoplayFrom && o.mission)
        return {std::nullopt, "--from picks a mission in the menus; --mission skips them"};
    if (!o.screenshotPath.empty() && o.headless)
        return {std::nullopt, "--screenshot needs a window; leave out --headless"};
    return {o, {}};
}

// The text is not the same on each run: FoldersHelp adds the folders as they resolve in the
// current environment.
std::string Usage() {
    return "usage: jetwash [options]\n"
           "  --headless            run without a window or sound, on the virtual clock\n"
           "  --seconds S           stop after S seconds of game time\n"
           "  --frames N            stop after N frames\n"
           "  --mission N           start straight in mission N (0 to 7), without its opening\n"
           "  --opening             with --mission: play the guide and the dialog first\n"
           "  --view MODEL          look at one mission object (0 to 7 or its name) with its dirt\n"
           "  --ui-demo             show the interface demo (buttons, scrolling row, slider)\n"
           "  --script FILE         play the commands in FILE (see README)\n"
           "  --autoplay N          a bot plays N missions to the win as a player would, from\n"
           "                        the health screen through the menus (with --mission M:\n"
           "                        from mission M straight away); exits 0 after N wins, 1\n"
           "                        when a mission is not won within the limit\n"
           "  --gun N               with --autoplay: buy gun N (0 to 9) in the shop if it is\n"
           "                        not owned, and equip it (default: gun 0)\n"
           "  --from M              with --autoplay: pick mission M (0 to 7) in the mission\n"
           "                        list first, then go on in turn (default: the selected one)\n"
           "  --limit S             with --autoplay: game seconds a mission may take, from its\n"
           "                        scene loading to the win (default 600)\n"
           "  --trace FILE          write the event trace to FILE (JSON lines)\n"
           "  --data-dir DIR        keep saves and the log in DIR (default: see folders)\n"
           "  --assets DIR          load content from DIR (default: see folders)\n"
           "  --fullscreen          open full screen\n"
           "  --windowed            open in a window (the default)\n"
           "  --size WxH            window size in pixels (default 1280x720; headless 1920x1080)\n"
           "  --safe-area L,T,R,B   keep controls this many pixels from the left, top, right\n"
           "                        and bottom edges, as a phone's notch would (default 0)\n"
           "  --screenshot FILE     save the frame as a PNG and quit, after --after seconds\n"
           "  --after S             when to take the screenshot (default 1)\n"
           "  --seed N              seed the random source (repeatable runs)\n"
           "  --host KIND           the host activity around the game:\n"
           "                          desktop   a short simulated video for rewards (window "
           "default)\n"
           "                          free      no ads, every reward at once\n"
           "                          scripted  rewards only from a script's host lines\n"
           "                                    (headless default)\n"
           "  --version             print the version and quit\n"
           "  -h, --help            print this help and quit\n"
           "controls (touch: the stick, the view and the buttons on screen):\n"
           "  walk                  W A S D or the arrow keys; the pad's left stick\n"
           "  look                  drag with any mouse button; F locks the pointer for free\n"
           "                        look (Esc lets it go); the pad's right stick\n"
           "  spray                 hold the left button on the view, or Space; the right\n"
           "                        trigger (a setting makes a press start and stop it)\n"
           "  nozzle                1 2 3 4; the pad's shoulders pick the previous or next\n"
           "  turn the fan, hint    R, H; X, Y on the pad\n"
           "  pause                 Esc (closes a dialog first); Start on the pad\n"
           "  menus                 Enter or A presses, Esc or B goes back; the d-pad or the\n"
           "                        left stick moves between the buttons\n"
           "  settings              the main menu's and the pause dialog's settings button:\n"
           "                        look sensitivity, inverted look, field of view, spray\n"
           "                        toggle, music and effects volume\n" +
           FoldersHelp();
}

// JW_VERSION is set by the build and has to be something that can be appended to a string, such as
// a quoted literal.
std::string VersionText() {
#ifdef JW_VERSION
    return std::string("jetwash ") + JW_VERSION;
#else
    return "jetwash (development build)";
#endif
}

}  // namespace app
