#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Texture.h"
#include "game/gameplay/Cleaning.h"

using namespace game::cleaning;

namespace {

// Signed angle in degrees from `a` to `b` about `axis`.
float AngleAbout(glm::vec3 a, glm::vec3 b, glm::vec3 axis) {
    float s = glm::dot(glm::cross(a, b), axis);
    float c = glm::dot(a, b);
    return glm::degrees(std::atan2(s, c));
}

struct FanCase {
    float angle;
    int step;
    float first, last;  // degrees of the first and last ray
};

TEST(FanTest, EveryNozzleWidthInBothPlanes) {
    const FanCase cases[] = {
        {0.0f, 0, 0.0f, 0.0f},
        {10.0f, 1, -4.0f, 3.0f},   // 1.25 truncated to 1
        {20.0f, 2, -8.0f, 6.0f},   // 2.5 truncated to 2
        {30.0f, 3, -12.0f, 9.0f},  // reaches one step further left than right
    };
    const glm::vec3 forward = engine::Forward;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.angle);
        EXPECT_EQ(FanStep(c.angle, 8), c.step);
        // Horizontal fan: about the player's up; positive turns right.
        auto h = FanDirections(forward, engine::Up, c.angle, 8);
        ASSERT_EQ(h.size(), 8u);
        EXPECT_NEAR(AngleAbout(forward, h.front(), engine::Up), c.first, 1e-3f);
        EXPECT_NEAR(AngleAbout(forward, h.back(), engine::Up), c.last, 1e-3f);
        for (std::size_t k = 1; k < h.size(); ++k)
            EXPECT_NEAR(AngleAbout(h[k - 1], h[k], engine::Up), float(c.step), 1e-3f);
        if (c.step > 0) {
            EXPECT_GT(h.back().x, 0.0f) << "positive is to the right";
        }
        // Vertical fan: about the player's right; positive looks down.
        auto v = FanDirections(forward, engine::Right, c.angle, 8);
        EXPECT_NEAR(AngleAbout(forward, v.front(), engine::Right), c.first, 1e-3f);
        if (c.step > 0) {
            EXPECT_LT(v.back().y, 0.0f) << "positive is downward";
        }
    }
    EXPECT_TRUE(FanDirections(forward, engine::Up, 30.0f, 0).empty());
    EXPECT_EQ(FanDirections(forward, engine::Up, 30.0f, 1).size(), 1u);
}

// The tick keeps one buffer: each fan replaces what the last one left, whatever its size.
TEST(FanTest, AReusedBufferHoldsOnlyTheLatestFan) {
    const glm::vec3 forward = engine::Forward;
    std::vector<glm::vec3> fan;
    for (int lines : {8, 3, 8, 0, 1}) {
        SCOPED_TRACE(lines);
        FanDirections(forward, engine::Up, 30.0f, lines, fan);
        const auto fresh = FanDirections(forward, engine::Up, 30.0f, lines);
        ASSERT_EQ(fan.size(), fresh.size());
        for (std::size_t k = 0; k < fan.size(); ++k) EXPECT_EQ(fan[k], fresh[k]);
    }
}

struct ProgressCase {
    int rate;
    float cleaned;
    int remaining;
};

TEST(ProgressTest, WorkedExamplesInSinglePrecision) {
    const ProgressCase cases[] = {
        // Fractions a float holds exactly, so the expected values are plain arithmetic.
        {30, 0.0f, 100},  {30, 0.5f, 29},  {60, 0.75f, 0}, {30, 0.25f, 65},
        {30, 0.125f, 83}, {65, 0.25f, 29}, {25, 1.0f, 0},  {40, 0.5f, 17},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "rate " << c.rate << " cleaned " << c.cleaned);
        float total = 1000.0f;
        EXPECT_EQ(RemainingPercent(total * (1.0f - c.cleaned), total, c.rate), c.remaining);
    }
}

TEST(ProgressTest, AMaskWithoutDirtReadsCleanInsteadOfDividingByZero) {
    EXPECT_EQ(RemainingPercent(0.0f, 0.0f, 30), 0);
    EXPECT_EQ(RemainingPercent(5.0f, -1.0f, 30), 0);
}

