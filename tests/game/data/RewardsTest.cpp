/*
 * Checks the reward rules on their own, without a store or a game state, against a table of what
 * each mission pays. Fixed sums and time bonuses are compared directly; the random bonus is drawn
 * many times from a seeded generator, so a failure repeats on the next run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

#include "engine/core/Random.h"
#include "game/data/Rewards.h"

namespace game {
namespace {

// The pay of each mission as players see it on the win panel.
struct PayRow {
    int mission;
    int earn;
    int bonusMin;  // quality and accuracy, each
    int bonusMax;
    int timeBonus;
    // The last second that still earns the time bonus.
    int limit;  // seconds
};
constexpr PayRow Pay[] = {
    {0, 1000, 180, 1019, 200, 90},  {1, 2000, 430, 2019, 450, 90},  {2, 2000, 430, 2019, 450, 90},
    {3, 3000, 430, 3019, 450, 120}, {4, 3000, 580, 3019, 600, 120}, {5, 3000, 580, 3019, 600, 120},
    {6, 5000, 780, 5019, 800, 120}, {7, 5000, 780, 5019, 800, 120},
};

TEST(Rewards, MissionEarnIsTheFixedReward) {
    for (const auto& row : Pay)
        EXPECT_EQ(Rewards::MissionEarn(row.mission), row.earn) << row.mission;
}

// Enough draws that every value of the widest range (4240 values) turns up: both ends are
// reached and nothing falls outside.
TEST(Rewards, BonusCoversItsWholeRangeAndNothingElse) {
    // The rarest case is hitting one given end of the 4240 values; missing it in 100000 draws has
    // a chance of about 6 in 100 billion. The fixed seed makes the outcome the same each run.
    engine::Random random(12345);
    constexpr int Draws = 100000;
    for (const auto& row : Pay) {
        // Started at the opposite extremes, so the first draw sets both.
        int lo = INT_MAX, hi = INT_MIN;
        for (int n = 0; n < Draws; ++n) {
            int v = Rewards::Bonus(row.mission, random);
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        EXPECT_EQ(lo, row.bonusMin) << "mission " << row.mission;
        EXPECT_EQ(hi, row.bonusMax) << "mission " << row.mission;
    }
}

TEST(Rewards, EveryBonusIsANewDraw) {
    engine::Random random(7);
    int first = Rewards::Bonus(6, random);
    bool changed = false;
    // Two draws may be equal by chance, so one differing value among ten is enough.
    for (int n = 0; n < 10 && !changed; ++n) changed = Rewards::Bonus(6, random) != first;
    EXPECT_TRUE(changed);
}

// For mission 0, 89 and 90 seconds pay 200 and 91 pays 0; there is no gradual fall. INT_MAX would
// expose an overflow in the comparison.
TEST(Rewards, TimeBonusIsAllAtTheLimitAndNothingOneSecondPast) {
    for (const auto& row : Pay) {
        EXPECT_EQ(Rewards::Time(row.mission, 0), row.timeBonus) << row.mission;
        EXPECT_EQ(Rewards::Time(row.mission, row.limit - 1), row.timeBonus) << row.mission;
        EXPECT_EQ(Rewards::Time(row.mission, row.limit), row.timeBonus) << row.mission;
        EXPECT_EQ(Rewards::Time(row.mission, row.limit + 1), 0) << row.mission;
        EXPECT_EQ(Rewards::Time(row.mission, INT_MAX), 0) << row.mission;
    }
}

TEST(Rewards, OutOfRangeMissionsUseTheNearestOne) {
    // Two generators with the same seed, so both Bonus calls see the same first draw whichever
    // argument is evaluated first.
    engine::Random a(3), b(3);
    EXPECT_EQ(Rewards::MissionEarn(-1), Rewards::MissionEarn(0));
    EXPECT_EQ(Rewards::MissionEarn(8), Rewards::MissionEarn(7));
    EXPECT_EQ(Rewards::Time(12, 121), 0);
    EXPECT_EQ(Rewards::Time(12, 120), 800);
    EXPECT_EQ(Rewards::Bonus(-5, a), Rewards::Bonus(0, b));
}

}  // namespace
}  // namespace game
