// A new player's way from the health screen into the first mission, headless, through the
// real program: checked in the trace and in the store file itself.
#include <gtest/gtest.h>

#include <string>

#include "Run.h"

namespace fs = std::filesystem;

namespace {

TEST(MenusTest, ANewPlayerAgreesShopsEquipsAndPlaysTheFirstMission) {
    auto dir = FreshFolder("menus-first-mission");
    auto trace = dir / "trace.jsonl";
    auto r = RunProgram({"--headless", "--script",
                         std::string(JW_SOURCE_DIR) + "/examples/menus-to-first-mission.script",
                         "--trace", trace.string(), "--data-dir", (dir / "data").string(), "--seed",
                         "3"});
    ASSERT_EQ(r.status, 0) << r.output;
    auto events = ReadTrace(trace);
    EXPECT_TRUE(Events(events, "error").empty()) << r.output;

    auto is = [](const char* event, const char* field, const char* value) {
        return [=](const nlohmann::json& e) {
            return e.value("event", "") == event && e.value(field, "") == value;
        };
    };
    auto isWrite = [](const nlohmann::json& e) {
        return e.value("event", "") == "prefs_write" && e.value("key", "") == "KEY_AGREEPRIVACY" &&
               e["value"] == 1;
    };
    // The steps in the order a player sees them.
    int health = IndexOf(events, 0, is("scene_loaded", "scene", "Health"));
    int startLoad = IndexOf(events, health, is("scene_load", "scene", "Start"));
    // A state change asks the host first, then the state is traced.
    int interstitial = IndexOf(events, startLoad, is("host_call", "method", "ChaPing"));
    int banner = IndexOf(events, interstitial, is("host_call", "method", "ShowBanner"));
    int menu = IndexOf(events, banner, is("panel_state", "state", "MainMenu"));
    int agreed = IndexOf(events, menu, isWrite);
    int store = IndexOf(events, agreed, is("panel_state", "state", "Store"));
    int levels = IndexOf(events, store, is("panel_state", "state", "LevelSelections"));
    int mission = IndexOf(events, levels, is("panel_state", "state", "Mission"));
    int mainLoad = IndexOf(events, levels, is("scene_load", "scene", "Main"));
    int mainLoaded = IndexOf(events, mainLoad, is("scene_loaded", "scene", "Main"));
    for (int step : {health, startLoad, menu, interstitial, banner, agreed, store, levels, mission,
                     mainLoad, mainLoaded})
        ASSERT_GE(step, 0) << r.output;
    EXPECT_EQ(events[static_cast<std::size_t>(startLoad)]["mode"], "direct");
    EXPECT_EQ(events[static_cast<std::size_t>(mainLoad)]["mode"], "async");
    EXPECT_GT(events[static_cast<std::size_t>(startLoad)]["t"].get<double>(), 1.99);
    // The mission scene loads over several frames: game time passes between request and swap.
    EXPECT_GT(events[static_cast<std::size_t>(mainLoaded)]["t"].get<double>(),
              events[static_cast<std::size_t>(mainLoad)]["t"].get<double>());
    // Every panel state asked for an interstitial and then a banner.
    int states = 0, pairs = 0;
    for (std::size_t i = 0; i < events.size(); ++i) {
        if (events[i].value("event", "") != "panel_state" || events[i].value("state", "") == "Win")
            continue;
        ++states;
        // The two calls come right before the state is traced.
        if (i >= 2 && events[i - 2].value("method", "") == "ChaPing" &&
            events[i - 1].value("method", "") == "ShowBanner")
            ++pairs;
    }
    EXPECT_EQ(states, 4);
    EXPECT_EQ(pairs, states);
    // Gun 0 stays the gun in hand and nothing was bought.
    EXPECT_TRUE(Events(events, "coins").empty());

    auto store_ = dir / "data" / "prefs.sqlite3";
    EXPECT_EQ(StoredValue(store_, "KEY_AGREEPRIVACY"), "1");
    EXPECT_EQ(StoredValue(store_, "Mission0"), "1");
    EXPECT_EQ(StoredValue(store_, "EquipData110"), "1");
}

}  // namespace