TEST(DistanceTest, ManhattanSevenTexelsFromTheLastAcceptedHit) {
    EXPECT_FALSE(FarEnough({3, 3}, {0, 0})) << "first hit near (0, 0) is dropped";
    EXPECT_FALSE(FarEnough({6, 0}, {0, 0}));
    EXPECT_TRUE(FarEnough({7, 0}, {0, 0}));
    EXPECT_TRUE(FarEnough({4, 3}, {0, 0}));
    EXPECT_FALSE(FarEnough({100, 100}, {103, 103}));
    EXPECT_EQ(TexelOf({0.5f, 0.25f}, 512, 512), glm::ivec2(256, 128));
    EXPECT_EQ(TexelOf({0.999f, 0.0f}, 512, 512), glm::ivec2(511, 0));
    EXPECT_EQ(TexelOf({1.0f, 1.0f}, 512, 256), glm::ivec2(512, 256))
        << "the far edge is past the last texel";
    EXPECT_EQ(TexelOf({-0.001f, -0.5f}, 512, 512), glm::ivec2(0, -256)) << "toward zero";
    // Wild coordinates from content stay integers far off the mask, never undefined.
    glm::ivec2 wild = TexelOf({std::nanf(""), 1e30f}, 512, 512);
    EXPECT_EQ(wild.x, 0);
    EXPECT_GT(wild.y, 1 << 20);
    EXPECT_TRUE(FarEnough(wild, TexelOf({-1e30f, -1e30f}, 512, 512)));
}

engine::Texture Brush(int size, std::uint8_t keep) {
    return engine::Texture(size, size, {0, keep, 0, 255});
}

// Dirt washed off by one stamp, in green bytes.
std::int64_t Washed(engine::Texture& mask, const engine::Texture& brush, int px, int py) {
    return Stamp(mask, brush, px, py);
}

// What the stamp has always written: keep * dirt in single precision, rounded to the byte.
std::uint8_t FloatKept(int keepByte, int dirtByte) {
    const float keep = static_cast<float>(keepByte) / 255.0f;
    const float a = static_cast<float>(dirtByte) / 255.0f;
    return static_cast<std::uint8_t>(std::lround(std::clamp(keep * a, 0.0f, 1.0f) * 255.0f));
}

TEST(StampTest, KeepShareArithmeticAndWhatIsWritten) {
    engine::Texture mask(16, 16, {10, 200, 30, 40});
    EXPECT_EQ(SumGreen(mask), 256 * 200);
    EXPECT_FLOAT_EQ(DirtOf(SumGreen(mask)), 256 * 200 / 255.0f);

    // keep 1 leaves the mask's dirt as it was (the texels become pure green).
    EXPECT_EQ(Washed(mask, Brush(4, 255), 8, 8), 0);
    auto t = mask.GetPixel8(8, 8);
    EXPECT_EQ(t, (engine::Texture::Rgba8{0, 200, 0, 255}));
    EXPECT_EQ(mask.GetPixel8(0, 0), (engine::Texture::Rgba8{10, 200, 30, 40}))
        << "outside the stamp untouched";

    // keep 0 washes completely; the stamp covers (px - w/2 .. px + w/2 - 1).
    EXPECT_EQ(Washed(mask, Brush(4, 0), 8, 8), 16 * 200);
    EXPECT_EQ(mask.GetPixel8(6, 6)[1], 0);
    EXPECT_EQ(mask.GetPixel8(9, 9)[1], 0);
    EXPECT_EQ(mask.GetPixel8(10, 10)[1], 200);
    EXPECT_EQ(mask.GetPixel8(5, 5)[1], 200);
    EXPECT_EQ(SumGreen(mask), 240 * 200);

    // Odd brush sizes: the integer half puts the extra texel after the centre.
    engine::Texture odd(16, 16, {0, 255, 0, 255});
    EXPECT_EQ(Washed(odd, Brush(3, 0), 8, 8), 9 * 255);
    EXPECT_EQ(odd.GetPixel8(7, 7)[1], 0);
    EXPECT_EQ(odd.GetPixel8(9, 9)[1], 0);
    EXPECT_EQ(odd.GetPixel8(10, 9)[1], 255);
    EXPECT_EQ(odd.GetPixel8(6, 8)[1], 255);

    // Twice with keep k leaves k squared, within the channel's precision.
    engine::Texture m2(8, 8, {0, 255, 0, 255});
    std::int64_t left = SumGreen(m2);
    left -= Stamp(m2, Brush(2, 128), 4, 4);
    left -= Stamp(m2, Brush(2, 128), 4, 4);
    float k = 128 / 255.0f;
    EXPECT_NEAR(m2.GetPixel(4, 4).g, k * k, 2.0f / 255.0f);
    // The count loses what the bytes lost: 255 -> 128 -> 64.
    EXPECT_EQ(m2.GetPixel8(4, 4)[1], 64);
    EXPECT_EQ(left, 60 * 255 + 4 * 64);
}

