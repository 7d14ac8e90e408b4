// Starts the game in a window, sprays the first mission's bin for a few seconds and checks
// the screenshots: the frame is drawn, and a washed patch shows on the dirty bin.
#include "Run.h"

#include "engine/render/Texture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Shot {
    std::shared_ptr<engine::Texture> tex;
    // Pixels in the middle of the screen that look like grime (brown) or clean bin (green).
    int grime = 0, green = 0;
    double variance = 0.0;
};

Shot Look(const fs::path& file) {
    Shot s;
    s.tex = engine::Texture::LoadFile(file);
    if (!s.tex) return s;
    const int w = s.tex->Width(), h = s.tex->Height();
    double sum = 0, sum2 = 0;
    long n = 0;
    for (int y = 0; y < h; y += 2)
        for (int x = 0; x < w; x += 2) {
            auto p = s.tex->GetPixel8(x, y);
            double l = (p[0] + p[1] + p[2]) / 3.0;
            sum += l;
            sum2 += l * l;
            ++n;
            // The middle third, where the bin stands at the start.
            if (x < w / 3 || x > 2 * w / 3 || y < h / 4 || y > 3 * h / 4) continue;
            int r = p[0], g = p[1], b = p[2];
            // The bin's own paint is a bright green; grime darkens it toward olive-brown.
            if (g > 100 && g > r + 40 && g > b + 30) ++s.green;
            else if (g < 90 && r < 110 && std::abs(r - g) < 40 && r + g > 2 * b) ++s.grime;
        }
    double mean = sum / n;
    s.variance = sum2 / n - mean * mean;
    return s;
}

TEST(WindowPlayTest, SprayingWashesAStripeOffTheDirtyBin) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    auto dir = FreshFolder("window-play");
    auto before = dir / "before.png", after = dir / "after.png";
    auto script = dir / "spray.script";
    std::ofstream(script) << "wait 1.5\n"
                             "screenshot " << before.string() << "\n"
                             "key 2 down\nkey 2 up\n"
                             "down SprayButton\n"
                             "drag LookArea -80 0 1.2\n"
                             "drag LookArea 160 0 2.0\n"
                             "drag LookArea -160 -30 2.0\n"
                             "up SprayButton\n"
                             "wait 1.2\n"
                             "screenshot " << after.string() << "\n"
                             "quit\n";
    auto r = RunProgram({"--mission", "0", "--script", script.string(), "--data-dir", (dir / "data").string(),
                         "--trace", (dir / "trace.jsonl").string()});
    ASSERT_EQ(r.status, 0) << r.output;
    Shot b = Look(before), a = Look(after);
    ASSERT_TRUE(b.tex && a.tex) << r.output;
    EXPECT_GT(b.variance, 200.0) << "the first frame is not a blank screen";
    EXPECT_GT(b.grime, 500) << "the bin starts dirty";
    EXPECT_GT(a.green, b.green + 300) << "a clean patch of the bin's own green shows after spraying";
    EXPECT_LT(a.grime, b.grime) << "and there is less grime";
    auto progress = Events(ReadTrace(dir / "trace.jsonl"), "progress");
    ASSERT_FALSE(progress.empty());
    EXPECT_LT(progress.back()["remaining"].get<int>(), 100);
}

// Dark, brownish grey: grime on any of the mission objects.
bool LooksLikeGrime(engine::Texture::Rgba8 p) {
    return p[0] < 140 && p[1] < 130 && p[2] < 90 && p[0] >= p[2];
}

// Runs the program with `args` and loads the screenshot it takes after a second; empty,
// with the program's output reported, when the run fails.
std::shared_ptr<engine::Texture> ShotAfterASecond(const fs::path& dir, const std::string& name,
                                                  std::vector<std::string> args) {
    auto shot = dir / (name + ".png");
    args.insert(args.end(), {"--screenshot", shot.string(), "--after", "1", "--data-dir",
                             (dir / "data").string()});
    auto r = RunProgram(args);
    EXPECT_EQ(r.status, 0) << r.output;
    return r.status == 0 ? engine::Texture::LoadFile(shot) : nullptr;
}

// Pixels that are not the sky-blue clear colour, and how many of them look like grime.
struct Coverage {
    int object = 0, grime = 0;
};

Coverage Measure(const engine::Texture& t) {
    Coverage c;
    for (int y = 0; y < t.Height(); y += 2)
        for (int x = 0; x < t.Width(); x += 2) {
            auto p = t.GetPixel8(x, y);
            int r = p[0], g = p[1], b = p[2];
            bool sky = b > 200 && g > 170 && r > 120 && r < 190;
            if (sky) continue;
            ++c.object;
            if (LooksLikeGrime(p)) ++c.grime;
        }
    return c;
}

TEST(WindowPlayTest, TheViewerShowsEveryMissionObjectWithItsDirt) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    auto dir = FreshFolder("window-view");
    for (int m = 0; m < 8; ++m) {
        SCOPED_TRACE(m);
        auto tex = ShotAfterASecond(dir, "view" + std::to_string(m), {"--view", std::to_string(m)});
        ASSERT_TRUE(tex);
        auto c = Measure(*tex);
        int all = (tex->Width() / 2) * (tex->Height() / 2);
        EXPECT_GT(c.object, all / 50) << "the object fills part of the frame";
        EXPECT_LT(c.object, all * 9 / 10) << "and is seen whole against the sky";
        EXPECT_GT(c.grime, c.object / 50) << "with dirt on it";
    }
}

