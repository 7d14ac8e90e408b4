#include <gtest/gtest.h>

#include <cmath>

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

// Dirt washed off by one stamp.
float Washed(engine::Texture& mask, const engine::Texture& brush, int px, int py) {
    float dirt = 0.0f;
    Stamp(mask, brush, px, py, dirt);
    return -dirt;
}

TEST(StampTest, KeepShareArithmeticAndWhatIsWritten) {
    engine::Texture mask(16, 16, {10, 200, 30, 40});
    float before = SumGreen(mask);
    EXPECT_NEAR(before, 256 * 200 / 255.0f, 1e-2f);

    // keep 1 leaves the mask's dirt as it was (the texels become pure green).
    EXPECT_NEAR(Washed(mask, Brush(4, 255), 8, 8), 0.0f, 1e-6f);
    auto t = mask.GetPixel8(8, 8);
    EXPECT_EQ(t, (engine::Texture::Rgba8{0, 200, 0, 255}));
    EXPECT_EQ(mask.GetPixel8(0, 0), (engine::Texture::Rgba8{10, 200, 30, 40}))
        << "outside the stamp untouched";

    // keep 0 washes completely; the stamp covers (px - w/2 .. px + w/2 - 1).
    EXPECT_NEAR(Washed(mask, Brush(4, 0), 8, 8), 16 * 200 / 255.0f, 1e-3f);
    EXPECT_EQ(mask.GetPixel8(6, 6)[1], 0);
    EXPECT_EQ(mask.GetPixel8(9, 9)[1], 0);
    EXPECT_EQ(mask.GetPixel8(10, 10)[1], 200);
    EXPECT_EQ(mask.GetPixel8(5, 5)[1], 200);

    // Odd brush sizes: the integer half puts the extra texel after the centre.
    engine::Texture odd(16, 16, {0, 255, 0, 255});
    EXPECT_NEAR(Washed(odd, Brush(3, 0), 8, 8), 9.0f, 1e-4f);
    EXPECT_EQ(odd.GetPixel8(7, 7)[1], 0);
    EXPECT_EQ(odd.GetPixel8(9, 9)[1], 0);
    EXPECT_EQ(odd.GetPixel8(10, 9)[1], 255);
    EXPECT_EQ(odd.GetPixel8(6, 8)[1], 255);

    // Twice with keep k leaves k squared, within the channel's precision.
    engine::Texture m2(8, 8, {0, 255, 0, 255});
    float dirt = SumGreen(m2);
    Stamp(m2, Brush(2, 128), 4, 4, dirt);
    Stamp(m2, Brush(2, 128), 4, 4, dirt);
    float k = 128 / 255.0f;
    EXPECT_NEAR(m2.GetPixel(4, 4).g, k * k, 2.0f / 255.0f);
    EXPECT_NEAR(dirt, 60.0f + 4.0f * k * k, 1e-3f);
}

TEST(StampTest, TheTotalLosesEachTexelInTurnInSinglePrecision) {
    // Taking the texels off one by one rounds differently from taking off their sum: the
    // bar has always seen the former.
    for (std::uint8_t green : {std::uint8_t(200), std::uint8_t(77)}) {
        for (std::uint8_t keepByte : {std::uint8_t(0), std::uint8_t(100), std::uint8_t(128)}) {
            SCOPED_TRACE(testing::Message() << "green " << int(green) << " keep " << int(keepByte));
            engine::Texture mask(64, 64, {0, green, 0, 255});
            float dirt = SumGreen(mask);
            float expected = dirt;
            const float a = static_cast<float>(green) / 255.0f;
            const float keep = static_cast<float>(keepByte) / 255.0f;
            for (int n = 0; n < 64; ++n) expected -= a - keep * a;
            Stamp(mask, Brush(8, keepByte), 32, 32, dirt);
            EXPECT_EQ(dirt, expected);
        }
    }
}

TEST(StampTest, NearTheEdgeOnlyTheTexelsOnTheMaskCount) {
    engine::Texture mask(8, 8, {0, 255, 0, 255});
    EXPECT_NEAR(Washed(mask, Brush(4, 0), 0, 0), 4.0f, 1e-4f)
        << "covers -2..1: only the 2x2 corner is on the mask";
    EXPECT_EQ(mask.GetPixel8(1, 1)[1], 0);
    EXPECT_EQ(mask.GetPixel8(2, 2)[1], 255);
    EXPECT_EQ(mask.Dirty(), (engine::TexelRect{0, 0, 8, 8})) << "never uploaded yet: all of it";
    mask.Upload();
    EXPECT_NEAR(Washed(mask, Brush(4, 0), -50, 3), 0.0f, 1e-6f) << "entirely off the mask";
    EXPECT_TRUE(mask.Dirty().Empty());
    EXPECT_NEAR(Washed(mask, Brush(4, 0), 9, 9), 1.0f, 1e-4f) << "only texel (7, 7)";
    EXPECT_EQ(mask.Dirty(), (engine::TexelRect{7, 7, 1, 1}));
    EXPECT_NEAR(Washed(mask, Brush(20, 0), 4, 4), 64.0f - 5.0f, 1e-4f)
        << "a brush larger than the mask";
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
