// The hint pulse of the dirty object and the pooled smoke's lifetime.

#include "GameplayFixture.h"
#include "game/data/Constants.h"

namespace game::test {
namespace {

// Both tests read the pulse from _Value on the material, the level that is drawn, and use
// IsShowingHint to tell when it is over. A test starts the hint with OnHintBtnClick, then lets
// RunPulse step the mission and record the levels.
class HintTest : public GameplayTest {
  protected:
    float Level() { return cm->GetMaterial()->GetFloat("_Value"); }

    // Steps until the pulse is over; the levels seen and the steps at which a pulse ended.
    struct Run {
        int steps = 0;
        float highest = 0.0f;
        std::vector<int> pulseEnds;
    };
    // The hint must already be running, or the loop takes no step and the Run comes back empty.
    // With the default of -1 no press is made, since steps count up from 0. The limit of 1000 lets
    // a hint that never ends leave the loop instead of hanging the test.
    Run RunPulse(int pressAgainAt = -1) {
        Run r;
        while (pc->IsShowingHint() && r.steps < 1000) {
            if (r.steps == pressAgainAt) {
                // No step runs between the two readings, so they must match exactly; a press that
                // moved the level would show here.
                const float level = Level();
                pc->OnHintBtnClick();
                EXPECT_EQ(Level(), level);
                EXPECT_TRUE(pc->IsShowingHint());
            }
            Steps(1);
            ++r.steps;
            r.highest = std::max(r.highest, Level());
            // A pulse ends on the step that takes the level under its resting 1.
            if (Level() < 1.0f) r.pulseEnds.push_back(r.steps);
        }
        return r;
    }
};

TEST_F(HintTest, ThreePulsesOfAboutASecondThenTheLevelRests) {
    Mission();
    audio->ClearHistory();
    ASSERT_FLOAT_EQ(Level(), 1.0f);
    pc->OnHintBtnClick();
    EXPECT_EQ(Plays("UiAudio", "Audios/ButtonClick"), 1);
    EXPECT_TRUE(pc->IsShowingHint());

    Run r = RunPulse();
    ASSERT_EQ(r.pulseEnds.size(), 3u);
    // Starting from 0 measures the first pulse from the press. Three pulses of 50 to 56 steps put
    // the last end between steps 150 and 168.
    int previous = 0;
    for (int end : r.pulseEnds) {
        EXPECT_GE(end - previous, 50) << "about a second at 50 steps a second";
        EXPECT_LE(end - previous, 56);
        previous = end;
    }
    EXPECT_EQ(r.steps, r.pulseEnds.back() + 1) << "one more step puts the level back";
    EXPECT_GT(r.highest, 6.0f);
    EXPECT_LE(r.highest, 6.2f + 1e-4f);
    EXPECT_FALSE(pc->IsShowingHint());
    EXPECT_EQ(Level(), 1.0f);
    Steps(10);
    EXPECT_EQ(Level(), 1.0f) << "idle: nothing changes";
}

TEST_F(HintTest, PressingWhilePulsingChangesNothing) {
    Mission();
    pc->OnHintBtnClick();
    Run plain = RunPulse();
    pc->OnHintBtnClick();
    // Step 40 lies inside the first pulse, which takes at least 50 steps, so the second press
    // meets a running hint.
    Run pressed = RunPulse(40);
    EXPECT_EQ(pressed.steps, plain.steps) << "a finished hint starts afresh, a running one goes on";
    EXPECT_EQ(pressed.pulseEnds, plain.pulseEnds);
    EXPECT_EQ(plain.pulseEnds.size(), 3u);
}

class SmokeTest : public GameplayTest {};

TEST_F(SmokeTest, SmokeReturnsToThePoolWhenItsEffectStopsAndPlaysAgainWhenReused) {
    Mission();
    const std::string path(Constants::PathSmokeParticlePrefab);
    auto& pool = ObjectPool::GetInstance();
    auto* go = pool.SpawnObject(path, glm::vec3(1, 2, 3), glm::quat(1, 0, 0, 0));
    ASSERT_TRUE(go);
    auto* ps = go->GetComponent<engine::ParticleSystem>();
    EXPECT_FALSE(ps->loop) << "the template's loop is turned off";
    Steps(1);
    EXPECT_TRUE(ps->IsPlaying());
    EXPECT_FALSE(ps->Particles().empty());
    EXPECT_NEAR(ps->Particles()[0].position.x, 1.0f, 0.1f);

    int steps = 0;
    while (go->ActiveSelf() && steps < 200) {
        Steps(1);
        ++steps;
    }
    EXPECT_GT(steps, 10) << "it lives as long as its particles";
    EXPECT_LT(steps, 30);
    EXPECT_FALSE(go->ActiveSelf());
    EXPECT_EQ(pool.IdleCount(path), 1u);

    // The first smoke is the one idle object, so this spawn must take it, and ps still points at
    // its particle system.
    auto* again = pool.SpawnObject(path, glm::vec3(-5, 0, 0), glm::quat(1, 0, 0, 0));
    EXPECT_EQ(again, go);
    EXPECT_EQ(pool.IdleCount(path), 0u);
    Steps(1);
    EXPECT_TRUE(ps->IsPlaying());
    ASSERT_FALSE(ps->Particles().empty());
    EXPECT_NEAR(ps->Particles()[0].position.x, -5.0f, 0.1f) << "emitted where it was placed";
    // Twice the 30 steps that bounded the first life, so the smoke has time to stop. An idle count
    // of 2 would mean one object was put back twice.
    Steps(60);
    EXPECT_FALSE(go->ActiveSelf());
    EXPECT_EQ(pool.IdleCount(path), 1u) << "recycled once per spawn";
    EXPECT_EQ(Roots(path).size(), 1u);
}

}  // namespace
}  // namespace game::test
