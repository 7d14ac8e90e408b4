/*
 * Checks how the gun and mission lists are built from saved flags. A flag opens its entry only
 * when it is exactly 1, and loading a list writes a 1 for its first entry if that flag is missing
 * or holds something else. The tests set flags through PrefsManager or Prefs, load the catalogues,
 * and compare both the returned lists and the values on disk. CurMissonIndex is tested apart from
 * the store, on lists built by hand.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "StoreFixture.h"
#include "engine/prefs/Prefs.h"
#include "game/data/Catalogues.h"
#include "game/data/PrefsManager.h"

namespace game {
namespace {

using test::StoreTest;

// Reducing a list to its flags lets one expectation compare the whole catalogue, its length
// included.
std::vector<bool> Owned(const std::vector<EquipData>& guns) {
    std::vector<bool> out;
    for (const auto& g : guns) out.push_back(g.IsUnlock);
    return out;
}
std::vector<bool> Open(const std::vector<MissionData>& missions) {
    std::vector<bool> out;
    for (const auto& m : missions) out.push_back(m.IsUnlock);
    return out;
}

TEST_F(StoreTest, FreshInstallOwnsGunZeroAndOpensMissionZeroOnly) {
    auto guns = Catalogues::LoadEquipDatas();
    auto missions = Catalogues::LoadMissionDatas();
    std::vector<bool> gunZero(10, false), missionZero(8, false);
    gunZero[0] = missionZero[0] = true;
    EXPECT_EQ(Owned(guns), gunZero);
    EXPECT_EQ(Open(missions), missionZero);
    // Gun 0 uses the key "EquipData110", while the other guns use their own index, such as
    // "EquipData9". That is why "EquipData0" is expected to be absent below.
    EXPECT_EQ(OnDisk("EquipData110"), 1);
    EXPECT_EQ(OnDisk("Mission0"), 1);
    // Nothing else is written at start.
    EXPECT_EQ(OnDisk("EquipData0"), std::nullopt);
    EXPECT_EQ(OnDisk("EquipData1"), std::nullopt);
    EXPECT_EQ(OnDisk("Mission1"), std::nullopt);
    EXPECT_EQ(OnDisk("Coin_0"), std::nullopt);
}

TEST_F(StoreTest, CataloguesCarryPricesTitlesAndStars) {
    auto guns = Catalogues::LoadEquipDatas();
    const int costs[] = {2000, 3000, 4000, 5000, 5000, 5000, 5000, 5000, 5000, 10000};
    // This has to stop the test on a mismatch, since the loop indexes costs by the size of guns.
    ASSERT_EQ(guns.size(), 10u);
    for (std::size_t i = 0; i < guns.size(); ++i) EXPECT_EQ(guns[i].EquipCost(), costs[i]) << i;

    auto missions = Catalogues::LoadMissionDatas();
    const char* names[] = {"Dumpmoor", "Ferrowick", "Tessaly", "Orrin",
                           "Pellam",   "Garvel",    "Ystrad",  "Cumbry"};
    const int stars[] = {2, 3, 2, 4, 3, 3, 5, 5};
    ASSERT_EQ(missions.size(), 8u);
    for (std::size_t i = 0; i < missions.size(); ++i) {
        EXPECT_EQ(missions[i].MissionName(), names[i]) << i;
        EXPECT_EQ(missions[i].Stars, stars[i]) << i;
    }
}

// Deleted, or stored as something other than 1, the first gun and mission come back.
TEST_F(StoreTest, FirstGunAndMissionComeBackAfterDeletionOrDamage) {
    // Loading once writes both first flags, so the "deleted" row has something to delete.
    Catalogues::LoadEquipDatas();
    Catalogues::LoadMissionDatas();
    struct Row {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing and reach the
        // store through static access.
        void (*spoil)();
    };
    const Row rows[] = {
        {"deleted",
         [] {
             engine::Prefs::Instance().DeleteKey("EquipData110");
             engine::Prefs::Instance().DeleteKey("Mission0");
         }},
        {"stored 0",
         [] {
             PrefsManager::SetInt("EquipData110", 0);
             PrefsManager::SetInt("Mission0", 0);
         }},
        {"stored as text",
         [] {
             PrefsManager::SetString("EquipData110", "x");
             PrefsManager::SetString("Mission0", "x");
         }},
    };
    // Each pass ends with both flags back at 1, so every row spoils the same starting state.
    for (const auto& row : rows) {
        row.spoil();
        Reopen();
        EXPECT_TRUE(Catalogues::LoadEquipDatas()[0].IsUnlock) << row.name;
        EXPECT_TRUE(Catalogues::LoadMissionDatas()[0].IsUnlock) << row.name;
        EXPECT_EQ(OnDisk("EquipData110"), 1) << row.name;
        EXPECT_EQ(OnDisk("Mission0"), 1) << row.name;
    }
}

TEST_F(StoreTest, StoredFlagsOpenOnlyWithAOne) {
    PrefsManager::SetInt("EquipData9", 1);
    // 2 is not zero, yet the gun stays closed: the flag is compared with 1 and not merely tested
    // for being set.
    PrefsManager::SetInt("EquipData3", 2);
    PrefsManager::SetInt("EquipData0", 1);  // gun 0's flag is "EquipData110", not this
    PrefsManager::SetInt("Mission7", 1);
    PrefsManager::SetInt("Mission2", 2);
    Reopen();
    auto guns = Catalogues::LoadEquipDatas();
    auto missions = Catalogues::LoadMissionDatas();
    EXPECT_TRUE(guns[9].IsUnlock);
    EXPECT_FALSE(guns[3].IsUnlock);
    EXPECT_TRUE(missions[7].IsUnlock);
    EXPECT_FALSE(missions[2].IsUnlock);
}

// Each expected value is the first index whose mission is open while the next one is closed, or -1
// if there is no such pair. With 0 open, 1 closed and 2 open the pair (0, 1) gives 0. With all
// missions open nothing closed follows, so the result is -1, the same as for none open, and a
// caller cannot tell the two apart by the index.
TEST(CurMissonIndex, IsTheLastOpenMissionBeforeTheFirstClosedOne) {
    struct Row {
        const char* name;
        std::vector<bool> open;
        int expected;
    };
    const Row rows[] = {
        {"0..3 open", {true, true, true, true, false, false, false, false}, 3},
        {"all open", {true, true, true, true, true, true, true, true}, -1},
        {"none open", {false, false, false, false, false, false, false, false}, -1},
        {"0 open, 1 closed, 2 open", {true, false, true, false, false, false, false, false}, 0},
        {"only 0 open", {true, false, false, false, false, false, false, false}, 0},
        {"0..6 open", {true, true, true, true, true, true, true, false}, 6},
        {"a gap after the first closed",
         {false, true, false, false, false, false, false, false},
         1},
        {"empty list", {}, -1},
    };
    for (const auto& row : rows) {
        std::vector<MissionData> missions;
        // Only the flag matters to the search, so the title and stars are fillers.
        for (bool o : row.open) missions.emplace_back(o, "m", 1);
        EXPECT_EQ(Catalogues::CurMissonIndex(missions), row.expected) << row.name;
    }
}

}  // namespace
}  // namespace game