// Each written byte is keep * dirt in single precision rounded to the channel, for every
// pair of brush and dirt bytes, and what the stamp returns is the sum of the bytes' drops.
TEST(StampTest, EveryBrushAndDirtBytePairWritesTheRoundedProduct) {
    int kept = 0;
    for (int keep = 0; keep < 256; ++keep)
        for (int dirt = 0; dirt < 256; ++dirt)
            kept += KeptByte(std::uint8_t(keep), std::uint8_t(dirt)) == FloatKept(keep, dirt);
    EXPECT_EQ(kept, 256 * 256);

    engine::Texture mask(256, 256);
    engine::Texture brush(256, 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            mask.SetPixel8(x, y, {0, std::uint8_t(x), 0, 255});
            brush.SetPixel8(x, y, {0, std::uint8_t(y), 0, 255});
        }
    const std::int64_t washed = Stamp(mask, brush, 128, 128);
    std::int64_t expected = 0;
    int mismatches = 0;
    for (int x = 0; x < 256; ++x)
        for (int y = 0; y < 256; ++y) {
            const std::uint8_t want = FloatKept(y, x);
            if (mask.GetPixel8(x, y) != engine::Texture::Rgba8{0, want, 0, 255}) ++mismatches;
            expected += x - want;
        }
    EXPECT_EQ(mismatches, 0);
    EXPECT_EQ(washed, expected);
}

