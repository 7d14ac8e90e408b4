// Every kind of content file removed or damaged in turn, on a copy of the built content:
// the real program starts, or refuses with a line naming the file; it never crashes. Each
// file is met by the runs that read it: a mission object's files by a look at that object,
// the rest by a start in the first mission and a start through the health screen to the
// menus. CTest runs one file of each kind; JW_EVERY_ASSET=1 test_e2e_headless
// --gtest_filter='*DamagedAsset*' runs every file of the content.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>

#include "Run.h"

namespace fs = std::filesystem;

namespace {

struct Damage {
    const char* name;
    // Writes the damaged file (or nothing: removed) from the original bytes.
    void (*apply)(const fs::path& file, const std::string& original);
};

void Removed(const fs::path&, const std::string&) {}
void Halved(const fs::path& file, const std::string& original) {
    std::ofstream(file, std::ios::binary) << original.substr(0, original.size() / 2);
}
void Scrambled(const fs::path& file, const std::string& original) {
    // The same length with every 7th byte changed: headers and syntax break, sizes stay.
    std::string bytes = original;
    std::mt19937 rng(7);
    for (std::size_t i = 0; i < bytes.size(); i += 7) bytes[i] = static_cast<char>(rng());
    std::ofstream(file, std::ios::binary) << bytes;
}
void Emptied(const fs::path& file, const std::string&) {
    std::ofstream{file};
}
void FolderInstead(const fs::path& file, const std::string&) {
    fs::create_directories(file);
}

// The first file with `ext` in a folder of the content, by name.
std::string FirstIn(const std::string& folder, const std::string& ext) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(fs::path(JW_TEST_ASSETS) / folder))
        if (e.path().extension() == ext) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names.empty() ? std::string("missing") + ext : names.front();
}

const Damage Damages[] = {{"removed", Removed},
                          {"halved", Halved},
                          {"scrambled", Scrambled},
                          {"emptied", Emptied},
                          {"a folder in its place", FolderInstead}};

// The runs that read `rel`: a mission object's file ("3_Quarn" starts its name, as in
// "3_Quarn_Parts.png") is met by a look at that object, the first one's by its mission too.
std::vector<std::vector<std::string>> RunsFor(const std::string& rel) {
    const std::string stem = fs::path(rel).filename().string();
    if (stem.size() > 2 && std::isdigit(static_cast<unsigned char>(stem[0])) && stem[1] == '_') {
        const std::string object = stem.substr(0, stem.find_first_of("._", 2));
        std::vector<std::vector<std::string>> runs = {{"--view", object, "--frames", "20"}};
        if (stem[0] == '0') runs.push_back({"--mission", "0", "--frames", "40"});
        return runs;
    }
    return {{"--mission", "0", "--frames", "40"}, {"--seconds", "3"}};
}

// One file of each kind, or with JW_EVERY_ASSET set, every file of the built content.
std::vector<std::string> Files() {
    if (const char* every = std::getenv("JW_EVERY_ASSET"); every && *every && *every != '0') {
        std::vector<std::string> all;
        for (const auto& e : fs::recursive_directory_iterator(JW_TEST_ASSETS))
            if (e.is_regular_file() && e.path().filename() != "README.md")
                all.push_back(fs::relative(e.path(), JW_TEST_ASSETS).generic_string());
        std::sort(all.begin(), all.end());
        return all;
    }
    return {"Scenes/Main.scene.json",
            "Scenes/Start.scene.json",
            "Scenes/Health.scene.json",
            "Prefab/UIPrefab/NozzleBtn.prefab.json",
            "Prefab/UIPrefab/StartPanel.prefab.json",
            "Prefab/CleanPrefab/0_Rubbish.prefab.json",
            "Prefab/CleanPrefab/3_Quarn.prefab.json",
            "Prefab/Street/Street.prefab.json",
            "Prefab/GunPrefab/WaterGun_0.prefab.json",
            "Models/Clean/0_Rubbish.mesh",
            "Models/Clean/6_Trell.mesh",
            "Models/Guns/WaterGun_0.mesh",
            "Textures/Dirt/0_Rubbish.png",
            "Textures/Dirt/0_Rubbish_Parts.png",
            "Textures/Brush.png",
            "Sprites/UI/" + FirstIn("Sprites/UI", ".png"),
            "Audios/Audio_B.wav",
            "Audios/MainBgm.wav",
            "Data/StreetLayout.json",
            "Materials/GuideMask.material.json",
            "config/host.json",
            "Prefab/ParticlePrefab/SpraySmoke.prefab.json"};
}

class DamagedAssetTest : public ::testing::TestWithParam<std::string> {};

TEST_P(DamagedAssetTest, TheGameStartsOrRefusesNamingTheFile) {
    const std::string rel = GetParam();
    const fs::path source = fs::path(JW_TEST_ASSETS) / rel;
    ASSERT_TRUE(fs::is_regular_file(source)) << source;
    std::string original;
    {
        std::ifstream in(source, std::ios::binary);
        original.assign(std::istreambuf_iterator<char>(in), {});
    }
    std::string tag = rel;
    for (char& c : tag)
        if (c == '/' || c == '.') c = '_';
    const fs::path dir = FreshFolder("damaged-asset-" + tag);
    const fs::path copy = dir / "assets";
    // Links, not copies: a damaged file is a new file, so the build's content stays intact.
    fs::copy(JW_TEST_ASSETS, copy,
             fs::copy_options::recursive | fs::copy_options::create_hard_links);
    const fs::path target = copy / rel;
    const std::string stem = fs::path(rel).filename().string();

    for (const auto& damage : Damages) {
        fs::remove_all(target);
        damage.apply(target, original);
        for (const auto& run : RunsFor(rel)) {
            SCOPED_TRACE(rel + " " + damage.name + ", " + run[0] + " " + run[1]);
            fs::remove_all(dir / "data");
            std::vector<std::string> args = {
                "--headless",           "--seed", "3", "--assets", copy.string(), "--data-dir",
                (dir / "data").string()};
            args.insert(args.end(), run.begin(), run.end());
            auto r = RunProgram(args);
            EXPECT_LT(r.status, 2) << "no crash, no sanitizer report:\n" << r.output;
            EXPECT_EQ(r.output.find("runtime error"), std::string::npos) << r.output;
            EXPECT_EQ(r.output.find("Sanitizer"), std::string::npos) << r.output;
            if (r.status != 0) {
                // Refused: the program's own last word names the file.
                EXPECT_NE(r.output.find(stem), std::string::npos) << r.output;
            }
        }
    }
    fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Content, DamagedAssetTest, ::testing::ValuesIn(Files()),
                         [](const auto& row) {
                             std::string n = row.param;
                             for (char& c : n)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return n;
                         });

}  // namespace
