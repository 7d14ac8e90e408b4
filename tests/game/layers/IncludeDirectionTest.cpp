// The game's folders depend one way. A folder may include its own files and those of a
// folder on a lower level, never one on its own level or above:
//
//   level 0   services, ads      (beside each other)
//   level 1   data               (state, catalogues, wallet; knows no panel)
//   level 2   guide, ui          (beside each other; the panels)
//   level 3   gameplay           (the mission opens the guide, the dialog and the panels)
//   level 4   shell              (the game manager: start-up, panel states, scene flow)
//   app/      may include any of them; engine/ includes none.
//
// Upward requests (a panel asking for a panel state, the wallet refreshing the money bar)
// go through GameShell (data) and the Panel interfaces (ui), which the shell implements.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

const std::map<std::string, int, std::less<>> Levels = {
    {"services", 0}, {"ads", 0},      {"data", 1},  {"guide", 2},
    {"ui", 2},       {"gameplay", 3}, {"shell", 4},
};

// The first folder below "game/" in a path like "game/ui/Panel.h", if any.
std::optional<std::string> GameFolder(const std::string& path) {
    if (path.rfind("game/", 0) != 0) return std::nullopt;
    const auto slash = path.find('/', 5);
    if (slash == std::string::npos || slash == 5) return std::nullopt;
    return path.substr(5, slash - 5);
}

// The path of a `#include "game/..."` (or <game/...>) line, if the line is one.
std::optional<std::string> IncludedGamePath(const std::string& line) {
    std::size_t i = line.find_first_not_of(" \t");
    if (i == std::string::npos || line[i] != '#') return std::nullopt;
    i = line.find_first_not_of(" \t", i + 1);
    if (i == std::string::npos || line.compare(i, 7, "include") != 0) return std::nullopt;
    i = line.find_first_not_of(" \t", i + 7);
    if (i == std::string::npos || (line[i] != '"' && line[i] != '<')) return std::nullopt;
    const char close = line[i] == '"' ? '"' : '>';
    const auto end = line.find(close, i + 1);
    if (end == std::string::npos) return std::nullopt;
    std::string target = line.substr(i + 1, end - i - 1);
    if (target.rfind("game/", 0) != 0) return std::nullopt;
    return target;
}

// The wrong-way includes of one file (`path` relative to the repository), as
// "line N: <included path>" with the reason.
std::vector<std::string> WrongWayIncludes(const std::string& path, const std::string& text) {
    std::vector<std::string> problems;
    const bool inEngine = path.rfind("engine/", 0) == 0;
    const auto from = GameFolder(path);
    std::istringstream lines(text);
    std::string line;
    for (int n = 1; std::getline(lines, line); ++n) {
        const auto included = IncludedGamePath(line);
        if (!included) continue;
        const std::string& target = *included;
        const std::string where = path + " line " + std::to_string(n) + ": " + target;
        if (inEngine) {
            problems.push_back(where + " (the engine knows no game)");
            continue;
        }
        if (!from) continue;  // app/, tests/, tools/ may use every game folder
        const auto to = GameFolder(target);
        auto fromLevel = Levels.find(*from);
        auto toLevel = to ? Levels.find(*to) : Levels.end();
        if (fromLevel == Levels.end() || toLevel == Levels.end()) {
            problems.push_back(where + " (a game folder without a level)");
            continue;
        }
        if (*to == *from) continue;
        if (toLevel->second >= fromLevel->second)
            problems.push_back(where + " (" + *from + " may not include " + *to + ")");
    }
    return problems;
}

struct Case {
    const char* name;
    const char* file;
    const char* include;
    bool allowed;
};
class DirectionRuleTest : public ::testing::TestWithParam<Case> {};

TEST_P(DirectionRuleTest, JudgesOneInclude) {
    const auto& c = GetParam();
    auto problems = WrongWayIncludes(c.file, std::string("#include \"") + c.include + "\"\n");
    EXPECT_EQ(problems.empty(), c.allowed) << ::testing::PrintToString(problems);
}

