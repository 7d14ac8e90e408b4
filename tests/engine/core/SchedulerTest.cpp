/*
 * Drives an Engine by hand in fixed 0.02 s frames and checks when timed calls and coroutine
 * routines fire, wait, end and get cancelled. Both kinds of work belong to a component: callbacks
 * and routines write into vectors and counters owned by the test, which then reads them back after
 * some frames. GameObject::Create takes no engine argument, so the fixture's Engine has to exist
 * before a test builds its objects. Several tests end by asking the scheduler for its pending
 * calls or running routines, where zero shows that nothing was left behind. The random number
 * ranges are checked here too, without an engine.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

using namespace engine;

namespace {

class Host : public Component {};

class SchedulerTest : public ::testing::Test {
  protected:
    // Frames of exactly 0.02 s; returns the frame number (1-based) at which `fired` grew.
    void Run(int frames) {
        // Five passes bring the clock to about 0.1 s; a count of zero leaves it where it is.
        for (int i = 0; i < frames; ++i) engine.Frame(0.02f);
    }
    // Callbacks read this while they run, so the recorded value is the clock of the frame that
    // fired them, not the delay that was asked for.
    double Now() const { return engine.GetTime().time; }

    // The test framework builds a new fixture for each test, so the clock starts again at zero and
    // no call or routine carries over.
    Engine engine;
    std::vector<double> fired;
};

TEST_F(SchedulerTest, TimedCallRunsOnceAtItsDelay) {
    auto* h = GameObject::Create("A")->AddComponent<Host>();
    h->Invoke("Ping", 0.1f, [&] { fired.push_back(Now()); });
    // Four frames reach 0.08 s, just short of the 0.1 s delay; the fifth is the first on which the
    // call is due.
    Run(4);
    EXPECT_TRUE(fired.empty());
    Run(1);
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_NEAR(fired[0], 0.1, 1e-6);
    // Another 0.4 s is four times the delay, so a call that armed itself again would add a second
    // entry.
    Run(20);
    EXPECT_EQ(fired.size(), 1u);
    EXPECT_FALSE(h->IsInvoking("Ping"));
}

TEST_F(SchedulerTest, RepeatingCallKeepsItsCadenceWithoutDrift) {
    auto* h = GameObject::Create("A")->AddComponent<Host>();
    h->InvokeRepeating("AdAutoPopup", 30.0f, 30.0f, [&] { fired.push_back(Now()); });
    // The due times are 30, 60 and 90 s. The next would be 120 s, so stopping at 95 s gives
    // exactly three entries.
    engine.RunFor(95.0, 0.02f);
    ASSERT_EQ(fired.size(), 3u);
    // Float frame times summed over 4500 frames round off by a few microseconds; a
    // cadence that drifted would be a whole frame (0.02 s) late per call.
    EXPECT_NEAR(fired[0], 30.0, 1e-4);
    EXPECT_NEAR(fired[1], 60.0, 1e-4);
    EXPECT_NEAR(fired[2], 90.0, 1e-4);
    EXPECT_TRUE(h->IsInvoking("AdAutoPopup"));
}

TEST_F(SchedulerTest, CancelByNameStopsOnlyThatName) {
    auto* h = GameObject::Create("A")->AddComponent<Host>();
    int a = 0, b = 0;
    h->InvokeRepeating("A", 0.0f, 0.1f, [&] { ++a; });
    h->InvokeRepeating("B", 0.0f, 0.1f, [&] { ++b; });
    Run(10);
    h->CancelInvoke("A");
    // Both counters have run on the same schedule, so this count also stands for b. Ten more
    // frames are two periods of 0.1 s, enough for b to pass it.
    int aAtCancel = a;
    Run(10);
    EXPECT_EQ(a, aAtCancel);
    EXPECT_GT(b, aAtCancel);
    EXPECT_FALSE(h->IsInvoking("A"));
    EXPECT_TRUE(h->IsInvoking("B"));
}

TEST_F(SchedulerTest, TimedCallsEndWithTheirComponentButNotWithDeactivation) {
    auto* go = GameObject::Create("A");
    auto* h = go->AddComponent<Host>();
    int n = 0;
    h->InvokeRepeating("Tick", 0.0f, 0.02f, [&] { ++n; });
    // Deactivated before the first frame, so the five frames that follow all run with the object
    // inactive.
    go->SetActive(false);
    Run(5);
    EXPECT_GT(n, 0) << "deactivation does not stop timed calls";
    GameObject::Destroy(go);
    // One frame passes before the count is taken, which leaves room for a last tick in the frame
    // that completes the destruction. From then on the count must stand still.
    Run(1);
    int atDestroy = n;
    Run(10);
    EXPECT_EQ(n, atDestroy);
    EXPECT_EQ(engine.GetScheduler().PendingCalls(), 0u);
}

// The pointers are copied into the coroutine's frame but what they point to is not, so the log and
// the engine must outlive the routine. Its entries are the start, then 0.5 s, one frame and 1.0 s
// after the entry before.
Routine CountUp(std::vector<double>* log, Engine* e) {
    log->push_back(e->GetTime().time);
    co_await WaitSeconds(0.5);
    log->push_back(e->GetTime().time);
    co_await NextFrame();
    log->push_back(e->GetTime().time);
    co_await WaitSeconds(1.0);
    log->push_back(e->GetTime().time);
}

TEST_F(SchedulerTest, RoutineRunsToFirstWaitThenResumesWhenDue) {
    auto* h = GameObject::Create("A")->AddComponent<Host>();
    h->StartRoutine(CountUp(&fired, &engine));
    ASSERT_EQ(fired.size(), 1u) << "runs at once up to the first wait";
    // The waits add up to 1.52 s, so 3 s lets the routine run off its end and leave the scheduler.
    engine.RunFor(3.0, 0.02f);
    ASSERT_EQ(fired.size(), 4u);
    EXPECT_NEAR(fired[1] - fired[0], 0.5, 1e-6);
    EXPECT_NEAR(fired[2] - fired[1], 0.02, 1e-6);
    EXPECT_NEAR(fired[3] - fired[2], 1.0, 1e-6);
    EXPECT_EQ(engine.GetScheduler().RunningRoutines(), 0u);
}

TEST_F(SchedulerTest, RoutineEndsWhenItsObjectIsDeactivatedOrDestroyed) {
    auto* a = GameObject::Create("A");
    auto* b = GameObject::Create("B");
    std::vector<double> la, lb;
    a->AddComponent<Host>()->StartRoutine(CountUp(&la, &engine));
    b->AddComponent<Host>()->StartRoutine(CountUp(&lb, &engine));
    // 0.04 s is well inside the first 0.5 s wait, so both routines are suspended with one entry
    // each when they are ended.
    Run(2);
    a->SetActive(false);
    GameObject::Destroy(b);
    engine.RunFor(3.0, 0.02f);
    EXPECT_EQ(la.size(), 1u);
    EXPECT_EQ(lb.size(), 1u);
    a->SetActive(true);
    // Longer than the 0.5 s wait that was cut short, so a routine that had merely been paused
    // would write its second entry here.
    engine.RunFor(1.0, 0.02f);
    EXPECT_EQ(la.size(), 1u) << "a routine ended by deactivation does not come back";
    EXPECT_EQ(engine.GetScheduler().RunningRoutines(), 0u);
}

class Hider : public Component {
  public:
    // Owned by the test and dereferenced by the first statement of HideSelf, so it has to be set
    // before the routine is started.
    std::vector<int>* steps = nullptr;
    Routine HideSelf() {
        steps->push_back(1);
        co_await WaitSeconds(0.1);
        steps->push_back(2);
        GetGameObject()->SetActive(false);  // ends this very routine
        // Still runs: SetActive returns into the body like any other call, and a coroutine gives
        // up control only where it suspends. The wait below is that point, and 4 is never written.
        steps->push_back(3);
        co_await WaitSeconds(0.1);
        steps->push_back(4);
    }
};

TEST_F(SchedulerTest, RoutineThatDeactivatesItsOwnObjectStopsAtItsNextWait) {
    auto* h = GameObject::Create("A")->AddComponent<Hider>();
    std::vector<int> steps;
    h->steps = &steps;
    h->StartRoutine(h->HideSelf());
    engine.RunFor(1.0, 0.02f);
    EXPECT_EQ(steps, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(engine.GetScheduler().RunningRoutines(), 0u);
}

TEST(RandomTest, RangesHoldTheirBoundsAndSeedsRepeat) {
    Random r(42);
    std::vector<int> first;
    bool sawMin = false, sawMaxMinusOne = false;
    for (int i = 0; i < 2000; ++i) {
        // The integer range leaves out its upper bound, so the values are 1 to 8. Two thousand
        // draws over eight values leave practically no chance of missing either end, and the fixed
        // seed makes the outcome repeat.
        int v = r.Range(1, 9);
        ASSERT_GE(v, 1);
        ASSERT_LT(v, 9);
        sawMin |= v == 1;
        sawMaxMinusOne |= v == 8;
        if (i < 10) first.push_back(v);
        // The float overload may return its upper bound, hence the looser check below. This draw
        // also advances the same generator as the integer one.
        float f = r.Range(0.0f, 0.1f);
        ASSERT_GE(f, 0.0f);
        ASSERT_LE(f, 0.1f);
    }
    EXPECT_TRUE(sawMin);
    EXPECT_TRUE(sawMaxMinusOne);
    Random again(42);
    for (int v : first) {
        EXPECT_EQ(again.Range(1, 9), v);
        // The result is unused, but the draw is needed: the first loop alternated integer and
        // float draws, and leaving this out would shift every later integer.
        again.Range(0.0f, 0.1f);
    }
    // An empty range gives back its bound, even though the integer form otherwise excludes the
    // upper one.
    EXPECT_EQ(r.Range(5, 5), 5);
    EXPECT_EQ(r.Range(2.0f, 2.0f), 2.0f);
}

}  // namespace

namespace {

// How a pending call is brought to an end before it is due.
struct EndCase {
    // Becomes the suffix of the generated test name, so it must be unique and made of letters and
    // digits.
    const char* name;
    std::function<void(GameObject*, Host*)> end;
    // What the handle should report afterwards; false only where the object itself is destroyed.
    bool objectRemains;
};

class TimedCallEndTest : public SchedulerTest, public ::testing::WithParamInterface<EndCase> {};

// A once-only call and a repeating one, both pending when the end comes: neither fires
// afterwards and nothing is left scheduled.
TEST_P(TimedCallEndTest, NeitherOnceNorRepeatingCallFiresAfterwards) {
    auto* go = GameObject::Create("A");
    auto* h = go->AddComponent<Host>();
    // Taken while the object is alive, because go may dangle after the end action; the handle can
    // still be asked whether the object exists.
    Handle<GameObject> object(go);
    int once = 0, repeating = 0;
    h->Invoke("Once", 0.5f, [&] { ++once; });
    h->InvokeRepeating("Tick", 0.1f, 0.1f, [&] { ++repeating; });
    Run(10);  // 0.2 s: the repeating call has fired, the once-only call is still ahead
    ASSERT_EQ(once, 0);
    ASSERT_GT(repeating, 0);
    int repeatingAtEnd = repeating;
    GetParam().end(go, h);
    // Covers the once-only call's due time of 0.5 s and twenty periods of the repeating one, so a
    // survivor of either kind would show.
    engine.RunFor(2.0, 0.02f);
    EXPECT_EQ(once, 0);
    EXPECT_EQ(repeating, repeatingAtEnd);
    EXPECT_EQ(engine.GetScheduler().PendingCalls(), 0u);
    EXPECT_EQ(static_cast<bool>(object), GetParam().objectRemains);
}

// Cancelling by name takes one call for each name, while CancelInvoke without a name ends both.
// The two destroying rows cancel nothing themselves and rely on the calls ending with their
// component.
INSTANTIATE_TEST_SUITE_P(
    Ends, TimedCallEndTest,
    ::testing::Values(
        EndCase{"CancelledByName",
                [](GameObject*, Host* h) {
                    h->CancelInvoke("Once");
                    h->CancelInvoke("Tick");
                },
                true},
        EndCase{"CancelledAll", [](GameObject*, Host* h) { h->CancelInvoke(); }, true},
        EndCase{"ComponentDestroyed", [](GameObject*, Host* h) { GameObject::Destroy(h); }, true},
        EndCase{"ObjectDestroyed", [](GameObject* go, Host*) { GameObject::Destroy(go); }, false}),
    [](const ::testing::TestParamInfo<EndCase>& c) { return std::string(c.param.name); });

TEST_F(SchedulerTest, CallbacksMayCancelThemselvesAndArrangeNewCalls) {
    auto* h = GameObject::Create("A")->AddComponent<Host>();
    int ticks = 0;
    h->InvokeRepeating("Tick", 0.1f, 0.1f, [&] {
        if (++ticks == 3) {
            // Runs on the third tick, at 0.3 s, so the new call is due at 0.8 s. The next line
            // still reads h through this closure's captures, so the callback has to stay alive
            // after cancelling its own entry.
            h->CancelInvoke("Tick");
            h->Invoke("After", 0.5f, [&] { fired.push_back(Now()); });
        }
    });
    engine.RunFor(3.0, 0.02f);
    EXPECT_EQ(ticks, 3);
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_NEAR(fired[0], 0.8, 1e-4);
    EXPECT_FALSE(h->IsInvoking("Tick"));
    EXPECT_EQ(engine.GetScheduler().PendingCalls(), 0u);
}

TEST_F(SchedulerTest, ReinvokingANameAfterCancelSchedulesAfresh) {
    auto* h = GameObject::Create("A")->AddComponent<Host>();
    // The value -1 marks the cancelled call: if it fired, it could not be mistaken for a time.
    h->Invoke("Ping", 0.1f, [&] { fired.push_back(-1); });
    h->CancelInvoke("Ping");
    h->Invoke("Ping", 0.2f, [&] { fired.push_back(Now()); });
    EXPECT_TRUE(h->IsInvoking("Ping"));
    engine.RunFor(1.0, 0.02f);
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_NEAR(fired[0], 0.2, 1e-4);
}

// Label 10 writes 10, 11, 12, so one shared vector shows both which routine ran and how far it
// got.
Routine Steps(std::vector<int>* steps, int label) {
    steps->push_back(label);
    co_await WaitSeconds(0.1);
    steps->push_back(label + 1);
    co_await WaitSeconds(0.1);
    steps->push_back(label + 2);
}

TEST_F(SchedulerTest, StopAllRoutinesEndsOnlyThatComponentsRoutines) {
    auto* go = GameObject::Create("A");
    auto* a = go->AddComponent<Host>();
    // A second component on the same object, to tell stopping by component from stopping by
    // object.
    auto* b = go->AddComponent<Host>();
    std::vector<int> sa, sb;
    a->StartRoutine(Steps(&sa, 10));
    a->StartRoutine(Steps(&sa, 20));
    b->StartRoutine(Steps(&sb, 30));
    // No frame has run yet, so the stopped routines have written only their first values, 10 and
    // 20.
    a->StopAllRoutines();
    engine.RunFor(1.0, 0.02f);
    EXPECT_EQ(sa, (std::vector<int>{10, 20}));
    EXPECT_EQ(sb, (std::vector<int>{30, 31, 32}));
    EXPECT_EQ(engine.GetScheduler().RunningRoutines(), 0u);
    // The component itself goes on: a new routine runs.
    a->StartRoutine(Steps(&sa, 40));
    engine.RunFor(1.0, 0.02f);
    EXPECT_EQ(sa, (std::vector<int>{10, 20, 40, 41, 42}));
}

class Quitter : public Component {
  public:
    std::vector<int>* steps = nullptr;
    // Stops every routine of this component, itself included, at `stopAt`.
    Routine Run(int stopAt) {
        for (int i = 0; i < 3; ++i) {
            steps->push_back(i);
            // Returns into the running body, which goes on to the wait below and is not resumed.
            // With stopAt 1 the steps are 0 and 1.
            if (i == stopAt) StopAllRoutines();
            co_await WaitSeconds(0.1);
        }
    }
};

TEST_F(SchedulerTest, RoutineThatStopsItsComponentsRoutinesStopsItselfToo) {
    for (int stopAt : {0, 1}) {
        auto* q = GameObject::Create("Q")->AddComponent<Quitter>();
        std::vector<int> steps;
        q->steps = &steps;
        q->StartRoutine(q->Run(stopAt));
        engine.RunFor(1.0, 0.02f);
        std::vector<int> expected;
        for (int i = 0; i <= stopAt; ++i) expected.push_back(i);
        EXPECT_EQ(steps, expected) << "stopping at step " << stopAt;
        EXPECT_EQ(engine.GetScheduler().RunningRoutines(), 0u) << "stopping at step " << stopAt;
        GameObject::Destroy(q->GetGameObject());
        // Lets a frame pass after the destruction while steps, which the component points to, is
        // still in scope. The next pass uses the same engine with a new object.
        engine.Frame(0.02f);
    }
}

TEST_F(SchedulerTest, RoutinesStartedInsideRoutinesRunOnTheirOwnClock) {
    auto* h = GameObject::Create("A")->AddComponent<Host>();
    std::vector<int> inner;
    // Everything is passed as a parameter because parameters are copied into the coroutine's
    // frame, whereas captures would stay in the lambda object and be reached through it.
    auto outer = [](Host* host, std::vector<int>* steps, std::vector<double>* times,
                    Engine* e) -> Routine {
        co_await WaitSeconds(0.2);
        times->push_back(e->GetTime().time);
        // Returns once the inner routine reaches its first wait, so the outer wait also starts at
        // 0.2 s. The inner one writes at 0.2, 0.3 and 0.4 s, the outer one at 0.7 s.
        host->StartRoutine(Steps(steps, 1));
        co_await WaitSeconds(0.5);
        times->push_back(e->GetTime().time);
    };
    h->StartRoutine(outer(h, &inner, &fired, &engine));
    engine.RunFor(0.3, 0.02f);
    EXPECT_EQ(inner, (std::vector<int>{1, 2})) << "started at 0.2 s, first wait over at 0.3 s";
    engine.RunFor(1.0, 0.02f);
    EXPECT_EQ(inner, (std::vector<int>{1, 2, 3}));
    ASSERT_EQ(fired.size(), 2u);
    EXPECT_NEAR(fired[0], 0.2, 1e-4);
    EXPECT_NEAR(fired[1], 0.7, 1e-4);
    EXPECT_EQ(engine.GetScheduler().RunningRoutines(), 0u);
}

Routine Throws(std::vector<int>* steps) {
    steps->push_back(1);
    // Suspends first, so the exception is raised while the engine resumes the routine in a frame,
    // not inside StartRoutine.
    co_await NextFrame();
    throw std::runtime_error("wash failed");
}

TEST_F(SchedulerTest, RoutineThatThrowsIsLoggedAndEndsAlone) {
    auto* h = GameObject::Create("A")->AddComponent<Host>();
    std::vector<int> steps, other;
    std::vector<std::string> errors;
    Log::SetQuiet(true);
    int id = Log::AddListener([&](LogLevel level, std::string_view text) {
        if (level == LogLevel::Error) errors.emplace_back(text);
    });
    h->StartRoutine(Throws(&steps));
    h->StartRoutine(Steps(&other, 1));
    engine.RunFor(1.0, 0.02f);
    // Comes before the assertions: the listener refers to the local errors vector, and a failed
    // ASSERT returns from the test at once.
    Log::RemoveListener(id);
    Log::SetQuiet(false);
    EXPECT_EQ(steps, (std::vector<int>{1}));
    EXPECT_EQ(other, (std::vector<int>{1, 2, 3}));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("wash failed"), std::string::npos) << errors[0];
    EXPECT_EQ(engine.GetScheduler().RunningRoutines(), 0u);
}

}  // namespace
