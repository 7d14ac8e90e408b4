#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;

namespace {

class Host : public Component {};

class SchedulerTest : public ::testing::Test {
protected:
    // Frames of exactly 0.02 s; returns the frame number (1-based) at which `fired` grew.
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) engine.Frame(0.02f);
    }
    double Now() const { return engine.GetTime().time; }

    Engine engine;
    std::vector<double> fired;
};

TEST_F(SchedulerTest, TimedCallRunsOnceAtItsDelay) {
    auto* h = GameObject::Create("A")->AddComponent<Host>();
    h->Invoke("Ping", 0.1f, [&] { fired.push_back(Now()); });
    Run(4);
    EXPECT_TRUE(fired.empty());
    Run(1);
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_NEAR(fired[0], 0.1, 1e-6);
    Run(20);
    EXPECT_EQ(fired.size(), 1u);
    EXPECT_FALSE(h->IsInvoking("Ping"));
}

TEST_F(SchedulerTest, RepeatingCallKeepsItsCadenceWithoutDrift) {
    auto* h = GameObject::Create("A")->AddComponent<Host>();
    h->InvokeRepeating("AdAutoPopup", 30.0f, 30.0f, [&] { fired.push_back(Now()); });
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
    go->SetActive(false);
    Run(5);
    EXPECT_GT(n, 0) << "deactivation does not stop timed calls";
    GameObject::Destroy(go);
    Run(1);
    int atDestroy = n;
    Run(10);
    EXPECT_EQ(n, atDestroy);
    EXPECT_EQ(engine.GetScheduler().PendingCalls(), 0u);
}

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
    Run(2);
    a->SetActive(false);
    GameObject::Destroy(b);
    engine.RunFor(3.0, 0.02f);
    EXPECT_EQ(la.size(), 1u);
    EXPECT_EQ(lb.size(), 1u);
    a->SetActive(true);
    engine.RunFor(1.0, 0.02f);
    EXPECT_EQ(la.size(), 1u) << "a routine ended by deactivation does not come back";
    EXPECT_EQ(engine.GetScheduler().RunningRoutines(), 0u);
}

class Hider : public Component {
public:
    std::vector<int>* steps = nullptr;
    Routine HideSelf() {
        steps->push_back(1);
        co_await WaitSeconds(0.1);
        steps->push_back(2);
        GetGameObject()->SetActive(false);  // ends this very routine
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
        int v = r.Range(1, 9);
        ASSERT_GE(v, 1);
        ASSERT_LT(v, 9);
        sawMin |= v == 1;
        sawMaxMinusOne |= v == 8;
        if (i < 10) first.push_back(v);
        float f = r.Range(0.0f, 0.1f);
        ASSERT_GE(f, 0.0f);
        ASSERT_LE(f, 0.1f);
    }
    EXPECT_TRUE(sawMin);
    EXPECT_TRUE(sawMaxMinusOne);
    Random again(42);
    for (int v : first) {
        EXPECT_EQ(again.Range(1, 9), v);
        again.Range(0.0f, 0.1f);
    }
    EXPECT_EQ(r.Range(5, 5), 5);
    EXPECT_EQ(r.Range(2.0f, 2.0f), 2.0f);
}

}  // namespace
