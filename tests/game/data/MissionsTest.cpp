/*
 * Checks how missions are opened, selected, loaded and paid for. Calls go to the GameState of a
 * FakeShell, which records the scene and prefab loads asked of it, while OnDisk reads the stored
 * flags through a connection of its own. Most cases probe the ends of the range 0 to 7, where an
 * index is clamped and no key outside that range may be written.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FakeShell.h"
#include "StoreFixture.h"
#include "engine/core/Engine.h"
#include "game/data/GameState.h"
#include "game/data/PrefsManager.h"

namespace game {
namespace {

class MissionsTest : public test::StoreTest {
  protected:
    testkit::FakeShell shell;
    GameState& state = shell.state;

    void SetUp() override {
        // The base opens the store, which InitMissionData needs.
        StoreTest::SetUp();
        state.InitMissionData();
    }
    // A snapshot of all unlock flags, so one comparison also catches a mission opened by mistake.
    std::vector<bool> Open() const {
        std::vector<bool> out;
        for (const auto& m : state.MissionDatas()) out.push_back(m.IsUnlock);
        return out;
    }
};

TEST_F(MissionsTest, UnlockMissionClampsItsIndex) {
    struct Row {
        int asked, opened;
    };
    // An index of 12 or 8 opens mission 7, and -1 or INT_MIN opens mission 0.
    for (auto row : {Row{12, 7}, Row{-1, 0}, Row{3, 3}, Row{8, 7}, Row{INT_MIN, 0}}) {
        state.UnlockMission(row.asked);
        EXPECT_TRUE(state.MissionDatas()[static_cast<std::size_t>(row.opened)].IsUnlock)
            << row.asked;
        EXPECT_EQ(OnDisk("Mission" + std::to_string(row.opened)), 1) << row.asked;
    }
    // The key must be built from the clamped index; the raw one would leave stray entries behind.
    EXPECT_EQ(OnDisk("Mission12"), std::nullopt);
    EXPECT_EQ(OnDisk("Mission-1"), std::nullopt);
    // Only 0, 3 and 7 are open: the rows' targets, with mission 0 open from the start.
    EXPECT_EQ(Open(), (std::vector<bool>{true, false, false, true, false, false, false, true}));
}

TEST_F(MissionsTest, NextMissionSelectsOpensStoresAndLoads) {
    state.SetMissionIndex(3);
    state.NextMission();
    EXPECT_EQ(state.MissionIndex(), 4);
    EXPECT_TRUE(state.MissionDatas()[4].IsUnlock);
    EXPECT_EQ(OnDisk("Mission4"), 1);
    EXPECT_EQ(shell.asyncLoads, std::vector<std::string>{"Main"});
}

// 7 + 1 is held at 7. The last mission is still opened and the scene still loaded, so the player
// gets the same mission again.
TEST_F(MissionsTest, NextMissionFromTheLastReloadsTheLast) {
    state.SetMissionIndex(7);
    state.NextMission();
    EXPECT_EQ(state.MissionIndex(), 7);
    EXPECT_EQ(Open(), (std::vector<bool>{true, false, false, false, false, false, false, true}));
    EXPECT_EQ(OnDisk("Mission8"), std::nullopt);
    EXPECT_EQ(shell.asyncLoads, std::vector<std::string>{"Main"});
}

TEST_F(MissionsTest, OpenedMissionsAreOpenAtTheNextStart) {
    state.UnlockMission(1);
    state.UnlockMission(2);
    Reopen();
    // A second shell on the reopened store stands for the next start of the game; nothing is
    // carried over in memory.
    testkit::FakeShell next;
    next.state.InitMissionData();
    // No index was selected in this state: with missions 0, 1 and 2 open it gives 2.
    EXPECT_EQ(next.state.GetCurMissonIndex(), 2);
    EXPECT_TRUE(next.state.MissionDatas()[2].IsUnlock);
}

// The number in a template's name is not the mission index: index 3 asks for 5_Sarnby. Indices -4
// and 9 fall back to the templates of missions 0 and 7.
TEST_F(MissionsTest, GetMissionPrefabAsksForTheClampedTemplateCached) {
    for (int index : {0, 3, -4, 9}) state.GetMissionPrefab(index);
    EXPECT_EQ(
        shell.prefabLoads,
        (std::vector<std::string>{"Prefab/CleanPrefab/0_Rubbish", "Prefab/CleanPrefab/5_Sarnby",
                                  "Prefab/CleanPrefab/0_Rubbish", "Prefab/CleanPrefab/7_Lindel"}));
}

// The method is static and touches the store alone, so flags already loaded keep their value:
// mission 1 stays locked after a 1 is written, and mission 0 stays open after a 0.
TEST_F(MissionsTest, SetAllMissionWritesEveryKeyAndLeavesTheCatalogue) {
    GameState::SetAllMission({"Mission1", "Mission2", "Mission3"}, true);
    EXPECT_EQ(OnDisk("Mission1"), 1);
    EXPECT_EQ(OnDisk("Mission3"), 1);
    EXPECT_FALSE(state.MissionDatas()[1].IsUnlock);
    GameState::SetAllMission({"Mission1", "Mission0"}, false);
    EXPECT_EQ(OnDisk("Mission1"), 0);
    EXPECT_EQ(OnDisk("Mission0"), 0);
    EXPECT_TRUE(state.MissionDatas()[0].IsUnlock);
}

TEST_F(MissionsTest, RewardsFollowTheSelectedMissionAndItsTime) {
    // The two bonuses draw from this engine's random, so it has to live as long as they are asked
    // for.
    engine::Engine engine;
    engine.GetRandom().Seed(99);
    state.SetMissionIndex(0);
    state.SetMissionTime(90);
    EXPECT_EQ(state.GetRewardMissionEarn(), 1000);
    EXPECT_EQ(state.GetRewardTime(), 200);
    // The limit itself still pays: 90 seconds give 200, 91 give nothing.
    state.SetMissionTime(91);
    EXPECT_EQ(state.GetRewardTime(), 0);

    state.SetMissionIndex(12);  // read clamped to the last mission
    state.SetMissionTime(120);
    EXPECT_EQ(state.GetRewardMissionEarn(), 5000);
    EXPECT_EQ(state.GetRewardTime(), 800);
    state.SetMissionTime(121);
    EXPECT_EQ(state.GetRewardTime(), 0);
    // The drawn bonuses of the last mission lie from 780 to 5019, both ends included.
    for (int n = 0; n < 1000; ++n) {
        int q = state.GetRewardQuality(), a = state.GetRewardAccuracy();
        ASSERT_GE(q, 780);
        ASSERT_LE(q, 5019);
        ASSERT_GE(a, 780);
        ASSERT_LE(a, 5019);
    }
}

// The bonuses come from the engine's random, so a seeded run pays the same again.
TEST_F(MissionsTest, TheSameSeedPaysTheSameBonuses) {
    // Each call builds and seeds its own engine, so no draw depends on those made before it.
    auto draws = [&](std::uint64_t seed) {
        engine::Engine engine;
        engine.GetRandom().Seed(seed);
        std::vector<int> out;
        for (int n = 0; n < 8; ++n) {
            out.push_back(state.GetRewardQuality());
            out.push_back(state.GetRewardAccuracy());
        }
        return out;
    };
    state.SetMissionIndex(6);
    EXPECT_EQ(draws(5), draws(5));
    EXPECT_NE(draws(5), draws(6));
}

}  // namespace
}  // namespace game
