// One script played headless and in a window gives the same trace: keys, the stick and
// Space's spray do the same on the virtual clock whether or not a window is open.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "Run.h"

namespace fs = std::filesystem;

namespace {

// The events that describe play, without the log lines (a window run may say more about
// its display and sound device).
std::vector<std::string> Play(const fs::path& trace) {
    std::vector<std::string> out;
    for (const auto& e : ReadTrace(trace)) {
        std::string name = e.value("event", "");
        if (name == "log" || name == "error") continue;
        out.push_back(e.dump());
    }
    return out;
}

TEST(SameTraceTest, AScriptPlaysTheSameWithAndWithoutAWindow) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    auto dir = FreshFolder("same-trace");
    auto script = dir / "play.script";
    std::ofstream(script) << "wait 1\n"
                             "key 2 down\nkey 2 up\n"
                             "key space down\n"
                             "wait 2\n"
                             "key d down\nwait 0.3\nkey d up\n"
                             "wait 1\n"
                             "key space up\n"
                             "stick 0 1\nwait 0.4\nstick 0 0\n"
                             "key r down\nkey r up\n"
                             "key space down\nwait 1\nkey space up\n"
                             "wait 0.5\n"
                             "quit\n";
    auto run = [&](const std::string& name, bool headless) {
        std::vector<std::string> args = {"--mission",  "0",
                                         "--seed",     "7",
                                         "--host",     "scripted",
                                         "--script",   script.string(),
                                         "--data-dir", (dir / (name + "-data")).string(),
                                         "--trace",    (dir / (name + ".jsonl")).string()};
        if (headless) args.insert(args.begin(), "--headless");
        auto r = RunProgram(args);
        EXPECT_EQ(r.status, 0) << name << ": " << r.output;
        return Play(dir / (name + ".jsonl"));
    };
    auto headless = run("headless", true);
    auto window = run("window", false);
    ASSERT_FALSE(headless.empty());
    int progress = 0;
    for (const auto& e : headless) progress += e.find("\"progress\"") != std::string::npos;
    EXPECT_GT(progress, 0) << "Space sprayed the bin headless";
    ASSERT_EQ(headless.size(), window.size());
    for (std::size_t i = 0; i < headless.size(); ++i)
        EXPECT_EQ(headless[i], window[i]) << "event " << i;
}

}  // namespace
