/*
 * Checks single tweens on the engine's clock: the values they write, the frame they end on, and
 * which callbacks run. Most tests make a tween, step a known number of frames and compare with a
 * value worked out from frames of 0.02 s; many use a linear ease to keep that sum simple. They
 * cover moves, rotations and plain values, then loops, delays, pausing, time scale, and the
 * different ways to stop. The last two tests do without the engine, one with a manager made by
 * hand and one with none.
 */
#include <cmath>

#include "TweenFixture.h"

using namespace engine;

namespace {

class TweenTest : public TweenFixture {};

TEST_F(TweenTest, ScaleFollowsTheCurveAndCompletesOnItsFrame) {
    auto& t = Make("Box");
    t.SetLocalScale(glm::vec3(0.0f));
    std::vector<double> completed;
    int killed = 0;
    Tween tw = Tweens::Scale(t, 1.0f, 1.0f).SetEase(Ease::Linear);
    tw.OnComplete([&] { completed.push_back(Now()); }).OnKill([&] { ++killed; });
    EXPECT_TRUE(tw.IsActive());
    Frames(25);
    EXPECT_VEC3_NEAR(t.LocalScale(), glm::vec3(0.5f), 1e-5f);
    // Frame 49 of 50: the value is just short of the end and nothing has completed.
    Frames(24);
    EXPECT_TRUE(completed.empty());
    EXPECT_VEC3_NEAR(t.LocalScale(), glm::vec3(0.98f), 1e-5f);
    Frames(1);
    ASSERT_EQ(completed.size(), 1u);
    EXPECT_NEAR(completed[0], 1.0, 1e-6);
    EXPECT_EQ(t.LocalScale(), glm::vec3(1.0f));  // exactly the end value
    // OnKill also runs when a tween ends by itself, once, after it has completed.
    EXPECT_EQ(killed, 1);
    EXPECT_FALSE(tw.IsActive());
    Frames(10);
    EXPECT_EQ(completed.size(), 1u);
    // A finished tween leaves the manager, so it no longer costs a step per frame.
    EXPECT_EQ(manager->ActiveCount(), 0u);
}

TEST_F(TweenTest, MadeDuringAFrameItStartsWithTheNextOne) {
    auto& t = Make("Box");
    // Runs a function once from inside a frame's update, which is where game code usually starts
    // its tweens.
    struct Starter : Component {
        std::function<void()> fn;
        void Update(float) override {
            if (fn) fn();
            fn = nullptr;
        }
    };
    auto* s = t.GetGameObject()->AddComponent<Starter>();
    double madeAt = -1.0, doneAt = -1.0;
    s->fn = [&] {
        madeAt = Now();
        Tweens::LocalMoveX(t, 10.0f, 0.1f).SetEase(Ease::Linear).OnComplete([&] {
            doneAt = Now();
        });
    };
    Frames(1);
    EXPECT_EQ(t.LocalPosition().x, 0.0f);  // not moved in the frame it was made in
    Frames(1);
    // One frame of 0.02 s out of 0.1 s, a fifth of the way to 10.
    EXPECT_NEAR(t.LocalPosition().x, 2.0f, 1e-4f);
    Frames(10);
    // Starting a frame late costs nothing: the end comes a full 0.1 s after the making, not 0.08
    // s.
    EXPECT_NEAR(doneAt - madeAt, 0.1, 1e-6);
}

TEST_F(TweenTest, DefaultEaseIsOutQuadAndStartIsReadWhenItStarts) {
    auto& t = Make("Box");
    Tween tw = Tweens::LocalMove(t, {10.0f, 0.0f, 0.0f}, 1.0f);
    t.SetLocalPosition({2.0f, 0.0f, 0.0f});  // before its first step: becomes the start
    Frames(25);
    // Half the time is 0.75 on the default curve, so 8. A start read when the tween was made would
    // give 7.5.
    EXPECT_NEAR(t.LocalPosition().x, 2.0f + 8.0f * 0.75f, 1e-4f);
}

TEST_F(TweenTest, WorldAndLocalMovesUnderAParent) {
    auto& parent = Make("Parent");
    parent.SetPosition({100.0f, 0.0f, 0.0f});
    parent.SetLocalScale(glm::vec3(2.0f));
    auto& child = Make("Child");
    child.SetParent(&parent, false);

    Tweens::Move(child, {110.0f, 4.0f, 0.0f}, 0.2f);
    // 0.2 s is ten frames; the eleventh is spare, so the end doesn't hang on rounding of the
    // summed time.
    Frames(11);
    EXPECT_VEC3_NEAR(child.Position(), glm::vec3(110.0f, 4.0f, 0.0f), 1e-4f);
    // The parent's offset and scale taken out: (110 - 100) / 2 = 5 and 4 / 2 = 2.
    EXPECT_VEC3_NEAR(child.LocalPosition(), glm::vec3(5.0f, 2.0f, 0.0f), 1e-4f);

    Tweens::LocalMove(child, {0.0f, 0.0f, 1.0f}, 0.2f);
    Frames(11);
    // The other way round: local z 1 doubles to 2, and the parent's offset puts x at 100.
    EXPECT_VEC3_NEAR(child.Position(), glm::vec3(100.0f, 0.0f, 2.0f), 1e-4f);

    // One axis leaves the others to whatever else moves them.
    child.SetPosition({0.0f, 0.0f, 0.0f});
    // A world move on y and a local one on x run together; if either wrote back the whole
    // position, it would undo the other.
    Tweens::MoveY(child, 200.0f, 0.2f).SetEase(Ease::Linear);
    Tweens::LocalMoveX(child, 3.0f, 0.2f).SetEase(Ease::Linear);
    Frames(11);
    EXPECT_NEAR(child.Position().y, 200.0f, 1e-3f);
    EXPECT_NEAR(child.LocalPosition().x, 3.0f, 1e-4f);
    EXPECT_NEAR(child.Position().z, 0.0f, 1e-4f);
}

TEST_F(TweenTest, RotationsByEulerAnglesAndQuaternions) {
    auto& t = Make("SprayPos");
    Tweens::LocalRotate(t, {0.0f, 0.0f, 90.0f}, 0.2f).SetEase(Ease::Linear);
    Frames(5);
    EXPECT_VEC3_NEAR(t.LocalEulerAngles(), glm::vec3(0.0f, 0.0f, 45.0f), 1e-3f);
    Frames(6);
    EXPECT_VEC3_NEAR(t.LocalEulerAngles(), glm::vec3(0.0f, 0.0f, 90.0f), 1e-3f);

    // Fast takes the short way: from 90 back to 0 through 45, not through 270.
    Tweens::LocalRotate(t, {0.0f, 0.0f, 0.0f}, 0.2f).SetEase(Ease::Linear);
    Frames(5);
    EXPECT_NEAR(t.LocalEulerAngles().z, 45.0f, 1e-3f);
    Frames(6);
    // The dot product with the identity is 1 or -1 for no rotation, since both signs of a
    // quaternion mean the same turn.
    EXPECT_NEAR(std::abs(glm::dot(t.LocalRotation(), glm::quat(1, 0, 0, 0))), 1.0f, 1e-6f);

    // Beyond360 runs the angles as written: two whole turns.
    Tweens::LocalRotate(t, {0.0f, 720.0f, 0.0f}, 1.0f, RotateMode::Beyond360).SetEase(Ease::Linear);
    Frames(13);
    // 13 frames are 0.26 s, and 0.26 * 720 = 187.2.
    EXPECT_NEAR(t.LocalEulerAngles().y, 187.2f, 1e-2f);
    Frames(38);
    // Two whole turns end at the identity again, so the end alone couldn't tell them from no turn;
    // the check midway does.
    EXPECT_NEAR(std::abs(glm::dot(t.LocalRotation(), glm::quat(1, 0, 0, 0))), 1.0f, 1e-5f);

    // World rotation under a turned parent.
    auto& parent = Make("Parent");
    parent.SetEulerAngles({0.0f, 90.0f, 0.0f});
    t.SetParent(&parent, false);
    // A world rotation. The parent is turned by 90 degrees, so a tween that wrote it as a local
    // one would miss the target.
    glm::quat target = QuatFromEuler({30.0f, 45.0f, 0.0f});
    Tweens::RotateQuaternion(t, target, 0.1f);
    Frames(6);
    EXPECT_NEAR(std::abs(glm::dot(t.Rotation(), target)), 1.0f, 1e-5f);
    Tweens::Rotate(t, {0.0f, 10.0f, 0.0f}, 0.1f);
    Frames(6);
    EXPECT_VEC3_NEAR(t.EulerAngles(), glm::vec3(0.0f, 10.0f, 0.0f), 1e-3f);
}

TEST_F(TweenTest, ValuesThroughGettersAndSetters) {
    float f = 1.0f;
    glm::vec2 size(1920.0f, 1080.0f);
    glm::vec4 colour(1.0f, 1.0f, 1.0f, 0.0f);
    std::vector<float> seen;
    // The getter and setter hold references to the locals, which outlive the frames stepped here.
    Tweens::To([&] { return f; }, [&](float v) { f = v; }, 3.0f, 0.1f)
        .SetEase(Ease::Linear)
        .OnUpdate([&] { seen.push_back(f); });
    Tweens::To([&] { return size; }, [&](glm::vec2 v) { size = v; }, glm::vec2(110.0f, 60.0f), 0.2f)
        .SetEase(Ease::Linear);
    Tweens::To([&] { return colour; }, [&](glm::vec4 v) { colour = v; }, glm::vec4(1.0f), 0.2f);
    Frames(10);
    EXPECT_EQ(f, 3.0f);
    // Ten frames pass but the tween lasts five, so OnUpdate must stop with it.
    ASSERT_EQ(seen.size(), 5u);  // once per frame it played
    // A fifth of the way from 1 to 3.
    EXPECT_NEAR(seen[0], 1.4f, 1e-5f);
    EXPECT_EQ(size, glm::vec2(110.0f, 60.0f));
    EXPECT_EQ(colour, glm::vec4(1.0f));
}

TEST_F(TweenTest, LoopsRestartYoyoAndIncremental) {
    struct Row {
        LoopType type;
        std::vector<float> atHalfLoops;  // value after each half loop (0.5 s frames of 0.02)
    };
    const Row rows[] = {
        {LoopType::Restart, {0.5f, 1.0f, 0.5f, 1.0f, 0.5f, 1.0f}},
        {LoopType::Yoyo, {0.5f, 1.0f, 0.5f, 0.0f, 0.5f, 1.0f}},
        {LoopType::Incremental, {0.5f, 1.0f, 1.5f, 2.0f, 2.5f, 3.0f}},
    };
    for (const auto& row : rows) {
        // Fresh for each row, as the start is read from it.
        float v = 0.0f;
        int steps = 0, done = 0;
        Tweens::To([&] { return v; }, [&](float x) { v = x; }, 1.0f, 1.0f)
            .SetEase(Ease::Linear)
            .SetLoops(3, row.type)
            .OnStepComplete([&] { ++steps; })
            .OnComplete([&] { ++done; });
        for (std::size_t i = 0; i < row.atHalfLoops.size(); ++i) {
            Frames(25);
            // A frame that falls exactly on the end of a loop shows that loop's end value, not the
            // next one's start: Restart gives 1 there, not 0.
            EXPECT_NEAR(v, row.atHalfLoops[i], 1e-4f)
                << static_cast<int>(row.type) << " half " << i;
            // A loop closes at every second half: the count is 0, 1, 1, 2, 2, 3 for i from 0 to 5.
            EXPECT_EQ(steps, static_cast<int>((i + 1) / 2));
        }
        EXPECT_EQ(done, 1);
        // Another full second after the end must change neither count.
        Frames(50);
        EXPECT_EQ(steps, 3);
        EXPECT_EQ(done, 1);
    }
}

TEST_F(TweenTest, EndlessLoopsRunUntilKilled) {
    auto& t = Make("Spinner");
    int steps = 0, done = 0, killed = 0;
    Tween tw = Tweens::LocalRotate(t, {0.0f, 90.0f, 0.0f}, 0.1f)
                   .SetEase(Ease::Linear)
                   .SetLoops(-1, LoopType::Incremental)
                   .OnStepComplete([&] { ++steps; })
                   .OnComplete([&] { ++done; })
                   .OnKill([&] { ++killed; });
    // Without a last loop there is no finite length to report.
    EXPECT_TRUE(std::isinf(tw.TotalDuration()));
    Frames(5 * 32 + 1);  // 32 quarter turns: back where it began, plus one frame
    EXPECT_EQ(steps, 32);
    // 32 quarter turns make eight whole ones; the extra frame adds 0.02 / 0.1 * 90 = 18 degrees.
    EXPECT_NEAR(t.LocalEulerAngles().y, 18.0f, 1e-2f);
    EXPECT_TRUE(tw.IsActive());
    tw.Kill();
    // An endless tween can stop without ever completing: Kill runs OnKill and leaves OnComplete
    // out.
    EXPECT_EQ(done, 0);
    EXPECT_EQ(killed, 1);
    float y = t.LocalEulerAngles().y;
    Frames(10);
    EXPECT_EQ(t.LocalEulerAngles().y, y);
}

TEST_F(TweenTest, DelayWaitsThenReadsTheStart) {
    float v = 0.0f;
    Tween tw = Tweens::To([&] { return v; }, [&](float x) { v = x; }, 10.0f, 0.2f)
                   .SetEase(Ease::Linear)
                   .SetDelay(0.5f);
    // The delay counts towards the total: 0.5 + 0.2.
    EXPECT_NEAR(tw.TotalDuration(), 0.7, 1e-6);
    // 0.4 s, still inside the delay, so the setter must not have changed anything.
    Frames(20);
    EXPECT_EQ(v, 0.0f);
    v = 5.0f;  // changed during the delay: the tween starts from here
    Frames(5);
    // At 0.5 s the delay is just over and the tween stands at its start, the 5 written above.
    EXPECT_NEAR(v, 5.0f, 1e-4f);
    Frames(5);
    // Halfway from 5 to 10. A start read before the delay would give 5 here.
    EXPECT_NEAR(v, 7.5f, 1e-4f);
    Frames(5);
    EXPECT_EQ(v, 10.0f);
}

TEST_F(TweenTest, KillLeavesTheValueWhereItIsCompleteJumpsToTheEnd) {
    auto& a = Make("A");
    auto& b = Make("B");
    a.SetLocalScale(glm::vec3(0.0f));
    b.SetLocalScale(glm::vec3(0.0f));
    int aDone = 0, bDone = 0, aKilled = 0;
    Tween ta = Tweens::Scale(a, 1.0f, 1.0f).SetEase(Ease::Linear);
    ta.OnComplete([&] { ++aDone; }).OnKill([&] { ++aKilled; });
    Tweens::Scale(b, 1.0f, 1.0f).SetEase(Ease::Linear).OnComplete([&] { ++bDone; });
    Frames(10);
    EXPECT_EQ(Tweens::KillTweensOf(&a), 1);
    // The second argument completes the matches instead of just stopping them, so b jumps to its
    // end and its OnComplete runs.
    EXPECT_EQ(Tweens::KillTweensOf(&b, true), 1);
    EXPECT_VEC3_NEAR(a.LocalScale(), glm::vec3(0.2f), 1e-5f);
    EXPECT_EQ(b.LocalScale(), glm::vec3(1.0f));
    EXPECT_EQ(aDone, 0);
    EXPECT_EQ(aKilled, 1);
    EXPECT_EQ(bDone, 1);
    EXPECT_FALSE(ta.IsActive());
    Frames(60);
    // A killed tween must not come back in later frames.
    EXPECT_VEC3_NEAR(a.LocalScale(), glm::vec3(0.2f), 1e-5f);
    EXPECT_EQ(aDone, 0);
    EXPECT_EQ(Tweens::KillTweensOf(&a), 0);
}

TEST_F(TweenTest, KillTweensOfMatchesOnlyItsTarget) {
    auto& a = Make("A");
    auto& b = Make("B");
    Tweens::Scale(a, 2.0f, 1.0f);
    Tweens::LocalMove(a, glm::vec3(1.0f), 1.0f);
    Tweens::Scale(b, 2.0f, 1.0f);
    float v = 0.0f;
    auto* holder = b.GetGameObject()->AddComponent<Component>();
    (void)holder;
    // A tween made from a getter and a setter names no object, so SetTarget is what lets the calls
    // below find it.
    Tweens::To([&] { return v; }, [&](float x) { v = x; }, 1.0f, 1.0f).SetTarget(&b);
    EXPECT_TRUE(Tweens::IsTweening(&a));
    EXPECT_TRUE(Tweens::IsTweening(a.GetGameObject()));
    // A GameObject stands for its Transform.
    EXPECT_EQ(Tweens::KillTweensOf(a.GetGameObject()), 2);
    EXPECT_FALSE(Tweens::IsTweening(&a));
    EXPECT_TRUE(Tweens::IsTweening(&b));
    // Both the scale and the value tween tied to b by SetTarget.
    EXPECT_EQ(Tweens::KillTweensOf(&b), 2);
    EXPECT_FALSE(Tweens::IsTweening(&b));
    EXPECT_EQ(Tweens::KillTweensOf(nullptr), 0);
}

TEST_F(TweenTest, DestroyedTargetStopsItsTweenSilently) {
    auto* go = GameObject::Create("Toast");
    Transform& t = go->GetTransform();
    int calls = 0;
    Tween tw = Tweens::Scale(t, 2.0f, 1.0f)
                   .OnUpdate([&] { ++calls; })
                   .OnComplete([&] { ++calls; })
                   .OnKill([&] { ++calls; });
    auto* other = GameObject::Create("Other");
    float v = 0.0f;
    // The setter writes to a local, so the target is the one thing that ties this tween to the
    // object. Here it is the GameObject, where the tween above has a Transform.
    Tweens::To([&] { return v; }, [&](float x) { v = x; }, 1.0f, 1.0f).SetTarget(other);
    Frames(5);
    // OnUpdate has been counting for five frames; from here on the number must stand still, OnKill
    // included.
    int before = calls;
    GameObject::Destroy(go);
    GameObject::Destroy(other);
    Frames(60);
    EXPECT_EQ(calls, before);
    EXPECT_FALSE(tw.IsActive());
    EXPECT_EQ(manager->ActiveCount(), 0u);
    EXPECT_TRUE(warnings.empty());
    float stuck = v;
    Frames(5);
    EXPECT_EQ(v, stuck);
}

TEST_F(TweenTest, UnscaledTweensKeepPlayingWhenGameTimeStops) {
    float scaled = 0.0f, unscaled = 0.0f;
    Tweens::To([&] { return scaled; }, [&](float x) { scaled = x; }, 1.0f, 0.2f)
        .SetEase(Ease::Linear);
    Tweens::To([&] { return unscaled; }, [&](float x) { unscaled = x; }, 1.0f, 0.2f)
        .SetEase(Ease::Linear)
        .SetUpdate(true);
    Frames(1);
    EXPECT_NEAR(scaled, 0.1f, 1e-5f);
    // Stops the scaled tween through the manager while frames keep coming, so the unscaled one
    // plays on.
    manager->SetTimeScale(0.0f);
    Frames(5);
    EXPECT_NEAR(scaled, 0.1f, 1e-5f);
    // Six frames at a tenth each.
    EXPECT_NEAR(unscaled, 0.6f, 1e-5f);
    manager->SetTimeScale(0.5f);
    Frames(5);
    // Five frames at half speed add 5 * 0.05 to the 0.1 from before; the unscaled tween has
    // reached its end meanwhile.
    EXPECT_NEAR(scaled, 0.35f, 1e-5f);
    EXPECT_EQ(unscaled, 1.0f);
}

TEST_F(TweenTest, PauseHoldsAndPlayResumes) {
    float v = 0.0f;
    Tween tw =
        Tweens::To([&] { return v; }, [&](float x) { v = x; }, 1.0f, 0.2f).SetEase(Ease::Linear);
    Frames(3);
    tw.Pause();
    // Paused is not the same as ended: the tween is still active and can resume.
    EXPECT_FALSE(tw.IsPlaying());
    EXPECT_TRUE(tw.IsActive());
    Frames(10);
    EXPECT_NEAR(v, 0.3f, 1e-5f);
    tw.Play();
    Frames(5);
    // Three frames before the pause and five after it; the ten in between don't count.
    EXPECT_NEAR(v, 0.8f, 1e-5f);
}

TEST_F(TweenTest, CallbacksMayKillAndStartTweens) {
    auto& t = Make("Box");
    int killedSelf = 0;
    // Declared before it is assigned, so that the callback can capture the handle it will kill.
    Tween first;
    first = Tweens::LocalMoveX(t, 10.0f, 1.0f).SetEase(Ease::Linear);
    first.OnUpdate([&] {
        // x grows by 0.2 a frame and meets 2 on the tenth. The small margin keeps rounding from
        // putting the kill off by a frame.
        if (t.LocalPosition().x >= 2.0f - 1e-4f) first.Kill();
    });
    first.OnKill([&] { ++killedSelf; });
    Frames(20);
    EXPECT_EQ(killedSelf, 1);
    EXPECT_NEAR(t.LocalPosition().x, 2.0f, 1e-4f);

    // A chain: each completion starts the next tween.
    std::vector<double> ends;
    // A std::function, as the lambda has to call itself by name. The inner callback copies left,
    // because it runs after this call has returned.
    std::function<void(int)> chain = [&](int left) {
        Tweens::LocalMoveY(t, static_cast<float>(left), 0.1f).OnComplete([&, left] {
            ends.push_back(Now());
            if (left > 1) chain(left - 1);
        });
    };
    double start = Now();
    chain(3);
    Frames(30);
    ASSERT_EQ(ends.size(), 3u);
    EXPECT_NEAR(ends[0] - start, 0.1, 1e-6);
    // A tween made in a completion begins with the next frame, so the links follow each other with
    // no frame lost or gained.
    EXPECT_NEAR(ends[1] - start, 0.2, 1e-6);
    EXPECT_NEAR(ends[2] - start, 0.3, 1e-6);

    // Completing itself from its own update: jumps to the end once.
    int done = 0;
    Tween self;
    self = Tweens::LocalMoveZ(t, 5.0f, 1.0f).OnUpdate([&] { self.Complete(); }).OnComplete([&] {
        ++done;
    });
    Frames(3);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(t.LocalPosition().z, 5.0f);
    EXPECT_FALSE(self.IsActive());
}

TEST_F(TweenTest, ZeroDurationAndBadNumbersEndAtOnce) {
    float v = 0.0f;
    int done = 0;
    Tweens::To([&] { return v; }, [&](float x) { v = x; }, 4.0f, 0.0f).OnComplete([&] { ++done; });
    // With no usable duration the endless loops must be dropped as well, or the tween would turn
    // over forever without moving on in time.
    Tweens::To([&] { return v; }, [&](float x) { v = x; }, 4.0f, std::nanf(""))
        .SetLoops(-1)
        .OnComplete([&] { ++done; });
    Frames(1);
    EXPECT_EQ(v, 4.0f);
    // Both completions run in the one frame.
    EXPECT_EQ(done, 2);
    EXPECT_EQ(manager->ActiveCount(), 0u);
}

TEST_F(TweenTest, ConfiguringAPlayingTweenIsRefused) {
    float v = 0.0f;
    Tween tw = Tweens::To([&] { return v; }, [&](float x) { v = x; }, 1.0f, 1.0f);
    Frames(2);
    // Each refused setter warns once and still returns the tween, so the chain goes on.
    tw.SetDelay(3.0f).SetLoops(4);
    EXPECT_EQ(warnings.size(), 2u);
    // Neither the delay nor the loops took hold: the length is still the original 1 s.
    EXPECT_NEAR(tw.TotalDuration(), 1.0, 1e-9);
}

TEST(TweenWithoutEngine, HandMadeManagerAdvancesByHand) {
    // Making a manager is enough for Tweens to find it; it isn't passed to the call below.
    TweenManager m;
    float v = 0.0f;
    Tweens::To([&] { return v; }, [&](float x) { v = x; }, 1.0f, 1.0f).SetEase(Ease::Linear);
    m.Advance(0.25f);
    m.Advance(0.25f);
    EXPECT_NEAR(v, 0.5f, 1e-6f);
    EXPECT_EQ(m.ActiveCount(), 1u);
    // Returns how many it stopped.
    EXPECT_EQ(Tweens::KillAll(), 1);
    EXPECT_EQ(m.ActiveCount(), 0u);
}

TEST(TweenWithoutEngine, NoManagerGivesAnInactiveHandleAndALogLine) {
    // The error is expected, so it is kept off the output; the listener still counts it.
    Log::SetQuiet(true);
    int errors = 0;
    int id = Log::AddListener(
        [&](LogLevel level, std::string_view) { errors += level == LogLevel::Error; });
    float v = 0.0f;
    // SetEase is called on the inactive handle and must do nothing. The single error counted below
    // comes from the whole chain.
    Tween tw =
        Tweens::To([&] { return v; }, [&](float x) { v = x; }, 1.0f, 1.0f).SetEase(Ease::Linear);
    EXPECT_FALSE(tw.IsActive());
    EXPECT_EQ(errors, 1);
    EXPECT_FALSE(Tweens::IsTweening(nullptr));
    // The listener refers to a local of this test, so it is removed before that goes out of scope.
    Log::RemoveListener(id);
    Log::SetQuiet(false);
}

}  // namespace