INSTANTIATE_TEST_SUITE_P(
    IncludeDirection, DirectionRuleTest,
    ::testing::Values(
        Case{"OwnFolder", "game/ui/StartPanel.cpp", "game/ui/Panel.h", true},
        Case{"UiUsesData", "game/ui/StartPanel.cpp", "game/data/GameShell.h", true},
        Case{"UiUsesAds", "game/ui/StartPanel.cpp", "game/ads/AndroidTool.h", true},
        Case{"GameplayUsesUi", "game/gameplay/PlayerController.cpp", "game/ui/TipPanel.h", true},
        Case{"ShellUsesUi", "game/shell/GameManager.cpp", "game/ui/Panel.h", true},
        Case{"DataUsesServices", "game/data/GameState.cpp", "game/services/ResourceStore.h", true},
        Case{"AppUsesShell", "app/Application.cpp", "game/shell/GameManager.h", true},
        Case{"DataUsesShell", "game/data/GameState.cpp", "game/shell/GameManager.h", false},
        Case{"DataUsesUi", "game/data/GameStateWallet.cpp", "game/ui/MoneyPanel.h", false},
        Case{"UiUsesShell", "game/ui/StartPanel.cpp", "game/shell/GameManager.h", false},
        Case{"UiUsesGuide", "game/ui/WinPanel.cpp", "game/guide/GuidePanel.h", false},
        Case{"GuideUsesGameplay", "game/guide/GuidePanel.cpp", "game/gameplay/Cleaning.h", false},
        Case{"GameplayUsesShell", "game/gameplay/CleanManager.cpp", "game/shell/GameManager.h",
             false},
        Case{"ServicesUsesAds", "game/services/ObjectPool.cpp", "game/ads/AdManager.h", false},
        Case{"AdsUsesData", "game/ads/AdManager.cpp", "game/data/GameShell.h", false},
        Case{"UnknownFolder", "game/ui/Panel.cpp", "game/extras/Thing.h", false},
        Case{"EngineUsesGame", "engine/ui/Button.cpp", "game/data/Constants.h", false}),
    [](const ::testing::TestParamInfo<Case>& row) { return std::string(row.param.name); });

TEST(IncludeDirection, ProblemsNameTheFileLineAndTarget) {
    auto problems = WrongWayIncludes("game/data/GameState.cpp",
                                     "#include <vector>\n"
                                     "#include \"game/data/GameState.h\"\n"
                                     "  #  include \"game/shell/GameManager.h\"\n"
                                     "// #include is mentioned here in passing\n"
                                     "#include <game/ui/Panel.h>\n"
                                     "#include \"engine/core/Engine.h\"\n");
    EXPECT_THAT(problems, ElementsAre("game/data/GameState.cpp line 3: game/shell/GameManager.h "
                                      "(data may not include shell)",
                                      "game/data/GameState.cpp line 5: game/ui/Panel.h "
                                      "(data may not include ui)"));
}

// Every source file of the game and the engine, as the repository holds it.
TEST(IncludeDirection, TheTreeIncludesOnlyDownward) {
    const fs::path source = JW_SOURCE_DIR;
    std::vector<std::string> problems;
    int files = 0;
    for (const char* top : {"game", "engine"}) {
        for (const auto& entry : fs::recursive_directory_iterator(source / top)) {
            const auto ext = entry.path().extension();
            if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
            ++files;
            std::ifstream in(entry.path());
            std::stringstream text;
            text << in.rdbuf();
            auto found =
                WrongWayIncludes(fs::relative(entry.path(), source).generic_string(), text.str());
            problems.insert(problems.end(), found.begin(), found.end());
        }
    }
    EXPECT_GT(files, 0) << "the sources were found";
    EXPECT_THAT(problems, IsEmpty());
}

TEST(IncludeDirection, EveryGameFolderHasALevel) {
    for (const auto& entry : fs::directory_iterator(fs::path(JW_SOURCE_DIR) / "game")) {
        if (!entry.is_directory()) continue;
        EXPECT_TRUE(Levels.count(entry.path().filename().string()))
            << entry.path().filename() << " needs a level in the include rule";
    }
}

}  // namespace
