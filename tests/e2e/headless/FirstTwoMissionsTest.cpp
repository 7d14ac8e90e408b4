// A new player's first two missions, headless, through the real program and the shipped
// script: the menus, the first mission's guide and dialog, the declined trial, the bin
// washed to the win, the four rewards paid and stored, then the next mission with its own
// dialog, washed to its win too. Checked in the trace and in the store file itself.
#include <gtest/gtest.h>

#include <string>

#include "Run.h"

namespace fs = std::filesystem;

namespace {

using Trace = std::vector<nlohmann::json>;

auto Is(const char* event) {
    return [=](const nlohmann::json& e) { return e.value("event", "") == event; };
}
auto Is(const char* event, const char* field, const char* value) {
    return [=](const nlohmann::json& e) {
        return e.value("event", "") == event && e.value(field, "") == value;
    };
}

// What one won mission paid: the `coins` events right after the win panel opened.
struct Pay {
    std::vector<int> deltas;
    int balance = -1;
};

// Every case plays the script in a folder of its own (CTest runs the cases side by side).
class FirstTwoMissionsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = FreshFolder(std::string("first-two-missions-") + info->name());
        auto r = RunProgram({"--headless", "--script",
                             std::string(JW_SOURCE_DIR) + "/examples/first-two-missions.script",
                             "--trace", (dir / "trace.jsonl").string(), "--data-dir",
                             (dir / "data").string(), "--seed", "5"});
        trace = ReadTrace(dir / "trace.jsonl");
        ASSERT_EQ(r.status, 0) << r.output;
        ASSERT_TRUE(Events(trace, "error").empty()) << r.output;
    }
    void TearDown() override { fs::remove_all(dir); }

    int Find(int from, auto match) const { return IndexOf(trace, from, match); }
    double At(int i) const { return trace[static_cast<std::size_t>(i)]["t"].get<double>(); }
    const nlohmann::json& Event(int i) const { return trace[static_cast<std::size_t>(i)]; }
    // The coins that the win panel opened at `winPanel` paid: the `coins` events (each
    // with its store write) right before it.
    Pay PaidFor(int winPanel) const {
        Pay p;
        for (int i = winPanel - 1; i >= 0; --i) {
            const auto& e = Event(i);
            if (e.value("event", "") == "coins") {
                p.deltas.insert(p.deltas.begin(), e["delta"].get<int>());
                if (p.balance < 0) p.balance = e["balance"].get<int>();
            } else if (e.value("event", "") != "prefs_write") {
                break;
            }
        }
        return p;
    }
    std::string Stored(const std::string& key) const {
        return StoredValue(dir / "data" / "prefs.sqlite3", key);
    }

    fs::path dir;
    Trace trace;
};

TEST_F(FirstTwoMissionsTest, TheFirstMissionOpensWithTheGuideThenTheDialogThenTheOffer) {
    const int mission = Find(0, Is("panel_state", "state", "Mission"));
    const int loaded = Find(mission, Is("scene_loaded", "scene", "Main"));
    const int guide = Find(loaded, Is("opening", "step", "guide"));
    const int dialog = Find(guide, Is("opening", "step", "dialog"));
    const int offer = Find(dialog, Is("opening", "step", "offer"));
    const int win = Find(offer, Is("win"));
    for (int step : {mission, loaded, guide, dialog, offer, win}) ASSERT_GE(step, 0);
    // The guide waits for the player's eight taps; the dialog of three lines takes 11 s.
    EXPECT_GT(At(dialog) - At(guide), 3.0);
    EXPECT_NEAR(At(offer) - At(dialog), 3 * 2.4 + 4.0, 0.3);
    const int gun = Event(offer)["gun"].get<int>();
    EXPECT_GE(gun, 1);
    EXPECT_LE(gun, 8);
    // Declined: no video was asked for and gun 0 stays in hand.
    for (int i = offer; i < win; ++i) EXPECT_NE(Event(i).value("method", ""), "GameVideo1");
    EXPECT_EQ(Stored("EquipData110"), "1");
}

