/*
 * Tests component callbacks and object lifetime on small object trees built by hand. The fixture
 * gives each test its own engine and a journal the probes write their calls into; tests change
 * active or enabled state, run frames with chosen time steps, and compare the journal, the probes'
 * counters or handles. Adding a component to an active object wakes and enables it at once, while
 * Start, the updates and destruction wait for Frame. Tests about a later phase therefore clear the
 * journal first.
 */
#include "Probe.h"

#include "engine/core/Engine.h"
#include "engine/core/Transform.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace engine;
using ::testing::ElementsAre;

namespace {

class LifecycleTest : public ::testing::Test {
protected:
    std::vector<std::string> journal;  // outlives the engine, whose teardown still writes
    Engine engine;
};

TEST_F(LifecycleTest, FirstFrameRunsAwakeEnableStartThenStepsInOrder) {
    auto* go = GameObject::Create("A");
    go->AddComponent<Probe>(&journal);
    EXPECT_EQ(journal, (std::vector<std::string>{"A.Awake", "A.OnEnable"}));
    journal.clear();
    // 0.02 s is exactly one fixed step, so FixedUpdate appears once.
    engine.Frame(0.02f);
    EXPECT_EQ(journal, (std::vector<std::string>{"A.Start", "A.FixedUpdate", "A.Update", "A.LateUpdate"}));
}

TEST_F(LifecycleTest, FixedStepsFollowTheAccumulator) {
    auto* p = GameObject::Create("A")->AddComponent<Probe>(&journal);
    // 0.05 s of frames at 0.01 s: two whole 0.02 s steps, the remainder carried.
    for (int i = 0; i < 5; ++i) engine.Frame(0.01f);
    EXPECT_EQ(p->fixedUpdates, 2);
    EXPECT_EQ(p->updates, 5);
    // The carried 0.01 s and this one make the third whole step.
    engine.Frame(0.01f);
    EXPECT_EQ(p->fixedUpdates, 3);
    // One long frame runs several fixed steps: 0.1 s adds five, 3 + 5 = 8.
    engine.Frame(0.1f);
    EXPECT_EQ(p->fixedUpdates, 8);
}

TEST_F(LifecycleTest, InactiveObjectWakesOnFirstActivation) {
    auto* go = GameObject::Create("A");
    go->SetActive(false);
    go->AddComponent<Probe>(&journal);
    engine.Frame(0.02f);
    EXPECT_TRUE(journal.empty());
    go->SetActive(true);
    EXPECT_EQ(journal, (std::vector<std::string>{"A.Awake", "A.OnEnable"}));
}

TEST_F(LifecycleTest, HierarchyActivationDisablesAndEnablesChildren) {
    auto* parent = GameObject::Create("P");
    auto* child = GameObject::Create("C");
    child->SetParent(parent);
    child->AddComponent<Probe>(&journal);
    engine.Frame(0.02f);
    journal.clear();
    parent->SetActive(false);
    // ActiveSelf is the child's own flag and does not change with the parent; ActiveInHierarchy
    // needs the parents to be active as well.
    EXPECT_FALSE(child->ActiveInHierarchy());
    EXPECT_TRUE(child->ActiveSelf());
    EXPECT_EQ(journal, (std::vector<std::string>{"C.OnDisable"}));
    engine.Frame(0.02f);
    EXPECT_EQ(journal.size(), 1u) << "an inactive object gets no updates";
    parent->SetActive(true);
    EXPECT_EQ(journal.back(), "C.OnEnable");
}

TEST_F(LifecycleTest, DisabledComponentSkipsUpdatesAndStartWaitsForEnable) {
    auto* go = GameObject::Create("A");
    auto* p = go->AddComponent<Probe>(&journal);
    p->SetEnabled(false);
    engine.Frame(0.02f);
    // Only Start is counted, because Awake and OnEnable already ran inside AddComponent, before
    // the disable.
    EXPECT_EQ(Only(journal, "Start").size(), 0u);
    EXPECT_EQ(p->updates, 0);
    p->SetEnabled(true);
    engine.Frame(0.02f);
    EXPECT_EQ(Only(journal, "Start").size(), 1u);
    EXPECT_EQ(p->updates, 1);
}

TEST_F(LifecycleTest, AwakeBatchWakesAllBeforeEnablingAny) {
    engine.BeginAwakeBatch();
    auto* a = GameObject::Create("A");
    a->AddComponent<Probe>(&journal);
    auto* b = GameObject::Create("B");
    b->SetParent(a);
    b->AddComponent<Probe>(&journal);
    EXPECT_TRUE(journal.empty());
    engine.EndAwakeBatch();
    EXPECT_EQ(journal, (std::vector<std::string>{"A.Awake", "B.Awake", "A.OnEnable", "B.OnEnable"}));
}

// A probe with a chosen execution order, which writes a given label to the journal in place of the
// object's name.
class Ordered : public Probe {
public:
    Ordered(std::vector<std::string>* j, std::string label, int order) : Probe(j, std::move(label)), _order(order) {}
    int ExecutionOrder() const override { return _order; }

private:
    int _order;
};

TEST_F(LifecycleTest, ExecutionOrderSortsStarts) {
    // The late one is made first, so starting in creation order would fail the test; the lower
    // number has to go first.
    GameObject::Create("X")->AddComponent<Ordered>(&journal, "late", 10);
    GameObject::Create("Y")->AddComponent<Ordered>(&journal, "early", -10);
    engine.Frame(0.02f);
    auto starts = Only(journal, "Start");
    EXPECT_THAT(starts, ElementsAre("early.Start", "late.Start"));
}

TEST_F(LifecycleTest, DestroyIsDeferredToTheEndOfTheFrame) {
    auto* go = GameObject::Create("A");
    go->AddComponent<Probe>(&journal);
    Handle<GameObject> h(go);
    engine.Frame(0.02f);
    journal.clear();
    GameObject::Destroy(go);
    EXPECT_TRUE(h) << "still there until the frame ends";
    // Two different questions: the handle itself tests true as long as the object exists, while
    // Alive() turns false as soon as Destroy is called.
    EXPECT_FALSE(h.Alive());
    EXPECT_TRUE(journal.empty());
    engine.Frame(0.02f);
    EXPECT_FALSE(h);
    EXPECT_THAT(journal, ElementsAre("A.OnDisable", "A.OnDestroy")) << "no update once destroying";
}

TEST_F(LifecycleTest, NeverWokenComponentGetsNoOnDestroy) {
    auto* go = GameObject::Create("A");
    go->SetActive(false);
    go->AddComponent<Probe>(&journal);
    GameObject::Destroy(go);
    engine.Frame(0.02f);
    EXPECT_TRUE(journal.empty());
}

TEST_F(LifecycleTest, DestroyingAComponentLeavesItsObject) {
    auto* go = GameObject::Create("A");
    auto* p = go->AddComponent<Probe>(&journal);
    Handle<Probe> hp(p);
    // Given a component, Destroy removes that component alone; the object and its transform stay.
    GameObject::Destroy(p);
    engine.Frame(0.02f);
    EXPECT_FALSE(hp);
    EXPECT_EQ(go->GetComponent<Probe>(), nullptr);
    EXPECT_NE(go->GetComponent<Transform>(), nullptr);
}

TEST_F(LifecycleTest, HandlesToChildrenAndComponentsEmptyAfterParentDestroyed) {
    auto* parent = GameObject::Create("P");
    auto* child = GameObject::Create("C");
    child->SetParent(parent);
    // One handle each for the child, its component and its transform: destroying the parent must
    // empty all three, though only the parent was named.
    Handle<GameObject> hc(child);
    Handle<Probe> hp(child->AddComponent<Probe>(&journal));
    Handle<Transform> ht(&child->GetTransform());
    GameObject::Destroy(parent);
    engine.Frame(0.02f);
    EXPECT_FALSE(hc);
    EXPECT_FALSE(hp);
    EXPECT_FALSE(ht);
    EXPECT_EQ(hp.Get(), nullptr);
}

TEST_F(LifecycleTest, ComponentDestroyingItsObjectDuringUpdateIsSafe) {
    class SelfDestruct : public Component {
    protected:
        // Runs in the middle of the frame's updates. Destroy only marks the object, so the
        // component whose method is running still exists when the call returns.
        void Update(float) override { GameObject::Destroy(GetGameObject()); }
    };
    auto* a = GameObject::Create("A");
    a->AddComponent<SelfDestruct>();
    a->AddComponent<Probe>(&journal);
    Handle<GameObject> h(a);
    engine.Frame(0.02f);
    // A further frame after the destruction, which would show an update list that still held the
    // removed components.
    engine.Frame(0.02f);
    EXPECT_FALSE(h);
}

TEST_F(LifecycleTest, ReplacingTheTransformKeepsPlacement) {
    class Special : public Transform {};
    auto* go = GameObject::Create("A");
    go->GetTransform().SetLocalPosition({1, 2, 3});
    Handle<Transform> old(&go->GetTransform());
    // An object has one transform, so adding a subclass of Transform replaces the old one and
    // takes over its placement.
    auto* s = go->AddComponent<Special>();
    EXPECT_EQ(&go->GetTransform(), s);
    // The old transform is gone at once, with no frame in between, unlike an object given to
    // Destroy.
    EXPECT_FALSE(old);
    EXPECT_EQ(s->LocalPosition(), glm::vec3(1, 2, 3));
    EXPECT_EQ(go->Components().size(), 1u);
}

}  // namespace
