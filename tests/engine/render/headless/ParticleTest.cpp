/*
 * Checks the life of a particle effect: playing emits particles, emission ends with the cycle
 * unless it loops, and the stopped callback runs once the last particle has died. Make builds a
 * silent five-particle effect whose callback counts into the fixture's stops, and tests then
 * change its settings before playing. Time passes only when a test calls Run, Frame or Simulate,
 * so counts and positions can be predicted.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/ParticleSystem.h"

namespace engine {
namespace {

// Simulation runs on the engine's virtual clock: Frame(dt) advances it exactly.
class ParticleTest : public ::testing::Test {
  protected:
    ParticleSystem* Make(bool playOnAwake = false) {
        auto* go = GameObject::Create("Effect");
        auto* ps = go->AddComponent<ParticleSystem>();
        // Components play on awake by default. Clearing the flag here, before a frame has run,
        // keeps the effect still until a test calls Play.
        ps->playOnAwake = playOnAwake;
        // Shorter than the lifetime, which leaves a stretch from 0.5 s to 1 s where nothing is
        // emitted but particles still live.
        ps->duration = 0.5f;
        ps->lifetime = 1.0f;
        ps->burstCount = 5;
        ps->SetStoppedCallback([this] { ++stops; });
        return ps;
    }
    void Run(double seconds) { engine.RunFor(seconds, 0.02f); }

    Engine engine;
    int stops = 0;
};

TEST_F(ParticleTest, OneShotStopsOnceWhenTheLastParticleDies) {
    ParticleSystem* ps = Make();
    ps->Play();
    EXPECT_EQ(ps->Particles().size(), 5u) << "the burst comes at once";
    EXPECT_TRUE(ps->IsPlaying());
    Run(0.6);
    EXPECT_FALSE(ps->IsEmitting()) << "the cycle is over";
    EXPECT_TRUE(ps->IsPlaying()) << "particles still alive";
    EXPECT_EQ(stops, 0);
    Run(0.5);  // 1.1 s: the burst's particles (1 s) have died
    EXPECT_TRUE(ps->Particles().empty());
    EXPECT_FALSE(ps->IsPlaying());
    EXPECT_EQ(stops, 1);
    Run(2.0);
    EXPECT_EQ(stops, 1) << "the notification fires once";

    ps->Play();  // a second play reports its own stop
    Run(1.2);
    EXPECT_EQ(stops, 2);
}

TEST_F(ParticleTest, LoopKeepsGoingUntilStopped) {
    ParticleSystem* ps = Make();
    ps->loop = true;
    ps->Play();
    Run(5.0);
    EXPECT_TRUE(ps->IsEmitting());
    EXPECT_FALSE(ps->Particles().empty());
    EXPECT_EQ(stops, 0);
    // Stop ends emission but leaves live particles alone. Each lives 1 s, so all are gone 1.1 s
    // later and the callback comes then.
    ps->Stop();
    EXPECT_FALSE(ps->IsEmitting());
    Run(0.5);
    EXPECT_EQ(stops, 0) << "live particles finish first";
    Run(0.6);
    EXPECT_EQ(stops, 1);
    EXPECT_FALSE(ps->IsPlaying());
}

TEST_F(ParticleTest, ContinuousEmissionFollowsTheRate) {
    ParticleSystem* ps = Make();
    ps->burstCount = 0;
    ps->rateOverTime = 20.0f;
    ps->duration = 1.0f;
    // Longer than the 2 s the test runs, so no particle dies and the live count equals the total
    // emitted.
    ps->lifetime = 5.0f;
    ps->Play();
    Run(1.0);
    EXPECT_NEAR(static_cast<double>(ps->Particles().size()), 20.0, 1.0);
    Run(1.0);
    EXPECT_NEAR(static_cast<double>(ps->Particles().size()), 20.0, 1.0)
        << "no emission after the cycle";
}

TEST_F(ParticleTest, AFastJetIsAStreamNotOneClumpPerFrame) {
    ParticleSystem* ps = Make();
    ps->burstCount = 0;
    ps->rateOverTime = 1000.0f;
    ps->startSpeed = 14.0f;
    // With no spread, all particles fly along +Z, so z alone measures the length of the jet.
    ps->coneAngle = 0.0f;
    ps->loop = true;
    ps->Play();
    engine.Frame(0.02f);
    const auto& particles = ps->Particles();
    // 1000 per second over 0.02 s gives 20; one fewer is accepted for rounding at the frame's end.
    ASSERT_GE(particles.size(), 19u);
    // Spread along the jet over the frame's 0.28 m of flight, not piled at one point.
    float lo = 1e9f, hi = -1e9f;
    for (const auto& p : particles) {
        lo = std::min(lo, p.position.z);
        hi = std::max(hi, p.position.z);
        EXPECT_LE(p.age, 0.02f + 1e-6f);
    }
    EXPECT_GT(hi - lo, 0.15f);
}

TEST_F(ParticleTest, DeactivationClearsWithoutNotification) {
    ParticleSystem* ps = Make();
    ps->Play();
    Run(0.1);
    ps->GetGameObject()->SetActive(false);
    EXPECT_TRUE(ps->Particles().empty());
    EXPECT_FALSE(ps->IsPlaying());
    // With playOnAwake off, coming back does not restart the effect, and the interrupted play must
    // not report a late stop either.
    ps->GetGameObject()->SetActive(true);
    Run(3.0);
    EXPECT_EQ(stops, 0);
}

TEST_F(ParticleTest, PlayOnAwakePlaysEachActivation) {
    ParticleSystem* ps = Make(true);
    ps->burstCount = 3;  // set after AddComponent, still used by the first play
    ps->playOnAwake = true;
    // Re-enter OnEnable with the settings in place, as a pool respawn does.
    ps->GetGameObject()->SetActive(false);
    ps->GetGameObject()->SetActive(true);
    EXPECT_TRUE(ps->IsPlaying());
    engine.Frame(0.02f);
    // Exactly one burst: the activation from AddComponent and the later re-enable must not both
    // leave particles behind.
    EXPECT_EQ(ps->Particles().size(), 3u);
    Run(1.2);
    EXPECT_EQ(stops, 1);
    ps->GetGameObject()->SetActive(false);
    ps->GetGameObject()->SetActive(true);
    Run(1.2);
    EXPECT_EQ(stops, 2);
}

TEST_F(ParticleTest, FreshComponentUsesSettingsMadeInTheSameFrame) {
    auto* ps =
        GameObject::Create("Fresh")->AddComponent<ParticleSystem>();  // playOnAwake by default
    ps->burstCount = 7;
    engine.Frame(0.02f);
    EXPECT_EQ(ps->Particles().size(), 7u);
}

TEST_F(ParticleTest, StoppedHandlerMayDeactivateItsObject) {
    ParticleSystem* ps = Make();
    // Replaces the callback set by Make, so it has to count the stop itself. Deactivating clears
    // the system from inside its own notification, which must neither break the update nor report
    // a second stop.
    ps->SetStoppedCallback([&] {
        ++stops;
        ps->GetGameObject()->SetActive(false);  // as a pool does when it takes the smoke back
    });
    ps->Play();
    Run(1.2);
    EXPECT_EQ(stops, 1);
    EXPECT_FALSE(ps->GetGameObject()->ActiveSelf());
}

TEST_F(ParticleTest, MotionGravityAndLifetimeCurves) {
    ParticleSystem* ps = Make();
    ps->burstCount = 1;
    ps->coneAngle = 0.0f;
    ps->startSpeed = 2.0f;
    ps->gravity = 10.0f;
    ps->startSize = 1.0f;
    ps->endSize = 3.0f;
    ps->startColor = {1, 0, 0, 1};
    ps->endColor = {0, 0, 1, 0};
    ps->GetTransform().SetPosition({1, 2, 3});
    ps->GetTransform().SetEulerAngles({0, 90, 0});  // forward is +X
    ps->Play();
    ASSERT_EQ(ps->Particles().size(), 1u);
    EXPECT_NEAR(glm::length(ps->Particles()[0].position - glm::vec3(1, 2, 3)), 0.0f, 1e-5f);
    // Steps the system directly, without engine frames. 25 steps of 0.02 s bring the particle to
    // half of its 1 s lifetime, so size is 1 + (3 - 1) * 0.5 = 2 and each changing colour channel
    // is 0.5.
    for (int i = 0; i < 25; ++i) ps->Simulate(0.02f);  // 0.5 s
    const auto& p = ps->Particles()[0];
    EXPECT_NEAR(p.position.x, 1.0f + 2.0f * 0.5f, 1e-3f);
    EXPECT_NEAR(p.position.z, 3.0f, 1e-3f);
    // The exact fall is 0.5 * 10 * 0.5 * 0.5 = 1.25. Fixed steps land slightly off that, so only a
    // fall of more than 1 is required.
    EXPECT_LT(p.position.y, 2.0f - 1.0f) << "about 1.25 units of fall after 0.5 s";
    EXPECT_NEAR(ps->SizeAt(p), 2.0f, 1e-4f);
    glm::vec4 c = ps->ColorAt(p);
    EXPECT_NEAR(c.r, 0.5f, 1e-4f);
    EXPECT_NEAR(c.b, 0.5f, 1e-4f);
    EXPECT_NEAR(c.a, 0.5f, 1e-4f);
}

TEST_F(ParticleTest, CapAndSeededRepeatability) {
    ParticleSystem* a = Make();
    a->burstCount = 50;
    a->maxParticles = 20;
    a->Play();
    EXPECT_EQ(a->Particles().size(), 20u);

    ParticleSystem* b = Make();
    ParticleSystem* c = Make();
    // A wide cone makes directions random, so velocities match exactly only if equal seeds replay
    // the same draws.
    for (auto* ps : {b, c}) {
        ps->SetSeed(42);
        ps->coneAngle = 40.0f;
        ps->Play();
    }
    ASSERT_EQ(b->Particles().size(), c->Particles().size());
    for (std::size_t i = 0; i < b->Particles().size(); ++i)
        EXPECT_EQ(b->Particles()[i].velocity, c->Particles()[i].velocity);
    // The effects never draw from the game's generator.
    Random fresh;
    // If any of the plays above had drawn from the engine's generator, its next number would no
    // longer match the first one from a new Random.
    EXPECT_EQ(engine.GetRandom().Range(0, 1000000), fresh.Range(0, 1000000));
}

}  // namespace
}  // namespace engine