TEST(WindowPlayTest, EveryMissionStartsWithItsObjectInView) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    auto dir = FreshFolder("window-starts");
    for (int m = 0; m < 8; ++m) {
        SCOPED_TRACE(m);
        auto tex =
            ShotAfterASecond(dir, "start" + std::to_string(m), {"--mission", std::to_string(m)});
        ASSERT_TRUE(tex);
        // The middle of the screen shows the dirty object: grime where the view is aimed.
        int grime = 0, n = 0;
        for (int y = tex->Height() / 3; y < 2 * tex->Height() / 3; y += 2)
            for (int x = tex->Width() / 3; x < 2 * tex->Width() / 3; x += 2, ++n)
                grime += LooksLikeGrime(tex->GetPixel8(x, y));
        EXPECT_GT(grime, n / 20) << "dirt in the middle of the start view";
    }
}

// The shipped two-mission script in a small window: the virtual clock makes it play exactly
// as it does headless, so both runs win the same missions at the same moments and are paid
// the same fixed rewards (the two random bonuses share their draws with what the window
// draws, so they differ). Slow under a software renderer; CTest runs it on its own.
TEST(WindowPlayTest, TheTwoMissionScriptPlaysInAWindowAsItDoesHeadless) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    auto dir = FreshFolder("window-two-missions");
    // The same script with a quit at its end: a window stays open after a script otherwise.
    auto script = dir / "play.script";
    {
        std::ifstream in(std::string(JW_SOURCE_DIR) + "/examples/first-two-missions.script");
        std::ofstream out(script);
        out << in.rdbuf() << "quit\n";
    }
    struct Played {
        std::vector<std::string> wins, states, coins;
    };
    auto play = [&](const std::string& name, std::vector<std::string> flags) {
        auto trace = dir / (name + ".jsonl");
        std::vector<std::string> args = {"--script",   script.string(),
                                         "--trace",    trace.string(),
                                         "--data-dir", (dir / name).string(),
                                         "--seed",     "5",
                                         "--host",     "scripted"};
        args.insert(args.end(), flags.begin(), flags.end());
        auto r = RunProgram(args);
        EXPECT_EQ(r.status, 0) << r.output;
        Played p;
        for (const auto& e : ReadTrace(trace)) {
            const std::string event = e.value("event", "");
            const std::string at = e["t"].dump();
            if (event == "win")
                p.wins.push_back(at + " " + e["mission"].dump() + " " + e["seconds"].dump());
            if (event == "panel_state") p.states.push_back(at + " " + e.value("state", ""));
            if (event == "coins") p.coins.push_back(e["delta"].dump());
        }
        return p;
    };
    Played window = play("window", {"--windowed", "--size", "480x270"});
    Played headless = play("headless", {"--headless"});
    ASSERT_EQ(headless.wins.size(), 2u);
    EXPECT_EQ(window.wins, headless.wins);
    EXPECT_EQ(window.states, headless.states);
    // Mission reward, accuracy, quality, time for each win: the first and last are fixed.
    ASSERT_EQ(window.coins.size(), 8u);
    ASSERT_EQ(headless.coins.size(), 8u);
    for (std::size_t i : {0u, 3u, 4u, 7u}) EXPECT_EQ(window.coins[i], headless.coins[i]) << i;
    std::filesystem::remove_all(dir);
}

TEST(WindowPlayTest, TouchAndMouseBothDriveTheInterfaceDemo) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    auto dir = FreshFolder("window-ui-demo");
    auto before = dir / "before.png", touched = dir / "touched.png", clicked = dir / "clicked.png";
    auto script = dir / "demo.script";
    std::ofstream(script) << "wait 0.5\nscreenshot " << before.string() << "\n"
                          << "drag Viewport -700 0 0.6\n"
                          << "tap Button2\n"
                          << "wait 0.5\nscreenshot " << touched.string() << "\n"
                          << "click Button3\n"
                          << "wait 0.5\nscreenshot " << clicked.string() << "\nquit\n";
    auto r = RunProgram({"--ui-demo", "--script", script.string(), "--data-dir", (dir / "data").string()});
    ASSERT_EQ(r.status, 0) << r.output;
    auto b = engine::Texture::LoadFile(before), t = engine::Texture::LoadFile(touched),
         c = engine::Texture::LoadFile(clicked);
    ASSERT_TRUE(b && t && c);
    // Changed pixels in a band of two shots.
    auto changed = [](const engine::Texture& x, const engine::Texture& y, int y0, int y1) {
        int n = 0;
        for (int row = y0; row < y1; ++row)
            for (int col = 0; col < x.Width(); col += 2) n += x.GetPixel8(col, row) != y.GetPixel8(col, row);
        return n;
    };
    const int h = b->Height();
    EXPECT_GT(changed(*b, *t, h * 35 / 100, h * 65 / 100), 2000) << "a finger scrolled the row";
    EXPECT_GT(changed(*b, *t, 0, h * 8 / 100), 50) << "the status line shows the tap";
    EXPECT_GT(changed(*t, *c, 0, h * 8 / 100), 50) << "and then the mouse click";
}

}  // namespace

TEST(WindowPlayTest, ARunThatEndsBeforeItsScreenshotFailsAndSaysSo) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    auto dir = FreshFolder("window-late-shot");
    auto shot = dir / "late.png";
    auto r = RunProgram({"--mission", "0", "--seconds", "0.5", "--screenshot", shot.string(),
                         "--after", "3", "--data-dir", (dir / "data").string()});
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_THAT(r.output, ::testing::HasSubstr("before the screenshot due at 3 s")) << r.output;
    EXPECT_FALSE(fs::exists(shot));
}
