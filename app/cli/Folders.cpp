/*
 * Builds the list of folders where game content may lie and the help text that shows how those
 * folders resolve. Both start from the environment and the running program's own location, and an
 * empty path stands for "not known" throughout. Nothing is cached, so each call reads the
 * environment and the program link again.
 */
#include "app/cli/Folders.h"

#include <cstdlib>
#include <system_error>

#include "app/cli/Options.h"

namespace app {

namespace fs = std::filesystem;

namespace {

// An unset variable and one set to nothing both come back as an empty string, so callers treat
// `JETWASH_ASSETS=` as not set.
std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

// An installed program keeps its content in <prefix>/share/jetwash/assets beside
// <prefix>/bin, wherever the prefix was moved to.
#ifdef JW_INSTALLED_ASSETS
constexpr const char* InstalledFromProgram = JW_INSTALLED_ASSETS;
#else
constexpr const char* InstalledFromProgram = "../share/jetwash/assets";
#endif

// The join is tidied as text only: /opt/jw/bin gives /opt/jw/share/jetwash/assets, whether or not
// that folder exists. Without the check for an empty `bin`, the relative path would be taken from
// the working folder.
fs::path InstalledAssets() {
    fs::path bin = ProgramFolder();
    if (bin.empty()) return {};
    return (bin / InstalledFromProgram).lexically_normal();
}

std::string Shown(const fs::path& p) {
    return p.empty() ? "(unknown)" : p.string();
}

}  // namespace

fs::path ProgramFolder() {
#ifdef __EMSCRIPTEN__
    return {};
#else
    // With an error code a missing /proc gives an empty path instead of an exception.
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : exe.parent_path();
#endif
}

bool HoldsContent(const fs::path& folder) {
    std::error_code ec;
    return !folder.empty() && fs::is_regular_file(folder / "Scenes" / "Start.scene.json", ec);
}

std::vector<AssetsPlace> AssetsPlaces(const Options& options) {
    if (!options.assetsDir.empty()) return {{"--assets", options.assetsDir}};
    if (auto env = Env("JETWASH_ASSETS"); !env.empty()) return {{"$JETWASH_ASSETS", env}};
    std::vector<AssetsPlace> out;
    // The installed place goes in before the build's, and only if the program's folder is known.
    if (auto installed = InstalledAssets(); !installed.empty())
        out.push_back({"installed", installed});
#ifdef JW_ASSETS_DIR
    out.push_back({"build", JW_ASSETS_DIR});
#endif
    return out;
}

std::string FoldersHelp() {
    std::string home = Env("HOME"), xdg = Env("XDG_DATA_HOME");
    // A relative $XDG_DATA_HOME is ignored, as the XDG base directory rules ask, so the help shows
    // it as not usable.
    fs::path xdgData =
        !xdg.empty() && fs::path(xdg).is_absolute() ? fs::path(xdg) / "jetwash" : fs::path();
    fs::path homeData = home.empty() ? fs::path() : fs::path(home) / ".local/share/jetwash";
    std::string text =
        "folders (the first that applies is used):\n"
        "  saves and the log (jetwash.log, rotated to jetwash.log.1 to .3):\n"
        "    --data-dir DIR\n"
        "    $JETWASH_DATA_DIR" +
        (Env("JETWASH_DATA_DIR").empty() ? std::string(" (not set)")
                                         : " = " + Env("JETWASH_DATA_DIR")) +
        "\n"
        "    $XDG_DATA_HOME/jetwash" +
        (xdgData.empty() ? std::string(" ($XDG_DATA_HOME not set or not absolute)")
                         : " = " + xdgData.string()) +
        "\n"
        "    ~/.local/share/jetwash = " +
        Shown(homeData) +
        "\n"
        "  content (the folder with Scenes/Start.scene.json):\n"
        "    --assets DIR\n"
        "    $JETWASH_ASSETS" +
        (Env("JETWASH_ASSETS").empty() ? std::string(" (not set)")
                                       : " = " + Env("JETWASH_ASSETS")) +
        "\n"
        "    " +
        InstalledFromProgram + " from the program = " + Shown(InstalledAssets()) + "\n";
#ifdef JW_ASSETS_DIR
    text += std::string("    the build's assets = ") + JW_ASSETS_DIR + "\n";
#endif
    return text;
}

}  // namespace app
