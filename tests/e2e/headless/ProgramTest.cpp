// The real program, headless, as testers and the CI run it.
#include <gtest/gtest.h>

#include <fstream>

#include "Run.h"

namespace fs = std::filesystem;

namespace {

// Each case is refused for its own reason: an unknown flag, a value that isn't a number, a mission
// the program doesn't accept and a size with one number. Status 2 sets these apart from the 1 of
// missing content and from the 127 that RunProgram's child returns when execv fails.
TEST(ProgramTest, BadFlagsExitWithStatusTwoAndOneLine) {
    const std::vector<std::vector<std::string>> cases = {
        {"--bogus"}, {"--seconds", "x"}, {"--mission", "9"}, {"--size", "12"}};
    // The checks in the loop are EXPECTs, so one failing case doesn't hide the rest, and args[0]
    // tells which flag it was.
    for (const auto& args : cases) {
        auto r = RunProgram(args);
        EXPECT_EQ(r.status, 2) << args[0];
        // rfind from position 0 can match only at the very start, so 0 means the output opens with
        // the prefix. Output holds both streams, so a line printed earlier on either would fail
        // this.
        EXPECT_EQ(r.output.rfind("jetwash: ", 0), 0u) << r.output;
        EXPECT_NE(r.output.find("usage: jetwash"), std::string::npos);
    }
    EXPECT_EQ(RunProgram({"--help"}).status, 0);
    auto v = RunProgram({"--version"});
    EXPECT_EQ(v.status, 0);
    EXPECT_NE(v.output.find("jetwash"), std::string::npos);
}

TEST(ProgramTest, HeadlessRunStartsTheMissionOnTheVirtualClock) {
    auto dir = FreshFolder("headless-start");
    auto trace = dir / "trace.jsonl";
    auto r = RunProgram({"--headless", "--seconds", "3", "--mission", "0", "--data-dir",
                         (dir / "data").string(), "--trace", trace.string()});
    ASSERT_EQ(r.status, 0) << r.output;
    auto events = ReadTrace(trace);
    ASSERT_FALSE(events.empty());
    // The menus' scene with the game manager first, then the mission as if chosen.
    auto loads = Events(events, "scene_loaded");
    // ASSERT, as the lines below index both entries and a shorter list would be read past its end.
    ASSERT_EQ(loads.size(), 2u);
    EXPECT_EQ(loads[0]["scene"], "Start");
    EXPECT_EQ(loads[1]["scene"], "Main");
    auto states = Events(events, "panel_state");
    ASSERT_EQ(states.size(), 2u);
    EXPECT_EQ(states[0]["state"], "MainMenu");
    EXPECT_EQ(states[1]["state"], "Mission");
    EXPECT_TRUE(Events(events, "error").empty()) << r.output;
    // The last event must lie within 0.05 s of the 3 s asked for, so the run has to reach its end
    // and trace something there.
    EXPECT_NEAR(events.back()["t"].get<double>(), 3.0, 0.05);
    EXPECT_TRUE(fs::exists(dir / "data" / "prefs.sqlite3"));
    EXPECT_TRUE(fs::exists(dir / "data" / "jetwash.log"));
}

TEST(ProgramTest, WithoutAMissionTheGameStartsOnTheHealthScreenThenTheMenus) {
    auto dir = FreshFolder("menu-start");
    auto trace = dir / "trace.jsonl";
    auto r = RunProgram({"--headless", "--seconds", "3", "--data-dir", (dir / "data").string(),
                         "--trace", trace.string()});
    ASSERT_EQ(r.status, 0) << r.output;
    auto events = ReadTrace(trace);
    auto loads = Events(events, "scene_loaded");
    ASSERT_EQ(loads.size(), 2u);
    EXPECT_EQ(loads[0]["scene"], "Health");
    EXPECT_EQ(loads[1]["scene"], "Start");
    // The health screen holds for about 2 s of game time, so the 3 s run leaves about one second
    // for the menus to open.
    EXPECT_NEAR(loads[1]["t"].get<double>(), 2.0, 0.1);
    auto states = Events(events, "panel_state");
    // One state here against two in the run with --mission 0: the menus wait for a choice.
    ASSERT_EQ(states.size(), 1u);
    EXPECT_EQ(states[0]["state"], "MainMenu");
    EXPECT_TRUE(Events(events, "error").empty()) << r.output;
}

TEST(ProgramTest, ASuccessWithNoRewardWaitingIsOneLogLineAndTheRunGoesOn) {
    auto dir = FreshFolder("empty-reward");
    auto script = dir / "empty.script";
    // The temporary stream closes at the end of this statement, so the script is complete on disk
    // before the program starts.
    std::ofstream(script) << "wait 0.5\nhost AndroidObj AdSuccessCallBack 1\nwait 1\n";
    auto trace = dir / "trace.jsonl";
    auto r = RunProgram({"--headless", "--mission", "0", "--script", script.string(), "--trace",
                         trace.string(), "--data-dir", (dir / "data").string()});
    ASSERT_EQ(r.status, 0) << r.output;
    auto events = ReadTrace(trace);
    auto errors = Events(events, "error");
    ASSERT_EQ(errors.size(), 1u) << r.output;
    EXPECT_EQ(errors[0]["text"], "此委托没有数据OnAdd");
    // The waits add up to 0.5 + 1 = 1.5 s; the bound of 1.49 leaves a little room for rounding.
    EXPECT_GE(events.back()["t"].get<double>(), 1.49) << "the last wait ran";
}

TEST(ProgramTest, TheExampleScriptWashesTheBinToTheWin) {
    auto dir = FreshFolder("wash-first-mission");
    auto trace = dir / "trace.jsonl";
    auto r =
        RunProgram({"--headless", "--mission", "0", "--script",
                    std::string(JW_SOURCE_DIR) + "/examples/wash-first-mission.script", "--trace",
                    trace.string(), "--data-dir", (dir / "data").string(), "--seed", "7"});
    ASSERT_EQ(r.status, 0) << r.output;
    auto events = ReadTrace(trace);
    auto progress = Events(events, "progress");
    // Enough readings are needed for the falling check below to mean something.
    ASSERT_GT(progress.size(), 10u);
    int last = 100;
    for (const auto& p : progress) {
        int remaining = p["remaining"].get<int>();
        // Equal neighbours pass, since a reading may repeat: 100, 97, 97 is fine, while 97 then 98
        // fails.
        EXPECT_LE(remaining, last) << "the percentage only falls";
        last = remaining;
    }
    EXPECT_EQ(last, 0);
    auto wins = Events(events, "win");
    ASSERT_EQ(wins.size(), 1u);
    EXPECT_EQ(wins[0]["mission"], 0);
    EXPECT_GT(wins[0]["seconds"].get<int>(), 10);
    // The spray sound looped while the button was held, and the win sound played.
    bool sprayLoop = false, winSound = false;
    // The flags gather over all sounds, so order doesn't matter. "loop" is looked up only once the
    // clip matches, because && stops early.
    for (const auto& s : Events(events, "sound")) {
        sprayLoop |= s["clip"] == "Audios/Audio_B" && s["loop"] == true;
        winSound |= s["clip"] == "Audios/Win";
    }
    EXPECT_TRUE(sprayLoop);
    EXPECT_TRUE(winSound);
}

TEST(ProgramTest, ADamagedSaveIsSetAsideAndTheGameStillStarts) {
    auto dir = FreshFolder("damaged-save");
    // An output stream doesn't create folders, so the data folder has to exist before the bytes
    // are written.
    fs::create_directories(dir / "data");
    {
        // The inner block closes the file, which puts the bytes on disk before the program opens
        // it.
        std::ofstream f(dir / "data" / "prefs.sqlite3", std::ios::binary);
        f << "this is not a database, just some bytes that happen to be here";
    }
    auto r = RunProgram({"--headless", "--frames", "10", "--data-dir", (dir / "data").string()});
    EXPECT_EQ(r.status, 0) << r.output;
    int asideCount = 0;
    // Only the last part of each path is searched: the scratch folder's own name contains
    // "damaged" too and would otherwise make every entry count.
    for (auto& e : fs::directory_iterator(dir / "data"))
        if (e.path().filename().string().find("damaged") != std::string::npos) ++asideCount;
    EXPECT_EQ(asideCount, 1) << "the damaged store is kept beside the fresh one";
    EXPECT_NE(r.output.find("damaged"), std::string::npos) << "one log line says so";
}

TEST(ProgramTest, AScriptNamingNothingOnScreenFailsTheRun) {
    auto dir = FreshFolder("bad-script");
    auto script = dir / "bad.script";
    std::ofstream(script) << "wait 0.5\ntap NoSuchButtonAnywhere\n";
    auto r = RunProgram(
        {"--headless", "--script", script.string(), "--data-dir", (dir / "data").string()});
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.output.find("NoSuchButtonAnywhere"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("line 2"), std::string::npos) << r.output;
}

TEST(ProgramTest, MissingContentIsAClearErrorNotACrash) {
    auto dir = FreshFolder("no-content");
    // The "nothing" folder is never created, so --assets points at a path that doesn't exist.
    auto r = RunProgram({"--headless", "--frames", "1", "--assets", (dir / "nothing").string(),
                         "--data-dir", (dir / "data").string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("no game content"), std::string::npos) << r.output;
}

}  // namespace
