/*
 * Pins down the names of the stored keys and the behaviour of the typed getters and setters. The
 * names must not change, because a renamed key would no longer find what players have already
 * saved. Writes are checked through OnDisk, a separate connection, so a value that is only held in
 * memory does not pass.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "StoreFixture.h"
#include "engine/prefs/Prefs.h"
#include "game/data/PrefsManager.h"

namespace game {
namespace {

using test::StoreTest;

TEST(PrefsKeys, AreTheGamesNamesExactly) {
    EXPECT_EQ(PrefsManager::CoinKey(), "Coin_0");
    // Gun 0 is the one gun with two different keys, one for owning it and one for buying it; for
    // guns 1 to 9 the two are the same.
    EXPECT_EQ(PrefsManager::EquipOwnedKey(0), "EquipData110");
    EXPECT_EQ(PrefsManager::EquipPurchaseKey(0), "EquipData0");
    for (int i = 1; i <= 9; ++i) {
        EXPECT_EQ(PrefsManager::EquipOwnedKey(i), "EquipData" + std::to_string(i));
        EXPECT_EQ(PrefsManager::EquipPurchaseKey(i), "EquipData" + std::to_string(i));
    }
    for (int i = 0; i <= 7; ++i)
        EXPECT_EQ(PrefsManager::MissionKey(i), "Mission" + std::to_string(i));
}

TEST_F(StoreTest, AbsentKeysReadAsNothing) {
    EXPECT_EQ(PrefsManager::GetInt("Coin_0"), 0);
    EXPECT_FALSE(PrefsManager::GetBool("KEY_AGREEPRIVACY"));
    EXPECT_EQ(PrefsManager::GetFloat("f"), 0.0f);
    EXPECT_EQ(PrefsManager::GetString("s"), "");
}

// OnDisk is asked before Reopen, so closing the store cannot be what saves the value. Flags are
// stored as the integers 1 and 0.
TEST_F(StoreTest, EverySetIsOnDiskWhenItReturns) {
    ASSERT_TRUE(PrefsManager::SetInt("Coin_0", 2000));
    EXPECT_EQ(OnDisk("Coin_0"), 2000);
    ASSERT_TRUE(PrefsManager::SetBool("KEY_AGREEPRIVACY", true));
    EXPECT_EQ(OnDisk("KEY_AGREEPRIVACY"), 1);
    ASSERT_TRUE(PrefsManager::SetBool("KEY_AGREEPRIVACY", false));
    EXPECT_EQ(OnDisk("KEY_AGREEPRIVACY"), 0);
    ASSERT_TRUE(PrefsManager::SetIntsTogether({{"Coin_0", 1000}, {"EquipData1", 1}}));
    EXPECT_EQ(OnDisk("Coin_0"), 1000);
    EXPECT_EQ(OnDisk("EquipData1"), 1);
    ASSERT_TRUE(PrefsManager::SetFloat("f", 0.5f));
    // Text outside ASCII has to survive the round trip as well.
    ASSERT_TRUE(PrefsManager::SetString("s", "水枪"));
    Reopen();
    EXPECT_EQ(PrefsManager::GetInt("Coin_0"), 1000);
    EXPECT_EQ(PrefsManager::GetFloat("f"), 0.5f);
    EXPECT_EQ(PrefsManager::GetString("s"), "水枪");
}

// Flags are true only for a stored 1: a 2, a -1 or a text does not open anything.
TEST_F(StoreTest, GetBoolIsTrueOnlyForAStoredOne) {
    struct Row {
        const char* name;
        // Lambdas without captures convert to this plain function pointer.
        void (*store)();
        bool expected;
    };
    const Row rows[] = {
        {"1", [] { PrefsManager::SetInt("k", 1); }, true},
        {"SetBool true", [] { PrefsManager::SetBool("k", true); }, true},
        {"0", [] { PrefsManager::SetInt("k", 0); }, false},
        {"2", [] { PrefsManager::SetInt("k", 2); }, false},
        {"-1", [] { PrefsManager::SetInt("k", -1); }, false},
        {"float 1.0", [] { PrefsManager::SetFloat("k", 1.0f); }, false},
        {"text 1", [] { PrefsManager::SetString("k", "1"); }, false},
        {"absent", [] { engine::Prefs::Instance().DeleteKey("k"); }, false},
    };
    // The rows share the key "k", so each store also replaces a value of another kind left by the
    // row before, and the last row has to delete it.
    for (const auto& row : rows) {
        row.store();
        EXPECT_EQ(PrefsManager::GetBool("k"), row.expected) << row.name;
    }
}

}  // namespace
}  // namespace game
