/*
 * Pins the game's constant tables, path helpers and enum names to literal values, so an accidental
 * edit to one of them fails a test. The per-mission tables are parallel arrays that share one
 * index; a parameterized test reads the same position in each of them and compares it with one
 * row. The remaining tests check the table lengths, single constants, the paths built from
 * prefixes, and the conversions between enums and text.
 */
#include <gtest/gtest.h>

#include <set>

#include "game/data/Constants.h"

namespace game {
namespace {

// One mission gathered from all the parallel tables. Only x of the player position is listed,
// because y is 1.2 and z is 18 for all the missions.
struct MissionRow {
    int index;
    std::string_view path;
    std::size_t lines;
    Character speaker;
    float x;
    int rate, reward, timeReward, needTime;
};
void PrintTo(const MissionRow& r, std::ostream* os) {
    *os << "mission " << r.index;
}

class MissionTableTest : public ::testing::TestWithParam<MissionRow> {};

TEST_P(MissionTableTest, RowHoldsTheMissionsValues) {
    const MissionRow& r = GetParam();
    const auto i = static_cast<std::size_t>(r.index);
    EXPECT_EQ(Constants::PathMissions[i], r.path);
    EXPECT_EQ(Constants::Dialog[i].size(), r.lines);
    EXPECT_EQ(Constants::Characters[i], r.speaker);
    // The comparison is exact, so the literals here must be floats, as 1.2f and the double 1.2 are
    // different values.
    EXPECT_EQ(Constants::PlayerMissionPos[i], glm::vec3(r.x, 1.2f, 18.0f));
    EXPECT_EQ(Constants::MissonRate[i], r.rate);
    EXPECT_EQ(Constants::MissonRewrd[i], r.reward);
    EXPECT_EQ(Constants::MissonTimeReward[i], r.timeReward);
    EXPECT_EQ(Constants::MissonNeedTime[i], r.needTime);
    // The line count alone would accept a blank line, so each one is checked for text.
    for (auto line : Constants::Dialog[i]) EXPECT_FALSE(line.empty());
}

// The number in a prefab name is not always the mission's index: missions 3, 4 and 5 use the
// prefabs numbered 5, 3 and 4. A path therefore has to come from the table and cannot be built
// from the index.
INSTANTIATE_TEST_SUITE_P(
    Constants, MissionTableTest,
    ::testing::Values(
        MissionRow{0, "Prefab/CleanPrefab/0_Rubbish", 3, Character::Lindel, -8.0f, 30, 1000, 200,
                   90},
        MissionRow{1, "Prefab/CleanPrefab/1_Car", 4, Character::Morrow, 3.0f, 25, 2000, 450, 90},
        MissionRow{2, "Prefab/CleanPrefab/2_Kovo", 4, Character::Tobble, -8.0f, 40, 2000, 450, 90},
        MissionRow{3, "Prefab/CleanPrefab/5_Sarnby", 4, Character::Tobble, 17.0f, 25, 3000, 450,
                   120},
        MissionRow{4, "Prefab/CleanPrefab/3_Quarn", 4, Character::Quarn, -15.5f, 60, 3000, 600,
                   120},
        MissionRow{5, "Prefab/CleanPrefab/4_Dunmere", 4, Character::Morrow, 13.5f, 55, 3000, 600,
                   120},
        MissionRow{6, "Prefab/CleanPrefab/6_Trell", 3, Character::Vesk, -31.0f, 65, 5000, 800, 120},
        MissionRow{7, "Prefab/CleanPrefab/7_Lindel", 4, Character::Lindel, 0.0f, 55, 5000, 800,
                   120}),
    [](const auto& row) { return "Mission" + std::to_string(row.param.index); });

// The tables are indexed together, so a mission added to one must be added to all of them and to
// MissionCount.
TEST(ConstantsTest, EveryMissionTableHasEightEntries) {
    EXPECT_EQ(Constants::MissionCount, 8);
    EXPECT_EQ(Constants::PathMissions.size(), 8u);
    EXPECT_EQ(Constants::Dialog.size(), 8u);
    EXPECT_EQ(Constants::Characters.size(), 8u);
    EXPECT_EQ(Constants::PlayerMissionPos.size(), 8u);
    EXPECT_EQ(Constants::MissonRate.size(), 8u);
    EXPECT_EQ(Constants::MissonRewrd.size(), 8u);
    EXPECT_EQ(Constants::MissonTimeReward.size(), 8u);
    EXPECT_EQ(Constants::MissonNeedTime.size(), 8u);
    // Missions 0 and 2 share a position on purpose of the table, both with x at -8, so positions
    // cannot serve to tell missions apart.
    EXPECT_EQ(Constants::PlayerMissionPos[0], Constants::PlayerMissionPos[2]);
    // A set drops duplicates, so a size of 8 means that no two missions use the same prefab.
    EXPECT_EQ(
        std::set<std::string_view>(Constants::PathMissions.begin(), Constants::PathMissions.end())
            .size(),
        8u);
}

TEST(ConstantsTest, NamesNumbersAndPaths) {
    EXPECT_EQ(Constants::StartScene, "Start");
    EXPECT_EQ(Constants::MainScene, "Main");
    EXPECT_EQ(Constants::PlayerMoveSpeed, 3);
    EXPECT_EQ(Constants::ScreenOPDistance, 90);
    EXPECT_EQ(Constants::KEY_AGREEPRIVACY, "KEY_AGREEPRIVACY");
    EXPECT_EQ(Constants::PathSmokeParticlePrefab, "Prefab/ParticlePrefab/SpraySmoke");
    EXPECT_EQ(Constants::PathSmokeParticlePrefab_2, "Prefab/ParticlePrefab/SpraySmoke_2");
    EXPECT_EQ(Constants::PathAudio_D, "Audios/Audio_D");
    EXPECT_EQ(Constants::PathAudio_BtnClick, "Audios/ButtonClick");
    EXPECT_EQ(Constants::PathNozzlePrefab, "Prefab/UIPrefab/NozzleBtn");
    EXPECT_EQ(Constants::PathMissonAccuracyIcon, "Sprites/EmptyStar");
}

// Each helper appends an index or a character's name to a fixed prefix. GunPrefabPath(3) ends in
// "WaterGun_3", while MissionSpritePath(4) ends in the bare number.
TEST(ConstantsTest, PrefixesCompleteAsTheirUsersBuildThem) {
    EXPECT_EQ(Constants::GunPrefabPath(3), "Prefab/GunPrefab/WaterGun_3");
    EXPECT_EQ(Constants::WaterGunSpritePath(2), "Sprites/WaterGun/WaterGun_2");
    EXPECT_EQ(Constants::AvatarSpritePath(Character::Lindel), "Sprites/Avatar/Lindel");
    EXPECT_EQ(Constants::NozzleSpritePath(1), "Sprites/WaterGun/Nozzle_1");
    EXPECT_EQ(Constants::MissionSpritePath(4), "Sprites/Mission/4");
}

TEST(EnumsTest, NamesAreTheKeyStemsAndSpriteNames) {
    EXPECT_EQ(ToString(PrefsType::Coin_0), "Coin_0");
    EXPECT_EQ(ToString(PrefsType::EquipData), "EquipData");
    EXPECT_EQ(ToString(PrefsType::Mission), "Mission");
    // Fixes the numeric value as well as the name: a state inserted before Pause would shift it to
    // 6 and fail here.
    EXPECT_EQ(static_cast<int>(PanelState::Pause), 5);
    EXPECT_EQ(ToString(PanelState::LevelSelections), "LevelSelections");
    EXPECT_EQ(PanelStateFromString("Win"), PanelState::Win);
    // The lookup is case-sensitive, and an unknown name gives an empty optional instead of a
    // default state.
    EXPECT_EQ(PanelStateFromString("win"), std::nullopt);
    const std::pair<Character, const char*> speakers[] = {{Character::Tobble, "Tobble"},
                                                          {Character::Quarn, "Quarn"},
                                                          {Character::Vesk, "Vesk"},
                                                          {Character::Morrow, "Morrow"},
                                                          {Character::Lindel, "Lindel"}};
    // Converts each speaker both ways. The name is also part of the avatar path, so renaming one
    // means renaming its sprite.
    for (auto [c, name] : speakers) {
        EXPECT_EQ(ToString(c), name);
        EXPECT_EQ(CharacterFromString(name), c);
    }
}

}  // namespace
}  // namespace game
