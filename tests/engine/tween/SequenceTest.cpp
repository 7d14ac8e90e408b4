/*
 * Plays sequences frame by frame and checks where their steps land in time. The toast helper
 * builds a realistic sequence that is run once in small frames and once in huge ones, and both
 * must agree. The other tests cover placing steps, callback order, nesting, loops, and the ways a
 * sequence stops: completed, killed through a step's target, or silent because a target was
 * destroyed. Steps are added before the first frame, since a sequence that has begun to play
 * refuses more.
 */
#include <utility>

#include "TweenFixture.h"

using namespace engine;

namespace {

class SequenceTest : public TweenFixture {
  protected:
    // The pop-up toast: pop in, wait, rise while shrinking, then go.
    Sequence Toast(Transform& t, std::function<void()> done) {
        t.SetPosition({960.0f, 540.0f, 0.0f});
        t.SetLocalScale(glm::vec3(0.0f));
        Sequence seq = Tweens::MakeSequence();
        seq.Append(Tweens::Scale(t, 1.0f, 0.2f).SetEase(Ease::OutBack));
        seq.AppendInterval(1.0f);
        // The target is absolute and worked out now, while the toast is still at its start: 540 +
        // 200 = 740.
        seq.Append(Tweens::MoveY(t, t.Position().y + 200.0f, 0.5f));
        // Join gives the shrink the same start as the rise, 1.2 s, so the pair adds 0.5 s to the
        // length and not 1.0 s.
        seq.Join(Tweens::Scale(t, 0.0f, 0.5f));
        seq.OnComplete(std::move(done));
        return seq;
    }
};

TEST_F(SequenceTest, ToastTimeline) {
    auto* go = GameObject::Create("Tip");
    Transform& t = go->GetTransform();
    // The raw pointer dangles once the object is gone; the handle turns false instead and can be
    // tested afterwards.
    Handle<GameObject> handle(go);
    double doneAt = -1.0;
    Sequence seq = Toast(t, [&] {
        doneAt = Now();
        // Destroys the steps' own target from inside the sequence's callback, so the sequence must
        // get through its ending without touching the object again.
        GameObject::Destroy(handle.Get());
    });
    // 0.2 pop-in + 1.0 wait + 0.5 for the joined pair.
    EXPECT_NEAR(seq.Duration(), 1.7f, 1e-6f);

    Frames(5);  // 0.1 s: halfway through the pop-in, past full size
    EXPECT_NEAR(t.LocalScale().x, Evaluate(Ease::OutBack, 0.5f), 1e-5f);
    EXPECT_GT(t.LocalScale().x, 1.0f);
    Frames(5);  // 0.2 s
    EXPECT_EQ(t.LocalScale(), glm::vec3(1.0f));
    Frames(50);  // 1.2 s: still waiting
    EXPECT_EQ(t.LocalScale(), glm::vec3(1.0f));
    EXPECT_EQ(t.Position().y, 540.0f);
    Frames(13);  // 1.46 s: rising and shrinking together, default ease
    // The pair began at 1.2 s, so at 1.46 s it is 0.26 / 0.5 = 0.52 of the way.
    float e = Evaluate(Ease::OutQuad, 0.52f);
    EXPECT_NEAR(t.Position().y, 540.0f + 200.0f * e, 1e-3f);
    EXPECT_NEAR(t.LocalScale().x, 1.0f - e, 1e-5f);
    Frames(11);  // 1.68 s
    // Still the initial -1: one frame before the end the callback must not have run.
    EXPECT_LT(doneAt, 0.0);
    Frames(1);  // 1.7 s: done, and destroyed at the end of this frame
    EXPECT_NEAR(doneAt, 1.7, 1e-6);
    EXPECT_FALSE(handle);
    EXPECT_FALSE(seq.IsActive());
    // Extra frames after the destruction would bring out a late step as a warning.
    Frames(5);
    EXPECT_TRUE(warnings.empty());
}

TEST_F(SequenceTest, OneLongStepPlaysEveryStepInOrder) {
    auto& t = Make("Tip");
    int done = 0;
    Sequence seq = Toast(t, [&] { ++done; });
    // One step passes over the pop-in and the wait and lands inside the third part, so the earlier
    // steps have to be finished on the way for the shrink to start from 1.
    Frames(1, 1.46f);
    // The shrink read its start (1) when it began, not when it was made (0).
    float e = Evaluate(Ease::OutQuad, 0.52f);
    EXPECT_NEAR(t.LocalScale().x, 1.0f - e, 1e-5f);
    EXPECT_NEAR(t.Position().y, 540.0f + 200.0f * e, 1e-3f);
    // Overshoots the end by several seconds; the values stop at their targets and the completion
    // runs once.
    Frames(1, 5.0f);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(t.LocalScale(), glm::vec3(0.0f));
    EXPECT_NEAR(t.Position().y, 740.0f, 1e-4f);
}

TEST_F(SequenceTest, CallbacksFireOnTheirFramesInOrder) {
    auto& t = Make("Box");
    std::vector<std::pair<std::string, double>> log;
    // The label is copied into the callback because the parameter is gone once mark returns, while
    // the log is shared by reference.
    auto mark = [&](std::string what) { return [&, what] { log.emplace_back(what, Now()); }; };
    Sequence seq = Tweens::MakeSequence();
    seq.AppendCallback(mark("start"));
    seq.Append(Tweens::LocalMoveX(t, 1.0f, 0.1f).OnComplete(mark("tween done")));
    seq.AppendCallback(mark("after tween"));
    seq.AppendInterval(0.1f);
    seq.AppendCallback(mark("after interval"));
    // Takes the start time of the step added last, the callback at 0.2 s, and runs after it
    // because it was added after it.
    seq.JoinCallback(mark("joined"));
    // Falls between two frames, at 0.04 and 0.06 s, so it fires on the first frame that reaches
    // its time. Though added late, it runs before the steps that come later in time.
    seq.InsertCallback(0.05f, mark("inserted"));
    seq.OnComplete(mark("sequence done"));
    // Runs to 0.3 s, past the end at 0.2 s, so a callback fired twice would show in the log.
    Frames(15);
    const std::vector<std::pair<std::string, double>> expected = {
        {"start", 0.02},         {"inserted", 0.06}, {"tween done", 0.1},    {"after tween", 0.1},
        {"after interval", 0.2}, {"joined", 0.2},    {"sequence done", 0.2},
    };
    // A shorter or longer log ends the test here; the loop indexes both lists by the same counter.
    ASSERT_EQ(log.size(), expected.size());
    for (std::size_t i = 0; i < log.size(); ++i) {
        EXPECT_EQ(log[i].first, expected[i].first);
        EXPECT_NEAR(log[i].second, expected[i].second, 1e-6) << log[i].first;
    }
}

TEST_F(SequenceTest, AppendJoinAndInsertPlaceSteps) {
    auto& t = Make("Box");
    Sequence seq = Tweens::MakeSequence();
    seq.Append(Tweens::LocalMoveX(t, 1.0f, 0.2f).SetEase(Ease::Linear));
    seq.Join(Tweens::LocalMoveY(t, 1.0f, 0.1f).SetEase(Ease::Linear));
    // Starts at 0.2 s, when the x move ends, although the y move joined last was over at 0.1 s.
    seq.Append(Tweens::LocalMoveZ(t, 1.0f, 0.1f).SetEase(Ease::Linear));  // after the longer one
    auto& u = Make("Other");
    // Runs from 0.05 to 0.1 s, inside the existing length, so the duration below is still 0.2 +
    // 0.1.
    seq.Insert(0.05f, Tweens::Scale(u, 3.0f, 0.05f).SetEase(Ease::Linear));
    EXPECT_NEAR(seq.Duration(), 0.3f, 1e-6f);
    Frames(3);  // 0.06
    // At 0.06 s the scale has played 0.01 of its 0.05 s, a fifth of the way from 1 to 3.
    EXPECT_NEAR(u.LocalScale().x, 1.0f + 2.0f * 0.2f, 1e-4f);
    Frames(2);  // 0.1
    EXPECT_VEC3_NEAR(t.LocalPosition(), glm::vec3(0.5f, 1.0f, 0.0f), 1e-5f);
    EXPECT_EQ(u.LocalScale(), glm::vec3(3.0f));
    Frames(5);  // 0.2
    EXPECT_VEC3_NEAR(t.LocalPosition(), glm::vec3(1.0f, 1.0f, 0.0f), 1e-5f);
    Frames(2);  // 0.24
    // The z move is 0.04 s into its 0.1 s.
    EXPECT_NEAR(t.LocalPosition().z, 0.4f, 1e-4f);
    Frames(3);
    EXPECT_VEC3_NEAR(t.LocalPosition(), glm::vec3(1.0f), 1e-6f);
    EXPECT_FALSE(seq.IsActive());
}

TEST_F(SequenceTest, NestedSequencesAndStepDelays) {
    auto& t = Make("Box");
    std::vector<std::string> order;
    Sequence inner = Tweens::MakeSequence();
    inner.Append(Tweens::LocalMoveY(t, 1.0f, 0.1f).OnComplete([&] { order.push_back("inner a"); }));
    // The delay takes up time within the inner sequence: it waits from 0.1 to 0.2 s of inner time,
    // then moves until 0.3 s.
    inner.Append(Tweens::LocalMoveZ(t, 1.0f, 0.1f).SetDelay(0.1f).OnComplete([&] {
        order.push_back("inner b");
    }));
    Sequence outer = Tweens::MakeSequence();
    outer.Append(Tweens::LocalMoveX(t, 1.0f, 0.1f).OnComplete([&] { order.push_back("outer a"); }));
    outer.Append(inner);
    outer.OnComplete([&] { order.push_back("outer done"); });
    EXPECT_TRUE(inner.IsNested());
    // 0.1 for the outer move, then 0.3 for the inner sequence with its delay.
    EXPECT_NEAR(outer.Duration(), 0.4f, 1e-6f);
    Frames(15);  // 0.3: inner b still waits out its delay
    EXPECT_EQ(t.LocalPosition().z, 0.0f);
    Frames(5);
    EXPECT_EQ(t.LocalPosition(), glm::vec3(1.0f));
    // An inner step's completion runs before that of the sequence around it, even when both fall
    // on the same frame.
    EXPECT_EQ(order, (std::vector<std::string>{"outer a", "inner a", "inner b", "outer done"}));
}

TEST_F(SequenceTest, LoopsRestartAndYoyo) {
    auto& t = Make("Box");
    int calls = 0, steps = 0, done = 0;
    Sequence seq = Tweens::MakeSequence();
    seq.Append(Tweens::LocalMoveX(t, 1.0f, 0.1f).SetEase(Ease::Linear));
    seq.AppendCallback([&] { ++calls; });
    seq.SetLoops(3, LoopType::Restart);
    seq.OnStepComplete([&] { ++steps; }).OnComplete([&] { ++done; });
    // A loop is five frames, so the sixth is one frame into the second: 0.02 / 0.1 = 0.2.
    Frames(6);  // 0.12: second loop, started over
    EXPECT_NEAR(t.LocalPosition().x, 0.2f, 1e-5f);
    EXPECT_EQ(calls, 1);
    // Sixteen frames in all, one past the end of the third loop. The last loop counts as a step
    // too, so three steps go with one completion.
    Frames(10);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(steps, 3);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(t.LocalPosition().x, 1.0f);

    auto& u = Make("Yoyo");
    Sequence yo = Tweens::MakeSequence();
    yo.Append(Tweens::LocalMoveX(u, 1.0f, 0.1f).SetEase(Ease::Linear));
    yo.Append(Tweens::LocalMoveY(u, 1.0f, 0.1f).SetEase(Ease::Linear));
    // Two loops of 0.2 s, the second one backwards: twenty frames in all.
    yo.SetLoops(2, LoopType::Yoyo);
    Frames(10);
    EXPECT_VEC3_NEAR(u.LocalPosition(), glm::vec3(1.0f, 1.0f, 0.0f), 1e-5f);
    // 0.06 s into the way back is sequence time 0.14, where x is already done and y is at 0.4.
    Frames(3);  // back through the second step first
    EXPECT_VEC3_NEAR(u.LocalPosition(), glm::vec3(1.0f, 0.4f, 0.0f), 1e-5f);
    // 0.12 s into the way back is sequence time 0.08: y is back at 0 and x at 0.8.
    Frames(3);
    EXPECT_VEC3_NEAR(u.LocalPosition(), glm::vec3(0.8f, 0.0f, 0.0f), 1e-5f);
    Frames(4);
    EXPECT_VEC3_NEAR(u.LocalPosition(), glm::vec3(0.0f), 1e-5f);
    EXPECT_FALSE(yo.IsActive());
}

TEST_F(SequenceTest, KillByAStepTargetStopsTheSequence) {
    auto& t = Make("Box");
    int done = 0, killed = 0;
    Sequence seq = Tweens::MakeSequence();
    seq.Append(Tweens::LocalMoveX(t, 1.0f, 0.2f).SetEase(Ease::Linear));
    seq.OnComplete([&] { ++done; }).OnKill([&] { ++killed; });
    Frames(5);
    EXPECT_TRUE(Tweens::IsTweening(&t));
    // A step has no life apart from its sequence, so killing by the step's target ends the whole
    // sequence and runs the sequence's OnKill.
    EXPECT_EQ(Tweens::KillTweensOf(&t), 1);
    EXPECT_FALSE(seq.IsActive());
    EXPECT_EQ(killed, 1);
    Frames(20);
    // A kill leaves x where five of the ten frames had brought it, and OnComplete stays out.
    EXPECT_NEAR(t.LocalPosition().x, 0.5f, 1e-5f);
    EXPECT_EQ(done, 0);
}

TEST_F(SequenceTest, CompleteRunsTheRestAtOnce) {
    auto& t = Make("Box");
    std::vector<std::string> order;
    Sequence seq = Tweens::MakeSequence();
    seq.Append(Tweens::LocalMoveX(t, 1.0f, 0.2f));
    seq.AppendCallback([&] { order.push_back("callback"); });
    seq.Append(Tweens::Scale(t, 2.0f, 0.2f));
    seq.OnComplete([&] { order.push_back("done"); });
    Frames(3);
    // Plays what is left within this call: the move's end, the callback, the whole scale, then the
    // completion. No further frame is needed for the checks below.
    seq.Complete();
    EXPECT_EQ(t.LocalPosition().x, 1.0f);
    EXPECT_EQ(t.LocalScale(), glm::vec3(2.0f));
    EXPECT_EQ(order, (std::vector<std::string>{"callback", "done"}));
}

TEST_F(SequenceTest, DestroyedStepTargetStopsTheWholeSequenceSilently) {
    auto* go = GameObject::Create("Gone");
    auto& stays = Make("Stays");
    int calls = 0;
    Sequence seq = Tweens::MakeSequence();
    seq.Append(Tweens::Scale(go->GetTransform(), 2.0f, 0.2f));
    seq.Join(Tweens::LocalMoveX(stays, 5.0f, 0.4f).SetEase(Ease::Linear));
    seq.AppendCallback([&] { ++calls; });
    seq.OnComplete([&] { ++calls; }).OnKill([&] { ++calls; });
    Frames(5);
    GameObject::Destroy(go);
    Frames(30);
    // Unlike a kill, a destroyed target runs no callback, not even OnKill.
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(seq.IsActive());
    // Stopped from the moment of the Destroy call, not the end of the frame.
    EXPECT_NEAR(stays.LocalPosition().x, 5.0f * 5.0f / 20.0f, 1e-4f);
    EXPECT_TRUE(warnings.empty());
}

// Each refused or altered call adds one warning, so the expected count climbs by one from check to
// check. Accepted calls must leave it alone.
TEST_F(SequenceTest, MisuseIsRefusedWithAWarning) {
    auto& t = Make("Box");
    Tween playing = Tweens::LocalMoveX(t, 1.0f, 1.0f);
    Frames(1);
    Sequence seq = Tweens::MakeSequence();
    // This tween has already taken a step on its own, so it can't become part of a sequence and
    // goes on by itself.
    seq.Append(playing);
    EXPECT_FALSE(playing.IsNested());
    EXPECT_EQ(warnings.size(), 1u);

    Tween fresh = Tweens::LocalMoveY(t, 1.0f, 0.1f);
    seq.Append(fresh);
    seq.Append(fresh);  // twice
    EXPECT_EQ(warnings.size(), 2u);
    fresh.Kill();  // a step is killed with its sequence only
    EXPECT_EQ(warnings.size(), 3u);
    // The refused kill must leave the step alive, or the sequence would hold a dead one.
    EXPECT_TRUE(fresh.IsActive());

    // Endless loops would leave the sequence without an end, so the step is accepted but cut down
    // to one play.
    seq.Append(Tweens::LocalMoveZ(t, 1.0f, 0.1f).SetLoops(-1));  // plays once
    EXPECT_EQ(warnings.size(), 4u);
    // 0.1 for y and 0.1 for z: the refused appends added no time.
    EXPECT_NEAR(seq.Duration(), 0.2f, 1e-6f);
    seq.Append(seq);
    EXPECT_EQ(warnings.size(), 5u);

    // The first frame sets the sequence playing, and from then on its length is fixed.
    Frames(1);
    seq.AppendInterval(1.0f);  // already playing
    EXPECT_EQ(warnings.size(), 6u);
    EXPECT_NEAR(seq.Duration(), 0.2f, 1e-6f);
}

}  // namespace
