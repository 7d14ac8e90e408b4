#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace app {

struct Options;

// Where the game's content is looked for, in order; the first folder that holds the scenes
// is used. A folder named by --assets or $JETWASH_ASSETS is the only one looked at.
struct AssetsPlace {
    std::string why;  // "--assets", "$JETWASH_ASSETS", "installed", "build"
    std::filesystem::path folder;
};
std::vector<AssetsPlace> AssetsPlaces(const Options& options);

// True when `folder` holds the game's scenes.
bool HoldsContent(const std::filesystem::path& folder);

// The folder the program runs from (/proc/self/exe), or empty where that is not known.
std::filesystem::path ProgramFolder();

// The lines of --help that name every folder the game looks in, resolved for this run.
std::string FoldersHelp();

}  // namespace app
