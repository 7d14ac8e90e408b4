/*
 * Checks how coins are added, spent and turned into guns, in memory, on disk and on the screen. A
 * shell counts money bar refreshes and keeps the dialogs asked for, OnDisk reads the stored
 * values, and a trace file shows which writes and coin changes took place. StartWith sets up a run
 * with a given balance and empties the trace, so the counts that follow belong to the tested call
 * alone.
 */
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "FakeShell.h"
#include "StoreFixture.h"
#include "engine/core/Trace.h"
#include "game/data/GameState.h"
#include "game/data/PrefsManager.h"
#include "tests/game/common/TraceEvents.h"

namespace game {
namespace {

// A shell whose money bar notes the balance and the stored balance when it is refreshed.
class RecordingShell : public testkit::FakeShell {
  public:
    // May be left unset; a test sets it to look at the state in the middle of a coin change.
    std::function<void()> onRefresh;
    void RefreshMoney() override {
        // The base call keeps the refresh counter going.
        FakeShell::RefreshMoney();
        if (onRefresh) onRefresh();
    }
};

class WalletTest : public test::StoreTest {
  protected:
    RecordingShell shell;
    GameState& state = shell.state;
    std::filesystem::path trace;

    void SetUp() override {
        StoreTest::SetUp();
        trace = dir / "trace.jsonl";
        ASSERT_TRUE(engine::Trace::Open(trace));
    }
    void TearDown() override {
        // The trace file lies in the scratch folder, so it is closed before the base removes that
        // folder.
        engine::Trace::Close();
        StoreTest::TearDown();
    }

    // A run that starts with `coins` in the store; the trace starts after the start-up.
    void StartWith(int coins) {
        // The balance has to be stored before InitPlayerData, which reads it once.
        PrefsManager::SetInt("Coin_0", coins);
        state.InitPlayerData();
        state.InitEquipData();
        state.InitMissionData();
        // Tests call this several times in a loop, so the counter starts over for each row.
        shell.moneyRefreshes = 0;
        engine::Trace::Close();
        ASSERT_TRUE(engine::Trace::Open(trace));
    }
    std::vector<nlohmann::json> Events(const std::string& name) const {
        return test::TraceEvents(trace, name);
    }
};

TEST_F(WalletTest, AFreshInstallHasNoCoinsAndAFreeVideoIsOnDiskAtOnce) {
    state.InitPlayerData();
    EXPECT_EQ(state.Coin(), 0);
    state.AddCoin(2000);
    EXPECT_EQ(state.Coin(), 2000);
    EXPECT_EQ(OnDisk("Coin_0"), 2000);
    // One refresh and one event for one change; the event carries both the new balance and the
    // difference.
    EXPECT_EQ(shell.moneyRefreshes, 1);
    auto coins = Events("coins");
    ASSERT_EQ(coins.size(), 1u);
    EXPECT_EQ(coins[0]["balance"], 2000);
    EXPECT_EQ(coins[0]["delta"], 2000);
}

// The field changes first, the money bar shows it, and only then is it stored.
TEST_F(WalletTest, FieldThenMoneyBarThenStore) {
    StartWith(1500);
    std::vector<std::pair<int, std::optional<int>>> seen;
    // Captures the field and the disk at the same moment. At 1500 + 500 the bar sees 2000 while
    // the disk still has 1500; at 2000 - 1200 it sees 800 against 2000.
    shell.onRefresh = [&] { seen.emplace_back(state.Coin(), OnDisk("Coin_0")); };
    state.AddCoin(500);
    state.CostCoin(1200);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], std::make_pair(2000, std::optional<int>(1500)));
    EXPECT_EQ(seen[1], std::make_pair(800, std::optional<int>(2000)));
    EXPECT_EQ(OnDisk("Coin_0"), 800);
}

