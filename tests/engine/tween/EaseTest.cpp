/*
 * Pins the easing curves down as plain functions from time to progress. A table of points checks
 * curve shapes against hand-computed values, and its rows become separately named test cases. Two
 * loops then walk the whole enum, one for the shared promises (start, end, clamping, no jumps) and
 * one for turning names into curves and back. The optional third argument of Evaluate is tested
 * apart, since the table uses its defaults.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/tween/Ease.h"

using namespace engine;

namespace {

struct Point {
    Ease ease;
    float t;
    float expected;
};

class EaseAtKnownPoints : public ::testing::TestWithParam<Point> {};

TEST_P(EaseAtKnownPoints, Matches) {
    auto [ease, t, expected] = GetParam();
    EXPECT_NEAR(Evaluate(ease, t), expected, 1e-5f) << EaseName(ease) << " at " << t;
}

INSTANTIATE_TEST_SUITE_P(
    Curves, EaseAtKnownPoints,
    ::testing::Values(
        Point{Ease::Linear, 0.25f, 0.25f},
        Point{Ease::Unset, 0.5f, 0.75f},  // the default is OutQuad
        Point{Ease::OutQuad, 0.5f, 0.75f}, Point{Ease::OutQuad, 0.25f, 0.4375f},
        Point{Ease::InQuad, 0.5f, 0.25f}, Point{Ease::InOutQuad, 0.25f, 0.125f},
        Point{Ease::InOutQuad, 0.75f, 0.875f}, Point{Ease::InCubic, 0.5f, 0.125f},
        Point{Ease::InCubic, 0.2f, 0.008f}, Point{Ease::OutCubic, 0.5f, 0.875f},
        Point{Ease::InOutCubic, 0.25f, 0.0625f}, Point{Ease::InQuart, 0.5f, 0.0625f},
        Point{Ease::OutQuart, 0.5f, 0.9375f}, Point{Ease::InQuint, 0.5f, 0.03125f},
        Point{Ease::OutQuint, 0.5f, 0.96875f}, Point{Ease::InSine, 0.5f, 0.2928932f},
        Point{Ease::OutSine, 0.5f, 0.7071068f}, Point{Ease::InOutSine, 0.25f, 0.1464466f},
        Point{Ease::InOutSine, 0.5f, 0.5f}, Point{Ease::InExpo, 0.5f, 0.03125f},
        Point{Ease::OutExpo, 0.5f, 0.96875f}, Point{Ease::InCirc, 0.5f, 0.1339746f},
        Point{Ease::OutCirc, 0.5f, 0.8660254f}, Point{Ease::OutBack, 0.5f, 1.0876975f},
        Point{Ease::InBack, 0.5f, -0.0876975f}, Point{Ease::OutBounce, 0.2f, 0.3025f},
        Point{Ease::OutBounce, 0.5f, 0.765625f}, Point{Ease::OutBounce, 0.8f, 0.94f},
        Point{Ease::OutBounce, 0.95f, 0.98453125f}, Point{Ease::InBounce, 0.5f, 0.234375f},
        Point{Ease::OutElastic, 0.1f, 1.25f}, Point{Ease::OutElastic, 0.5f, 1.015625f},
        Point{Ease::InElastic, 0.5f, -0.015625f},
        // Three runs: to the end, back to the start, to the end again.
        Point{Ease::Flash, 0.25f, 0.75f}, Point{Ease::Flash, 1.0f / 3.0f, 1.0f},
        Point{Ease::Flash, 0.5f, 0.5f}, Point{Ease::Flash, 2.0f / 3.0f, 0.0f},
        Point{Ease::Flash, 5.0f / 6.0f, 0.5f}, Point{Ease::InFlash, 1.0f / 6.0f, 0.25f},
        Point{Ease::OutFlash, 1.0f / 6.0f, 0.75f}),
    [](const auto& row) {
        std::string name(EaseName(row.param.ease));
        // Test names must be unique within the suite, so the time joins the curve's name in
        // thousandths: OutBounce at 0.95 becomes OutBounce_950. Two rows of one curve closer than
        // that would collide.
        return name + "_" + std::to_string(static_cast<int>(std::lround(row.param.t * 1000.0f)));
    });

// The loops below cast each int between these two to an Ease, so the enumerators must be
// contiguous with these as first and last. A curve placed after InOutFlash would go unchecked.
constexpr int FirstEase = static_cast<int>(Ease::Unset);
constexpr int LastEase = static_cast<int>(Ease::InOutFlash);

TEST(Ease, EveryCurveStartsAtZeroEndsAtOneAndHasNoJumps) {
    for (int i = FirstEase; i <= LastEase; ++i) {
        auto ease = static_cast<Ease>(i);
        EXPECT_EQ(Evaluate(ease, 0.0f), 0.0f) << EaseName(ease);
        EXPECT_NEAR(Evaluate(ease, 1.0f), 1.0f, 1e-6f) << EaseName(ease);
        EXPECT_EQ(Evaluate(ease, -3.0f), 0.0f) << EaseName(ease);
        EXPECT_NEAR(Evaluate(ease, 7.0f), 1.0f, 1e-6f) << EaseName(ease);
        // NaN fails every ordered comparison, so it needs a case of its own beside the two ends.
        EXPECT_EQ(Evaluate(ease, std::nanf("")), 0.0f) << EaseName(ease);
        float prev = 0.0f;
        for (int k = 1; k <= 1000; ++k) {
            float v = Evaluate(ease, static_cast<float>(k) / 1000.0f);
            ASSERT_TRUE(std::isfinite(v)) << EaseName(ease);
            // A thousandth of the time may move the value by less than 0.05, which allows a slope
            // of almost 50 but not a gap between two pieces of a curve.
            ASSERT_LT(std::abs(v - prev), 0.05f) << EaseName(ease) << " jumps at " << k;
            prev = v;
        }
    }
}

TEST(Ease, ParametersChangeTheCurve) {
    // A larger overshoot swings further past the end.
    EXPECT_GT(Evaluate(Ease::OutBack, 0.5f, {3.0f, 0.0f}), Evaluate(Ease::OutBack, 0.5f));
    // An even flash count ends back at the start.
    EXPECT_EQ(Evaluate(Ease::Flash, 1.0f, {2.0f, 0.0f}), 0.0f);
    // Two runs take half the time each, so 0.5 is the turning point, at the full value.
    EXPECT_NEAR(Evaluate(Ease::Flash, 0.5f, {2.0f, 0.0f}), 1.0f, 1e-6f);
    // Damping keeps the value from falling all the way back.
    EXPECT_NEAR(Evaluate(Ease::Flash, 2.0f / 3.0f, {3.0f, 1.0f}), 2.0f / 3.0f, 1e-5f);
    // A period of 0 for an elastic curve means the default one.
    EXPECT_EQ(Evaluate(Ease::OutElastic, 0.3f, {1.0f, 0.0f}), Evaluate(Ease::OutElastic, 0.3f));
}

TEST(Ease, NamesRoundTrip) {
    for (int i = FirstEase; i <= LastEase; ++i) {
        auto ease = static_cast<Ease>(i);
        auto parsed = ParseEase(EaseName(ease));
        // Stops here on a failed parse, because the next line dereferences the result.
        ASSERT_TRUE(parsed) << EaseName(ease);
        EXPECT_EQ(*parsed, ease);
    }
    EXPECT_EQ(EaseName(Ease::OutBounce), "OutBounce");
    // Parsing is case-sensitive.
    EXPECT_FALSE(ParseEase("outbounce"));
    EXPECT_FALSE(ParseEase(""));
}

}  // namespace
