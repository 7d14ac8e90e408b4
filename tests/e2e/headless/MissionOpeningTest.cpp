// The mission's opening, headless: the guide (first mission only), the customer's dialog
// and the free-trial offer, one after the other, and the interstitial every 30 s.
#include <gtest/gtest.h>

#include <fstream>

#include "Run.h"

namespace fs = std::filesystem;

namespace {

struct Opening {
    std::vector<nlohmann::json> trace;
    std::vector<std::string> steps;  // the `opening` events' steps, in order
    double missionStart = -1.0;      // when the mission scene finished loading
};

Opening RunMission(const std::string& name, int mission, std::vector<std::string> flags,
                   const std::string& script = "") {
    auto dir = FreshFolder(name);
    auto trace = dir / "trace.jsonl";
    std::vector<std::string> args = {
        "--headless", "--mission",   std::to_string(mission), "--data-dir", (dir / "data").string(),
        "--trace",    trace.string()};
    args.insert(args.end(), flags.begin(), flags.end());
    if (!script.empty()) {
        std::ofstream(dir / "run.script") << script;
        args.insert(args.end(), {"--script", (dir / "run.script").string()});
    }
    auto r = RunProgram(args);
    EXPECT_EQ(r.status, 0) << r.output;
    Opening o;
    o.trace = ReadTrace(trace);
    for (const auto& e : Events(o.trace, "opening")) o.steps.push_back(e["step"]);
    for (const auto& e : Events(o.trace, "scene_loaded"))
        if (e["scene"] == "Main") o.missionStart = e["t"];
    EXPECT_TRUE(Events(o.trace, "error").empty()) << r.output;
    return o;
}

// Eight taps on a spot that no guide step opens (the clock read-out), each after the
// step's mask has settled.
std::string TapThroughGuide() {
    std::string s = "wait 0.5\n";
    for (int i = 0; i < 8; ++i) s += "tap TopBar/Timer\nwait 0.5\n";
    return s;
}

TEST(MissionOpeningTest, OtherMissionsOpenWithTheDialogThenTheOffer) {
    // Lines of each mission's dialog; a bubble every 2.4 s, then 4 s to slide away.
    const int lines[] = {3, 4, 4, 4, 4, 4, 3, 4};
    for (int m = 1; m < 8; ++m) {
        SCOPED_TRACE(m);
        auto o = RunMission("opening-" + std::to_string(m), m, {"--opening", "--seconds", "20"});
        ASSERT_EQ(o.steps, (std::vector<std::string>{"dialog", "offer"}));
        const auto opening = Events(o.trace, "opening");
        EXPECT_NEAR(opening[0]["t"].get<double>(), o.missionStart, 0.05) << "at the set-up";
        EXPECT_NEAR(opening[1]["t"].get<double>() - opening[0]["t"].get<double>(),
                    lines[m] * 2.4 + 4.0, 0.3);
        EXPECT_GE(opening[1]["gun"].get<int>(), 1);
        EXPECT_LE(opening[1]["gun"].get<int>(), 8);
    }
}

TEST(MissionOpeningTest, TheFirstMissionRunsTheGuideFirstAndItWaitsForThePlayer) {
    auto waiting = RunMission("opening-0-wait", 0, {"--opening", "--seconds", "30"});
    EXPECT_EQ(waiting.steps, (std::vector<std::string>{"guide"}));

    auto o = RunMission("opening-0", 0, {"--opening", "--seconds", "30"},
                        TapThroughGuide() + "wait 20\n");
    EXPECT_EQ(o.steps, (std::vector<std::string>{"guide", "dialog", "offer"}));
}

TEST(MissionOpeningTest, TheShortcutSkipsTheOpening) {
    auto o = RunMission("opening-skipped", 0, {"--seconds", "20"});
    EXPECT_TRUE(o.steps.empty());
}

TEST(MissionOpeningTest, AnInterstitialEveryThirtySecondsFromThirtyOn) {
    auto o = RunMission("opening-ads", 2, {"--opening", "--seconds", "95"});
    ASSERT_GE(o.missionStart, 0.0);
    // The offer pop-up asks for one of its own as it opens; the rest are the timer's.
    double offerAt = -1.0;
    for (const auto& e : Events(o.trace, "opening"))
        if (e["step"] == "offer") offerAt = e["t"];
    std::vector<double> after;
    for (const auto& e : Events(o.trace, "host_call")) {
        const double t = e["t"];
        if (e["method"] == "ChaPing" && t > o.missionStart + 1.0 && t != offerAt)
            after.push_back(t - o.missionStart);
    }
    ASSERT_EQ(after.size(), 3u);
    for (std::size_t i = 0; i < after.size(); ++i)
        EXPECT_NEAR(after[i], 30.0 * double(i + 1), 0.1) << i;
}

}  // namespace