// Sums are held at the limits instead of wrapping. INT_MAX - 1999 plus 2000 would be one too many
// and stays at INT_MAX, while INT_MAX plus INT_MIN fits and gives -1.
TEST_F(WalletTest, AddCoinStopsAtTheInt32Limits) {
    struct Row {
        const char* name;
        int start, add, balance;
    };
    const Row rows[] = {
        {"plain", 100, 250, 350},
        {"negative", 100, -250, -150},
        {"to the top", INT_MAX - 2000, 2000, INT_MAX},
        {"past the top", INT_MAX - 1999, 2000, INT_MAX},
        {"at the top", INT_MAX, 2000, INT_MAX},
        {"largest on the largest", INT_MAX, INT_MAX, INT_MAX},
        {"past the bottom", INT_MIN + 5, -10, INT_MIN},
        {"smallest on the smallest", INT_MIN, INT_MIN, INT_MIN},
        {"down from the top", INT_MAX, INT_MIN, -1},
    };
    for (const auto& row : rows) {
        StartWith(row.start);
        state.AddCoin(row.add);
        EXPECT_EQ(state.Coin(), row.balance) << row.name;
        EXPECT_EQ(OnDisk("Coin_0"), row.balance) << row.name;
        auto coins = Events("coins");
        ASSERT_EQ(coins.size(), 1u) << row.name;
        EXPECT_EQ(coins[0]["balance"], row.balance) << row.name;
        // The event holds the change that took effect, not the one asked for: in "past the top"
        // that is 1999 of 2000. The subtraction is done in long long so that it cannot overflow
        // itself.
        EXPECT_EQ(coins[0]["delta"].get<long long>(),
                  static_cast<long long>(row.balance) - row.start)
            << row.name;
    }
}

TEST_F(WalletTest, RepeatedFreeCoinsNeverWrapNegative) {
    StartWith(INT_MAX - 5000);
    // Two additions fit into the 5000 left, the third reaches the limit, and the other seven must
    // change nothing.
    for (int i = 0; i < 10; ++i) state.AddCoin(2000);
    EXPECT_EQ(state.Coin(), INT_MAX);
    EXPECT_EQ(OnDisk("Coin_0"), INT_MAX);
    Reopen();
    state.InitPlayerData();
    EXPECT_EQ(state.Coin(), INT_MAX);
}

// A cost equal to the balance is accepted and leaves 0. A cost of 0 counts as a spend too, with
// its refresh, write and event.
TEST_F(WalletTest, CostCoinSpendsOnlyWhatTheBalanceHolds) {
    struct Row {
        const char* name;
        int start, cost, balance;
        bool spent;
    };
    const Row rows[] = {
        {"too little", 1500, 2000, 1500, false},
        {"one short", 1499, 1500, 1499, false},
        {"exactly", 1500, 1500, 0, true},
        {"plenty", 5000, 2000, 3000, true},
        {"nothing", 0, 0, 0, true},
    };
    for (const auto& row : rows) {
        StartWith(row.start);
        state.CostCoin(row.cost);
        EXPECT_EQ(state.Coin(), row.balance) << row.name;
        EXPECT_EQ(OnDisk("Coin_0"), row.balance) << row.name;
        EXPECT_EQ(shell.moneyRefreshes, row.spent ? 1 : 0) << row.name;
        // A refused spend writes nothing at all.
        EXPECT_EQ(Events("prefs_write").size(), row.spent ? 1u : 0u) << row.name;
        EXPECT_EQ(Events("coins").size(), row.spent ? 1u : 0u) << row.name;
    }
}

// A negative cost adds coins, so it needs the same upper limit as AddCoin.
TEST_F(WalletTest, ANegativeCostThatWouldPassTheTopStopsThere) {
    StartWith(INT_MAX - 1);
    state.CostCoin(-10);
    EXPECT_EQ(state.Coin(), INT_MAX);
}

// --- Buying guns

