/*
 * Checks the game state against the preference store: what a first start holds, which stored
 * values count, how the mission index is clamped and what the catalogues contain. The state
 * belongs to a FakeShell and is filled by three Init methods, which read the store, so SetUp opens
 * it on a scratch folder before the test body runs. Values placed in the store have to be there
 * before the matching Init call.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"
#include "game/data/GameState.h"
#include "tests/common/ScratchDir.h"
#include "tests/game/data/FakeShell.h"

namespace game {
namespace {

namespace fs = std::filesystem;

// A fresh store in a folder of its own for every test.
class GameStateTest : public ::testing::Test {
  protected:
    fs::path dir;
    testkit::FakeShell shell;
    // Bound to a member of shell, so it has to be declared after it.
    GameState& state = shell.state;

    void SetUp() override {
        engine::Log::SetQuiet(true);
        dir = ::testkit::MakeScratchDir("jw-state");
        // If the store does not open, the test body is skipped, but TearDown still runs.
        ASSERT_TRUE(engine::Prefs::Instance().Open(dir));
    }
    void TearDown() override {
        // Closed before the folder that holds its file is removed.
        engine::Prefs::Instance().Close();
        ::testkit::RemoveScratchDir(dir);
        engine::Log::SetQuiet(false);
    }
    engine::Prefs& Store() { return engine::Prefs::Instance(); }
};

// No Init method has run, so the catalogues are empty, not merely locked.
TEST_F(GameStateTest, AFreshStateHoldsNothingYet) {
    EXPECT_EQ(state.Coin(), 0);
    EXPECT_EQ(state.WaterGunIndex(), 0);
    EXPECT_EQ(state.MissionIndex(), 0);
    EXPECT_EQ(state.MissionTime(), 0);
    EXPECT_TRUE(state.EquipDatas().empty());
    EXPECT_TRUE(state.MissionDatas().empty());
}

struct ClampRow {
    int stored;
    bool catalogueFilled;
    int read;
};
class MissionIndexTest : public GameStateTest, public ::testing::WithParamInterface<ClampRow> {};

// The first read replaces the raw value: 8 is stored as 8, reads as 7 and is 7 from then on.
// Without a catalogue the upper bound is 7 as well.
TEST_P(MissionIndexTest, ReadClampsAndKeepsTheClampedValue) {
    const auto& r = GetParam();
    if (r.catalogueFilled) state.InitMissionData();
    state.SetMissionIndex(r.stored);
    EXPECT_EQ(state.RawMissionIndex(), r.stored);  // written unclamped
    EXPECT_EQ(state.MissionIndex(), r.read);
    EXPECT_EQ(state.RawMissionIndex(), r.read);
}

INSTANTIATE_TEST_SUITE_P(GameState, MissionIndexTest,
                         ::testing::Values(ClampRow{8, true, 7}, ClampRow{-3, true, 0},
                                           ClampRow{5, true, 5}, ClampRow{7, true, 7},
                                           ClampRow{9, false, 7}, ClampRow{-1, false, 0}));

TEST_F(GameStateTest, AFreshInstallOwnsTheFirstGunAndOpensTheFirstMission) {
    state.InitPlayerData();
    state.InitEquipData();
    state.InitMissionData();
    EXPECT_EQ(state.Coin(), 0);
    ASSERT_EQ(state.EquipDatas().size(), 10u);
    ASSERT_EQ(state.MissionDatas().size(), 8u);
    for (std::size_t i = 0; i < 10; ++i) EXPECT_EQ(state.EquipDatas()[i].IsUnlock, i == 0) << i;
    for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(state.MissionDatas()[i].IsUnlock, i == 0) << i;
    // The first gun's owned flag lives under "EquipData110", not "EquipData0". Both flags are in
    // the store although nothing was bought or won, so the Init methods write them.
    EXPECT_EQ(Store().GetInt("EquipData110"), 1);
    EXPECT_EQ(Store().GetInt("Mission0"), 1);
}

// Covers damaged, missing and odd values in one start: gun 0 and mission 0 open whatever is
// stored, and the others only for a stored 1.
TEST_F(GameStateTest, StoredValuesAreReadOnceAtStart) {
    Store().SetInt("Coin_0", 1500);
    Store().SetInt("EquipData110", 0);  // erased or damaged: opened again
    Store().SetInt("EquipData9", 1);
    Store().SetInt("EquipData3", 2);  // only 1 means owned
    Store().DeleteKey("Mission0");
    Store().SetInt("Mission4", 1);
    state.InitPlayerData();
    state.InitEquipData();
    state.InitMissionData();
    EXPECT_EQ(state.Coin(), 1500);
    EXPECT_TRUE(state.EquipDatas()[0].IsUnlock);
    EXPECT_TRUE(state.EquipDatas()[9].IsUnlock);
    EXPECT_FALSE(state.EquipDatas()[3].IsUnlock);
    EXPECT_TRUE(state.MissionDatas()[0].IsUnlock);
    EXPECT_TRUE(state.MissionDatas()[4].IsUnlock);
    EXPECT_FALSE(state.MissionDatas()[1].IsUnlock);

    // A later change to the store must not reach the running game, which keeps its own balance.
    Store().SetInt("Coin_0", 9);
    EXPECT_EQ(state.Coin(), 1500) << "the balance is the field's from now on";
}

TEST_F(GameStateTest, CataloguesCarryTheirPricesAndTitles) {
    state.InitEquipData();
    state.InitMissionData();
    // Listed by gun index, so a swapped pair of entries fails as surely as a wrong price.
    const int prices[] = {2000, 3000, 4000, 5000, 5000, 5000, 5000, 5000, 5000, 10000};
    for (std::size_t i = 0; i < 10; ++i) EXPECT_EQ(state.EquipDatas()[i].EquipCost(), prices[i]);
    EXPECT_EQ(state.MissionDatas()[0].MissionName(), "Dumpmoor");
    EXPECT_EQ(state.MissionDatas()[7].MissionName(), "Cumbry");
    EXPECT_EQ(state.MissionDatas()[6].Stars, 5);
}

// A second Init must refill the lists, not append to them, or there would be 20 guns and 16
// missions.
TEST_F(GameStateTest, StartingTwiceDoesNotDoubleTheCatalogues) {
    state.InitEquipData();
    state.InitEquipData();
    state.InitMissionData();
    state.InitMissionData();
    EXPECT_EQ(state.EquipDatas().size(), 10u);
    EXPECT_EQ(state.MissionDatas().size(), 8u);
}

}  // namespace
}  // namespace game
