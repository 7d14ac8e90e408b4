// Starts the game in a window, sprays the first mission's bin for a few seconds and checks
// the screenshots: the frame is drawn, and a washed patch shows on the dirty bin.
#include "Run.h"

#include "engine/render/Texture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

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

}  // namespace