TEST_F(WalletTest, BuyingWithEnoughCoinsSpendsStoresBothAndRunsTheActionOnce) {
    // Exactly the price of gun 1, so the purchase must also succeed when nothing is left over.
    StartWith(3000);
    int runs = 0;
    std::optional<int> storedWhenRun;
    state.BuyEquip(1, [&] {
        ++runs;
        // Read from inside the action: it already has to find the flag on disk.
        storedWhenRun = OnDisk("EquipData1");
    });
    EXPECT_EQ(state.Coin(), 0);
    EXPECT_TRUE(state.EquipDatas()[1].IsUnlock);
    EXPECT_EQ(OnDisk("Coin_0"), 0);
    EXPECT_EQ(OnDisk("EquipData1"), 1);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(storedWhenRun, 1) << "the action runs after the purchase is saved";
    EXPECT_EQ(shell.moneyRefreshes, 1);
    EXPECT_TRUE(shell.tips.empty());
    auto coins = Events("coins");
    // A single event of -3000 shows that the price was taken once.
    ASSERT_EQ(coins.size(), 1u);
    EXPECT_EQ(coins[0]["delta"], -3000);
}

TEST_F(WalletTest, TooFewCoinsOpensTheNotEnoughMoneyDialogAndChangesNothing) {
    // One coin short of the price of gun 1.
    StartWith(2999);
    int runs = 0;
    state.BuyEquip(1, [&] { ++runs; });
    EXPECT_EQ(state.Coin(), 2999);
    EXPECT_FALSE(state.EquipDatas()[1].IsUnlock);
    EXPECT_EQ(OnDisk("Coin_0"), 2999);
    // Absent, not 0: a refused purchase does not even create the key.
    EXPECT_EQ(OnDisk("EquipData1"), std::nullopt);
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(shell.moneyRefreshes, 0);
    EXPECT_TRUE(Events("prefs_write").empty());
    ASSERT_EQ(shell.tips.size(), 1u);
    const TipRequest& tip = shell.tips[0];
    EXPECT_EQ(tip.title, "金钱不足");
    EXPECT_EQ(tip.content, "你需要更多的金钱来购买这个水枪。");
    EXPECT_EQ(tip.button1Str, "确认");
    EXPECT_EQ(tip.button2Str, "");
    // With no second action and no label for it, the dialog offers a single button.
    EXPECT_FALSE(tip.action2);
    // The action has to be set although it does nothing, since calling an empty std::function
    // throws.
    ASSERT_TRUE(tip.action1);
    tip.action1();  // does nothing
    EXPECT_EQ(state.Coin(), 2999);
}

TEST_F(WalletTest, OwnedOrUnknownGunsAreIgnoredWithoutADialog) {
    StartWith(100000);
    int runs = 0;
    // Gun 0 is owned from the start and the others lie outside 0 to 9. The balance would cover any
    // gun, so a refusal cannot be for lack of coins.
    for (int index : {0, 10, 11, -1, -10, INT_MIN, INT_MAX}) {
        state.BuyEquip(index, [&] { ++runs; });
        EXPECT_EQ(state.Coin(), 100000) << index;
    }
    // The first purchase of gun 2 goes through for 4000, leaving 96000; the repeat must neither
    // charge nor run its action.
    state.BuyEquip(2, [&] { ++runs; });
    ASSERT_EQ(runs, 1);
    state.BuyEquip(2, [&] { ++runs; });
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(state.Coin(), 96000);
    EXPECT_TRUE(shell.tips.empty());
    EXPECT_EQ(Events("coins").size(), 1u);
}

TEST_F(WalletTest, ABoughtGunIsOwnedAtTheNextStart) {
    // Just the price of gun 9, the last and dearest.
    StartWith(10000);
    state.BuyEquip(9, {});  // no action: fine
    EXPECT_EQ(OnDisk("EquipData9"), 1);
    EXPECT_EQ(state.Coin(), 0);
    Reopen();
    // A new shell on the reopened store can know about the purchase only from disk.
    testkit::FakeShell next;
    next.state.InitPlayerData();
    next.state.InitEquipData();
    EXPECT_TRUE(next.state.EquipDatas()[9].IsUnlock);
    EXPECT_EQ(next.state.Coin(), 0);
}

}  // namespace
}  // namespace game
