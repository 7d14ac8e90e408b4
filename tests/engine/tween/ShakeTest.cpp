/*
 * Checks shakes, whose paths are random, by their limits instead of exact values. Each test
 * samples a shake frame by frame and asks that it moves, stays within its strength, leaves axes of
 * zero strength alone and comes back to where it began. Fading, seeding, endless loops and
 * incremental loops have tests of their own. Rotations are compared through two helpers, one for
 * signed angle offsets and one for equality of quaternions.
 */
#include <cmath>

#include "TweenFixture.h"

using namespace engine;

namespace {

class ShakeTest : public TweenFixture {
  protected:
    // The shake's offset from `start`: the change of the Euler angles, signed degrees in
    // (-180, 180].
    static glm::vec3 Offset(const Transform& t, glm::quat start) {
        glm::vec3 e = EulerFromQuat(t.LocalRotation()) - EulerFromQuat(start);
        for (int i = 0; i < 3; ++i) {
            // Brings a difference across the 0/360 seam back to the short way: from 1 to 359
            // degrees reads as 358 and becomes -2.
            if (e[i] > 180.0f) e[i] -= 360.0f;
            if (e[i] <= -180.0f) e[i] += 360.0f;
        }
        return e;
    }
    // A quaternion and its negative are the same rotation, so the sign of the dot product is
    // dropped.
    static bool Same(glm::quat a, glm::quat b) { return std::abs(glm::dot(a, b)) > 1.0f - 1e-6f; }
};

TEST_F(ShakeTest, FadingShakeStaysOnItsAxisAndEndsWhereItBegan) {
    auto& t = Make("SprayPos");
    t.SetLocalEulerAngles({10.0f, 20.0f, 0.0f});
    const glm::quat start = t.LocalRotation();
    Tween shake = Tweens::ShakeRotation(t, 0.5f, {0.0f, 3.0f, 0.0f}, 10, 90.0f, true);
    float largest = 0.0f;
    int moved = 0;
    // 0.5 s is 25 frames. These 24 are inside the shake; the one after the loop must land on the
    // start again.
    for (int i = 0; i < 24; ++i) {
        Frames(1);
        glm::vec3 o = Offset(t, start);
        EXPECT_NEAR(o.x, 0.0f, 1e-3f);
        EXPECT_NEAR(o.z, 0.0f, 1e-3f);
        EXPECT_LE(std::abs(o.y), 3.0f + 1e-3f);
        largest = std::max(largest, std::abs(o.y));
        moved += !Same(t.LocalRotation(), start);
    }
    // The limits above would also hold for a shake that never moved, so these two ask for real
    // motion.
    EXPECT_GT(largest, 1.0f);
    EXPECT_GT(moved, 15);
    Frames(1);
    EXPECT_TRUE(Same(t.LocalRotation(), start));
    EXPECT_FALSE(shake.IsActive());
}

// Offsets add to the Euler angles, as every rotation tween reads them: an object rolled
// onto its side and shaken about x pitches (its forward tips up and down), where a turn
// about its own rolled x axis would swing it sideways.
TEST_F(ShakeTest, RotationOffsetsAddToTheEulerAngles) {
    auto& t = Make("Nozzle");
    t.SetLocalEulerAngles({0.0f, 0.0f, 90.0f});
    Tweens::ShakeRotation(t, 1.0f, {3.0f, 0.0f, 0.0f}, 10, 90.0f, false);
    float upDown = 0.0f;
    // 0.8 s of a shake lasting 1 s, so no sample is taken after its end.
    for (int i = 0; i < 40; ++i) {
        Frames(1);
        // Pitching by an angle a lifts or drops the forward vector by sin(a), which is why the
        // bounds below are sines of 1 and 3 degrees.
        glm::vec3 f = t.LocalRotation() * glm::vec3(0, 0, 1);
        EXPECT_NEAR(f.x, 0.0f, 1e-5f) << "no sideways swing";
        upDown = std::max(upDown, std::abs(f.y));
        glm::vec3 e = t.LocalEulerAngles();
        EXPECT_NEAR(e.z, 90.0f, 1e-3f) << "the roll stays";
    }
    EXPECT_GT(upDown, std::sin(glm::radians(1.0f)));
    EXPECT_LE(upDown, std::sin(glm::radians(3.0f)) + 1e-5f);
}

TEST_F(ShakeTest, FadeOutShrinksTheSwings) {
    auto& t = Make("Picture");
    const glm::quat start = t.LocalRotation();
    Tweens::ShakeRotation(t, 1.0f, {0.0f, 0.0f, 10.0f}, 20, 90.0f, true);
    float early = 0.0f, late = 0.0f;
    // The 50 frames cover the full second: the early window is the first 0.2 s, the late one
    // begins at 0.8 s.
    for (int i = 1; i <= 50; ++i) {
        Frames(1);
        float z = std::abs(Offset(t, start).z);
        if (i <= 10) early = std::max(early, z);
        if (i >= 40) late = std::max(late, z);
    }
    EXPECT_GT(early, 7.0f);
    EXPECT_LT(late, 2.5f);
}

TEST_F(ShakeTest, SameSeedSameShake) {
    auto run = [](std::uint64_t seed) {
        Engine e;
        // Seeds before the shake is made, so that its random draws follow from the seed.
        e.GetRandom().Seed(seed);
        auto& t = GameObject::Create("Gun")->GetTransform();
        Tweens::ShakeRotation(t, 1.0f, glm::vec3(10.0f), 10, 180.0f, false);
        std::vector<glm::quat> path;
        for (int i = 0; i < 40; ++i) {
            e.Frame(0.02f);
            path.push_back(t.LocalRotation());
        }
        return path;
    };
    auto a = run(7), b = run(7), c = run(8);
    EXPECT_EQ(a, b);
    // A different seed must differ, or the equality above could come from a shake that ignores the
    // seed or stands still.
    EXPECT_NE(a, c);
}

// The spray nozzle: a tiny cycle with no vibrato, repeated until the spray stops.
TEST_F(ShakeTest, EndlessShakeRunsUntilItsTargetsTweensAreKilled) {
    auto& t = Make("SprayPos");
    const glm::quat start = t.LocalRotation();
    Tweens::KillTweensOf(&t);
    // The cycle of 0.01 s is shorter than a frame, so each frame passes at least one whole cycle.
    Tweens::ShakeRotation(t, 0.01f, glm::vec3(0.0f, 1.0f, 0.0f) * 3.0f, 0, 150.0f, false)
        .SetLoops(-1);
    int moved = 0;
    for (int i = 0; i < 200; ++i) {
        // This frame length is no multiple of the cycle, so samples fall at changing points of it:
        // 0.73 of a cycle, then 0.46, then 0.19. Frames of 0.02 s would land on a cycle's end each
        // time and see no motion.
        Frames(1, 0.0173f);
        glm::vec3 o = Offset(t, start);
        EXPECT_LE(std::abs(o.y), 3.0f + 1e-3f);
        EXPECT_NEAR(o.x, 0.0f, 1e-3f);
        moved += !Same(t.LocalRotation(), start);
    }
    EXPECT_GT(moved, 100);
    EXPECT_TRUE(Tweens::IsTweening(&t));
    EXPECT_EQ(Tweens::KillTweensOf(&t), 1);
    glm::quat held = t.LocalRotation();
    Frames(10);
    EXPECT_EQ(t.LocalRotation(), held);  // killed, not finished: it stays where it was
}

// The shop's gun picture: endless incremental loops must not drift away.
TEST_F(ShakeTest, IncrementalLoopsOfAShakeDoNotDrift) {
    auto& t = Make("Picture");
    t.SetLocalEulerAngles({0.0f, 0.0f, 5.0f});
    const glm::quat start = t.LocalRotation();
    // Incremental loops start from where the last one ended. A shake ends at its own start, so the
    // rotation must be the same after each loop.
    Tweens::ShakeRotation(t, 1.0f, 10.0f, 10, 180.0f, false).SetLoops(-1, LoopType::Incremental);
    for (int loop = 1; loop <= 3; ++loop) {
        bool moved = false;
        // A loop is 50 frames: 49 in motion, then the one that closes it.
        for (int i = 0; i < 49; ++i) {
            Frames(1);
            glm::vec3 o = Offset(t, start);
            for (int k = 0; k < 3; ++k) EXPECT_LE(std::abs(o[k]), 10.0f + 1e-2f);
            moved = moved || !Same(t.LocalRotation(), start);
        }
        EXPECT_TRUE(moved);
        Frames(1);
        EXPECT_TRUE(Same(t.LocalRotation(), start)) << "after loop " << loop;
    }
}

TEST_F(ShakeTest, PositionAndScaleShakes) {
    auto& t = Make("Box");
    t.SetLocalPosition({1.0f, 2.0f, 3.0f});
    Tweens::ShakePosition(t, 0.2f, {0.5f, 0.0f, 0.0f}, 20, 90.0f, true);
    Tweens::ShakeScale(t, 0.2f, {0.0f, 0.0f, 0.25f}, 20, 90.0f, true);
    bool moved = false;
    for (int i = 0; i < 9; ++i) {
        Frames(1);
        // Exact, as a strength of 0 must add nothing at all to its axis.
        EXPECT_EQ(t.LocalPosition().y, 2.0f);
        EXPECT_LE(std::abs(t.LocalPosition().x - 1.0f), 0.5f + 1e-5f);
        EXPECT_LE(std::abs(t.LocalScale().z - 1.0f), 0.25f + 1e-5f);
        moved = moved || t.LocalPosition().x != 1.0f;
    }
    EXPECT_TRUE(moved);
    // The tenth frame ends both shakes at 0.2 s; the values come back exactly, not just nearly.
    Frames(1);
    EXPECT_EQ(t.LocalPosition(), glm::vec3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(t.LocalScale(), glm::vec3(1.0f));
}

}  // namespace