// Against a stamp written texel by texel: random masks and brushes of sizes that leave
// every remainder of a four-texel step, at spots inside, across every edge and off the
// mask; every channel of every texel, and what was washed off.
TEST(StampTest, MatchesTheTexelByTexelStampEverywhere) {
    std::mt19937 rng(15);
    auto randomTexture = [&rng](int w, int h) {
        engine::Texture t(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                t.SetPixel8(x, y, {std::uint8_t(rng()), std::uint8_t(rng()), std::uint8_t(rng()),
                                   std::uint8_t(rng())});
        return t;
    };
    struct Spot {
        int px, py;
    };
    const Spot spots[] = {{20, 13}, {0, 0},  {37, 25}, {-3, 12},
                          {19, 27}, {41, 1}, {-40, 5}, {18, 90}};
    for (int size : {1, 2, 3, 4, 5, 7, 8, 13, 32, 33}) {
        for (const Spot& at : spots) {
            SCOPED_TRACE(testing::Message()
                         << size << "-texel brush at " << at.px << ", " << at.py);
            engine::Texture mask = randomTexture(39, 26);
            const engine::Texture brush = randomTexture(size, size + 1);
            engine::Texture want = mask;
            std::int64_t wantWashed = 0;
            for (int i = 0; i < brush.Width(); ++i)
                for (int j = 0; j < brush.Height(); ++j) {
                    const int x = at.px - brush.Width() / 2 + i, y = at.py - brush.Height() / 2 + j;
                    if (x < 0 || y < 0 || x >= mask.Width() || y >= mask.Height()) continue;
                    const int before = want.GetPixel8(x, y)[1];
                    const std::uint8_t after = FloatKept(brush.GetPixel8(i, j)[1], before);
                    want.SetPixel8(x, y, {0, after, 0, 255});
                    wantWashed += before - after;
                }
            const std::int64_t start = SumGreen(mask);
            EXPECT_EQ(Stamp(mask, brush, at.px, at.py), wantWashed);
            EXPECT_EQ(mask.GetPixels(), want.GetPixels());
            EXPECT_EQ(SumGreen(mask), start - wantWashed);
        }
    }
}

// Stamping a spot again and again: once its bytes stop changing, the count stops too, and
// it always matches what the mask holds. A texel at 1 under a brush keeping half stays at
// 1 (half of it rounds back up), so a total taking off the float loss lost half a step on
// every stamp for ever.
TEST(StampTest, ReSprayingAWashedSpotNoLongerLowersTheTotal) {
    engine::Texture mask(64, 64, {0, 255, 0, 255});
    engine::Texture brush(16, 16, {0, 128, 0, 255});
    for (int y = 0; y < 16; ++y) brush.SetPixel8(0, y, {0, 255, 0, 255});  // a column that keeps all
    std::int64_t left = SumGreen(mask);
    for (int n = 0; n < 12; ++n) left -= Stamp(mask, brush, 32, 32);
    ASSERT_EQ(mask.GetPixel8(32, 32)[1], 1) << "washed as far as the channel goes";
    EXPECT_EQ(left, SumGreen(mask));
    for (int n = 0; n < 1000; ++n) EXPECT_EQ(Stamp(mask, brush, 32, 32), 0) << "stamp " << n;
    EXPECT_EQ(left, SumGreen(mask));
}

// The amount left is the mask's green over 255, whatever order the stamps came in: a long
// wash of overlapping, half-keeping stamps in one order and in the reverse one leaves each
// count exactly at its own mask's sum after every stamp.
TEST(StampTest, TheCountIsTheMasksGreenWhateverTheOrder) {
    EXPECT_EQ(DirtOf(0), 0.0f);
    EXPECT_EQ(DirtOf(255), 1.0f);
    EXPECT_EQ(DirtOf(200), 200.0f / 255.0f);
    EXPECT_EQ(DirtOf(1024LL * 1024 * 255), 1048576.0f) << "a whole dirty 1024 mask";
    EXPECT_EQ(DirtOf(1024LL * 1024 * 255 - 255), 1048575.0f);
    EXPECT_EQ(DirtOf(51), 0.2f);

    std::vector<glm::ivec2> spots;
    for (int n = 0; n < 1500; ++n) spots.push_back({(n * 37) % 200 + 28, (n * 91) % 200 + 28});
    engine::Texture brush(32, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            brush.SetPixel8(x, y, {0, std::uint8_t(100 + 4 * x + y), 0, 255});
    const std::int64_t start = SumGreen(engine::Texture(256, 256, {0, 231, 0, 255}));
    std::vector<std::uint8_t> masks[2];
    for (bool reverse : {false, true}) {
        SCOPED_TRACE(reverse ? "reverse order" : "in order");
        engine::Texture mask(256, 256, {0, 231, 0, 255});
        std::int64_t left = start;
        int mismatches = 0;
        for (std::size_t n = 0; n < spots.size(); ++n) {
            const glm::ivec2 at = reverse ? spots[spots.size() - 1 - n] : spots[n];
            left -= Stamp(mask, brush, at.x, at.y);
            if (left != SumGreen(mask)) ++mismatches;
        }
        EXPECT_EQ(mismatches, 0);
        EXPECT_LT(left, start / 2) << "washed a lot";
        EXPECT_EQ(DirtOf(left), DirtOf(SumGreen(mask)));
        masks[reverse] = mask.GetPixels();
    }
    EXPECT_NE(masks[0], masks[1]) << "the two orders really left different masks";
}

// Pieces lose what their own texels lose: a mask split into a left piece, a right piece,
// a strip that belongs to none and a corner marked with a piece that does not exist,
// stamped across them and inside one.
TEST(StampTest, EachPieceLosesItsOwnTexelsShare) {
    engine::Texture mask(16, 8, {0, 200, 0, 255});
    std::vector<std::uint8_t> pieceOf(16 * 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
            pieceOf[static_cast<std::size_t>(y * 16 + x)] = x < 7 ? 1 : x < 9 ? 0 : y < 2 ? 9 : 2;
    std::vector<std::int64_t> green = SumGreenByPiece(mask, pieceOf, 2);
    ASSERT_EQ(green, (std::vector<std::int64_t>{7 * 8 * 200, 7 * 6 * 200})) << "9 counts for none";
    const PieceLedger ledger{pieceOf.data(), green.data(), green.size()};
    EXPECT_EQ(Stamp(mask, Brush(8, 0), 8, 4, ledger), 8 * 8 * 200) << "x 4 .. 11, the strip too";
    EXPECT_EQ(green, (std::vector<std::int64_t>{4 * 8 * 200, 4 * 6 * 200})) << "x 4 .. 6, 9 .. 11";
    EXPECT_EQ(green, SumGreenByPiece(mask, pieceOf, 2));
    // Washed texels take nothing off again.
    EXPECT_EQ(Stamp(mask, Brush(8, 0), 8, 4, ledger), 0);
    EXPECT_EQ(green, SumGreenByPiece(mask, pieceOf, 2));
    // Rows that lie in one piece, half washing.
    EXPECT_EQ(Stamp(mask, Brush(4, 128), 2, 4, ledger), 16 * (200 - FloatKept(128, 200)));
    EXPECT_EQ(green, SumGreenByPiece(mask, pieceOf, 2));
    EXPECT_EQ(green[1], 4 * 6 * 200);
}

// Piece maps of every shape under wide brushes: runs of one piece from one texel to whole
// rows, three or more pieces in a row, texels of no piece and of a piece past the list.
// After every stamp each piece's count is exactly a recount of the mask.
TEST(StampTest, PieceCountsMatchARecountWhateverTheMap) {
    std::mt19937 rng(7);
    constexpr int W = 97, H = 41;
    for (int maxRun : {1, 3, 17, 40, 200}) {
        SCOPED_TRACE(testing::Message() << "runs up to " << maxRun);
        std::vector<std::uint8_t> pieceOf(static_cast<std::size_t>(W) * H);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W;) {
                const int run = 1 + static_cast<int>(rng() % static_cast<unsigned>(maxRun));
                const auto piece = static_cast<std::uint8_t>(rng() % 6);  // 5: not listed
                for (int k = 0; k < run && x < W; ++k, ++x)
                    pieceOf[static_cast<std::size_t>(y) * W + x] = piece;
            }
        engine::Texture mask(W, H);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) mask.SetPixel8(x, y, {1, std::uint8_t(rng()), 2, 3});
        std::vector<std::int64_t> green = SumGreenByPiece(mask, pieceOf, 4);
        const PieceLedger ledger{pieceOf.data(), green.data(), green.size()};
        std::int64_t left = SumGreen(mask);
        for (int n = 0; n < 40; ++n) {
            const int bw = 5 + static_cast<int>(rng() % 60), bh = 1 + static_cast<int>(rng() % 9);
            engine::Texture brush(bw, bh);
            for (int y = 0; y < brush.Height(); ++y)
                for (int x = 0; x < brush.Width(); ++x)
                    brush.SetPixel8(x, y, {0, std::uint8_t(rng()), 0, 255});
            const int px = static_cast<int>(rng() % (W + 20)) - 10;
            const int py = static_cast<int>(rng() % (H + 6)) - 3;
            left -= Stamp(mask, brush, px, py, ledger);
            ASSERT_EQ(green, SumGreenByPiece(mask, pieceOf, 4)) << "stamp " << n;
            ASSERT_EQ(left, SumGreen(mask)) << "stamp " << n;
        }
    }
}

TEST(StampTest, NearTheEdgeOnlyTheTexelsOnTheMaskCount) {
    engine::Texture mask(8, 8, {0, 255, 0, 255});
    EXPECT_EQ(Washed(mask, Brush(4, 0), 0, 0), 4 * 255)
        << "covers -2..1: only the 2x2 corner is on the mask";
    EXPECT_EQ(mask.GetPixel8(1, 1)[1], 0);
    EXPECT_EQ(mask.GetPixel8(2, 2)[1], 255);
    EXPECT_EQ(mask.Dirty(), (engine::TexelRect{0, 0, 8, 8})) << "never uploaded yet: all of it";
    mask.Upload();
    EXPECT_EQ(Washed(mask, Brush(4, 0), -50, 3), 0) << "entirely off the mask";
    EXPECT_TRUE(mask.Dirty().Empty());
    EXPECT_EQ(Washed(mask, Brush(4, 0), 9, 9), 255) << "only texel (7, 7)";
    EXPECT_EQ(mask.Dirty(), (engine::TexelRect{7, 7, 1, 1}));
    EXPECT_EQ(Washed(mask, Brush(20, 0), 4, 4), (64 - 5) * 255) << "a brush larger than the mask";
    EXPECT_EQ(SumGreen(mask), 0);
}

TEST(StampTest, NearbyChangedRectanglesGoUpTogetherFarOnesApart) {
    using R = engine::TexelRect;
    EXPECT_TRUE(WorthSendingTogether({}, {5, 5, 32, 32})) << "nothing waiting";
    EXPECT_TRUE(WorthSendingTogether({0, 0, 32, 32}, {10, 4, 32, 32})) << "overlapping";
    EXPECT_TRUE(WorthSendingTogether({0, 0, 32, 32}, {32, 0, 32, 32})) << "side by side";
    EXPECT_TRUE(WorthSendingTogether({0, 0, 32, 32}, {64, 0, 32, 32})) << "one stamp apart: 3 / 2";
    EXPECT_FALSE(WorthSendingTogether({0, 0, 32, 32}, {80, 40, 32, 32})) << "across the atlas";
    EXPECT_TRUE(WorthSendingTogether(R{0, 0, 1024, 1024}, {500, 500, 32, 32})) << "already whole";
}

TEST(ClockTest, LabelFormatting) {
    const std::pair<float, const char*> cases[] = {
        {0.0f, "00:00"},  {75.4f, "01:15"},    {59.99f, "00:59"},
        {60.0f, "01:00"}, {6000.0f, "100:00"}, {-3.0f, "00:00"},
    };
    for (auto [s, want] : cases) EXPECT_EQ(ClockLabel(s), want) << s;
}

TEST(SprayTickTest, HeldButtonFiresEverySeventhStepAtTwoHundredthsOfASecond) {
    float timer = 0.0f;
    std::vector<int> ticks;
    for (int step = 1; step <= 28; ++step)
        if (AdvanceSprayTimer(timer, 0.02f)) ticks.push_back(step);
    // Five additions give 0.09999999 (< 0.1), the sixth reaches 0.12, the seventh fires.
    EXPECT_EQ(ticks, (std::vector<int>{7, 14, 21, 28}));
}

TEST(LookTest, StartPitchMirrorsAndClamps) {
    const std::pair<float, float> cases[] = {{350.0f, 10.0f}, {0.0f, 80.0f},   {280.0f, 80.0f},
                                             {300.0f, 60.0f}, {100.0f, 80.0f}, {359.0f, 1.0f}};
    for (auto [p, want] : cases) EXPECT_FLOAT_EQ(StartPitch(p), want) << p;
}

TEST(JoystickTest, KnobClampsToTheRadiusAndWalksOnlyBeyondIt) {
    const float on1080 = 1080.0f / 1080.0f * 90.0f, on720 = 720.0f / 1080.0f * 90.0f;
    EXPECT_FLOAT_EQ(on720, 60.0f);
    auto inside = KnobFor({30, 40}, on1080);
    EXPECT_FALSE(inside.walks);
    EXPECT_EQ(inside.offset, glm::vec2(30, 40));
    auto out = KnobFor({300, 400}, on1080);
    EXPECT_TRUE(out.walks);
    EXPECT_NEAR(glm::length(out.offset), 90.0f, 1e-4f);
    EXPECT_NEAR(out.offset.x, 54.0f, 1e-4f);
    auto out720 = KnobFor({0, -61}, on720);
    EXPECT_TRUE(out720.walks);
    EXPECT_NEAR(out720.offset.y, -60.0f, 1e-4f);
    EXPECT_FALSE(KnobFor({0, 90}, on1080).walks) << "exactly on the radius does not walk";
}

}  // namespace