TEST_F(FirstTwoMissionsTest, TheBinWashedCleanWinsAndItsPanelPaysTheFourRewardsAtOnce) {
    const int win = Find(0, Is("win"));
    ASSERT_GE(win, 0);
    const auto& w = Event(win);
    EXPECT_EQ(w["mission"], 0);
    const int seconds = w["seconds"].get<int>();
    EXPECT_LE(seconds, 90) << "within the time limit";
    // The progress read-out came down to 0 first.
    const int zero = IndexOf(trace, 0, [](const nlohmann::json& e) {
        return e.value("event", "") == "progress" && e["remaining"] == 0;
    });
    ASSERT_GE(zero, 0);
    EXPECT_LT(zero, win);
    // The win sound plays with the win, and the panel opens when the fountain has played out.
    const int sound = Find(zero, Is("sound", "clip", "Audios/Win"));
    const int panel = Find(win, Is("panel_state", "state", "Win"));
    ASSERT_GE(sound, 0);
    ASSERT_GE(panel, 0);
    EXPECT_LT(sound, panel);
    EXPECT_GT(At(panel) - At(win), 1.0);
    EXPECT_LT(At(panel) - At(win), 5.0);

    // Mission reward, accuracy, quality, time: one addition each, in that order.
    Pay pay = PaidFor(panel);
    ASSERT_EQ(pay.deltas.size(), 4u);
    EXPECT_EQ(pay.deltas[0], 1000);
    for (int bonus : {pay.deltas[1], pay.deltas[2]}) {
        EXPECT_GE(bonus, 180);
        EXPECT_LT(bonus, 1020);
    }
    EXPECT_EQ(pay.deltas[3], 200);
    EXPECT_EQ(pay.balance, pay.deltas[0] + pay.deltas[1] + pay.deltas[2] + pay.deltas[3]);
    // Each addition reached the store before the game went on.
    const int stored = IndexOf(trace, panel - 8, [&](const nlohmann::json& e) {
        return e.value("event", "") == "prefs_write" && e.value("key", "") == "Coin_0" &&
               e["value"] == pay.balance;
    });
    ASSERT_GE(stored, 0);
    EXPECT_LT(stored, panel);
}

TEST_F(FirstTwoMissionsTest, NextLoadsTheSecondMissionWithItsDialogAndItIsWonToo) {
    const int firstPanel = Find(0, Is("panel_state", "state", "Win"));
    ASSERT_GE(firstPanel, 0);
    const int mission = Find(firstPanel, Is("panel_state", "state", "Mission"));
    const int load = Find(mission, Is("scene_load", "scene", "Main"));
    const int loaded = Find(load, Is("scene_loaded", "scene", "Main"));
    const int dialog = Find(loaded, Is("opening", "step", "dialog"));
    const int offer = Find(dialog, Is("opening", "step", "offer"));
    const int win = Find(offer, Is("win"));
    const int panel = Find(win, Is("panel_state", "state", "Win"));
    for (int step : {mission, load, loaded, dialog, offer, win, panel}) ASSERT_GE(step, 0);
    EXPECT_EQ(Event(load)["mode"], "async");
    // No guide the second time, and four lines of dialog before the offer.
    EXPECT_EQ(Find(loaded, Is("opening", "step", "guide")), -1);
    EXPECT_NEAR(At(offer) - At(dialog), 4 * 2.4 + 4.0, 0.3);
    // The next mission was opened and stored before it loaded.
    const int opened = IndexOf(trace, firstPanel, [](const nlohmann::json& e) {
        return e.value("event", "") == "prefs_write" && e.value("key", "") == "Mission1" &&
               e["value"] == 1;
    });
    ASSERT_GE(opened, 0);
    EXPECT_LT(opened, loaded);
    EXPECT_EQ(Event(win)["mission"], 1);

    Pay first = PaidFor(firstPanel), second = PaidFor(panel);
    ASSERT_EQ(second.deltas.size(), 4u);
    EXPECT_EQ(second.deltas[0], 2000);
    int sum = 0;
    for (int d : second.deltas) sum += d;
    EXPECT_EQ(second.balance, first.balance + sum);
}

TEST_F(FirstTwoMissionsTest, TheStoreHoldsTheCoinsTheConsentAndTheOpenMissions) {
    const auto coins = Events(trace, "coins");
    ASSERT_FALSE(coins.empty());
    EXPECT_EQ(Stored("Coin_0"), std::to_string(coins.back()["balance"].get<int>()));
    EXPECT_EQ(Stored("KEY_AGREEPRIVACY"), "1");
    EXPECT_EQ(Stored("Mission0"), "1");
    EXPECT_EQ(Stored("Mission1"), "1");
    // The second win panel was left open: the mission after it is not opened yet.
    EXPECT_EQ(Stored("Mission2"), "");
}

}  // namespace
