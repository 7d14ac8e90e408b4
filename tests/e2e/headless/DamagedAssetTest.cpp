// Every kind of content file removed or damaged in turn, on a copy of the built content:
// the real program starts, or refuses with a line naming the file; it never crashes.
#include <gtest/gtest.h>

#include <cctype>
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

const Damage Damages[] = {{"removed", Removed},
                          {"halved", Halved},
                          {"scrambled", Scrambled},
                          {"emptied", Emptied},
                          {"a folder in its place", FolderInstead}};

class DamagedAssetTest : public ::testing::TestWithParam<const char*> {};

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
        SCOPED_TRACE(rel + " " + damage.name);
        fs::remove_all(target);
        damage.apply(target, original);
        fs::remove_all(dir / "data");
        auto r = RunProgram({"--headless", "--mission", "0", "--frames", "40", "--seed", "3",
                             "--assets", copy.string(), "--data-dir", (dir / "data").string()});
        EXPECT_LT(r.status, 2) << "no crash, no sanitizer report:\n" << r.output;
        EXPECT_EQ(r.output.find("runtime error"), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find("Sanitizer"), std::string::npos) << r.output;
        if (r.status != 0) {
            // Refused: the program's own last word names the file.
            EXPECT_NE(r.output.find(stem), std::string::npos) << r.output;
        }
    }
    fs::remove_all(dir);
}

// One of each kind the mission start reads: the scene, prefabs of the interface, the mission
// object and the street, a mesh, a dirt mask, a sprite, a sound, data, a material, settings.
INSTANTIATE_TEST_SUITE_P(Content, DamagedAssetTest,
                         ::testing::Values("Scenes/Main.scene.json", "Scenes/Start.scene.json",
                                           "Prefab/UIPrefab/NozzleBtn.prefab.json",
                                           "Prefab/CleanPrefab/0_Rubbish.prefab.json",
                                           "Prefab/Street/Street.prefab.json",
                                           "Models/Clean/0_Rubbish.mesh",
                                           "Textures/Dirt/0_Rubbish.png", "Textures/Brush.png",
                                           "Audios/Audio_B.wav", "Data/StreetLayout.json",
                                           "Materials/GuideMask.material.json", "config/host.json",
                                           "Prefab/ParticlePrefab/SpraySmoke.prefab.json"),
                         [](const auto& row) {
                             std::string n = row.param;
                             for (char& c : n)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return n;
                         });

}  // namespace
