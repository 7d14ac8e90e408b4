// The order in which a frame calls FixedUpdate, Update and LateUpdate: within each phase,
// loaded scenes in order (the active scene, then the persistent one), roots in order,
// depth first, an object's components in order before its children. The frame keeps
// these lists between frames, so every change of the tree must show in the next phase.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "Probe.h"
#include "engine/core/Engine.h"
#include "engine/core/Transform.h"

using namespace engine;
using ::testing::ElementsAreArray;

namespace {

// A probe that can act in its Update, before its journal line is checked by the others.
class Actor : public Probe {
  public:
    Actor(std::vector<std::string>* journal, std::string label)
        : Probe(journal, std::move(label)) {}
    std::function<void()> onUpdate;

  protected:
    void Update(float dt) override {
        Probe::Update(dt);
        if (auto act = std::move(onUpdate)) act();
    }
};

// R1 {p1, p2}
//   C1 {q1}
//     G {g1}
//   C2 {q2}
// R2 {r1}
// P {s1}      (persistent: created first, called last)
class PhaseOrderTest : public ::testing::Test {
  public:
    PhaseOrderTest() {
        P = Make("P", nullptr, {"s1"});
        P->DontDestroyOnLoad();
        R1 = Make("R1", nullptr, {"p1", "p2"});
        C1 = Make("C1", R1, {"q1"});
        G = Make("G", C1, {"g1"});
        C2 = Make("C2", R1, {"q2"});
        R2 = Make("R2", nullptr, {"r1"});
        engine.Frame(0.02f);  // everyone has started
        journal.clear();
    }

    GameObject* Make(const std::string& name, GameObject* parent, std::vector<std::string> labels) {
        auto* go = GameObject::Create(name);
        if (parent) go->SetParent(parent);
        for (auto& label : labels) probes[label] = go->AddComponent<Actor>(&journal, label);
        return go;
    }

    // The labels called in `phase` ("Update", ...) during the journal so far.
    std::vector<std::string> Calls(const std::string& phase) const {
        std::vector<std::string> out;
        for (auto& line : Only(journal, "." + phase)) out.push_back(line.substr(0, line.find('.')));
        return out;
    }

    std::vector<std::string> journal;  // outlives the engine, whose teardown still writes
    Engine engine;
    std::map<std::string, Actor*> probes;
    GameObject *P, *R1, *C1, *G, *C2, *R2;
};

TEST_F(PhaseOrderTest, EveryPhaseCallsInHierarchyOrderAndPhasesFollowEachOther) {
    engine.Frame(0.02f);
    const std::vector<std::string> order{"p1", "p2", "q1", "g1", "q2", "r1", "s1"};
    EXPECT_THAT(Calls("FixedUpdate"), ElementsAreArray(order));
    EXPECT_THAT(Calls("Update"), ElementsAreArray(order));
    EXPECT_THAT(Calls("LateUpdate"), ElementsAreArray(order));
    // All fixed updates, then all updates, then all late updates.
    ASSERT_EQ(journal.size(), 3 * order.size());
    EXPECT_EQ(journal[order.size() - 1], "s1.FixedUpdate");
    EXPECT_EQ(journal[order.size()], "p1.Update");
    EXPECT_EQ(journal[2 * order.size()], "p1.LateUpdate");
}

// A change between two frames, and the order the next frame's phases call in.
struct ChangeCase {
    const char* name;
    std::function<void(PhaseOrderTest&)> change;
    std::vector<std::string> order;
};

class PhaseOrderChange : public PhaseOrderTest, public ::testing::WithParamInterface<ChangeCase> {};

const ChangeCase ChangeCases[] = {
    {"SiblingMovedFirst",
     [](PhaseOrderTest& t) { t.C2->SetSiblingIndex(0); },
     {"p1", "p2", "q2", "q1", "g1", "r1", "s1"}},
    {"Reparented",
     [](PhaseOrderTest& t) { t.G->SetParent(t.R2); },
     {"p1", "p2", "q1", "q2", "r1", "g1", "s1"}},
    {"MovedToTheRoot",
     [](PhaseOrderTest& t) { t.C1->SetParent(nullptr); },
     {"p1", "p2", "q2", "r1", "q1", "g1", "s1"}},
    {"ComponentAddedAfterTheOthers",
     [](PhaseOrderTest& t) { t.probes["p3"] = t.R1->AddComponent<Actor>(&t.journal, "p3"); },
     {"p1", "p2", "p3", "q1", "g1", "q2", "r1", "s1"}},
    {"NewRootAfterTheOtherRoots",
     [](PhaseOrderTest& t) { t.Make("R3", nullptr, {"t1"}); },
     {"p1", "p2", "q1", "g1", "q2", "r1", "t1", "s1"}},
    {"RootMadePersistent",
     [](PhaseOrderTest& t) { t.R2->DontDestroyOnLoad(); },
     {"p1", "p2", "q1", "g1", "q2", "s1", "r1"}},
    {"SubtreeDeactivated",
     [](PhaseOrderTest& t) { t.C1->SetActive(false); },
     {"p1", "p2", "q2", "r1", "s1"}},
    {"SubtreeBackInItsPlace",
     [](PhaseOrderTest& t) {
         t.C1->SetActive(false);
         t.engine.Frame(0.02f);
         t.journal.clear();
         t.C1->SetActive(true);
     },
     {"p1", "p2", "q1", "g1", "q2", "r1", "s1"}},
    {"ComponentDisabled",
     [](PhaseOrderTest& t) { t.probes["q1"]->SetEnabled(false); },
     {"p1", "p2", "g1", "q2", "r1", "s1"}},
    {"Destroyed",
     [](PhaseOrderTest& t) { GameObject::Destroy(t.C2); },
     {"p1", "p2", "q1", "g1", "r1", "s1"}},
    {"ComponentDestroyed",
     [](PhaseOrderTest& t) { GameObject::Destroy(t.probes["p1"]); },
     {"p2", "q1", "g1", "q2", "r1", "s1"}},
};

TEST_P(PhaseOrderChange, NextFrameCallsInTheNewOrder) {
    GetParam().change(*this);
    engine.Frame(0.02f);
    EXPECT_THAT(Calls("FixedUpdate"), ElementsAreArray(GetParam().order));
    EXPECT_THAT(Calls("Update"), ElementsAreArray(GetParam().order));
    EXPECT_THAT(Calls("LateUpdate"), ElementsAreArray(GetParam().order));
}

INSTANTIATE_TEST_SUITE_P(Changes, PhaseOrderChange, ::testing::ValuesIn(ChangeCases),
                         [](const auto& row) { return std::string(row.param.name); });

// Changes made during a phase: a pass calls the components listed when it began, each only
// if it is still enabled and active when its turn comes.
TEST_F(PhaseOrderTest, ComponentDisabledEarlierInThePassIsSkipped) {
    probes["p1"]->onUpdate = [&] { probes["q2"]->SetEnabled(false); };
    engine.Frame(0.02f);
    EXPECT_THAT(Calls("Update"), ElementsAreArray({"p1", "p2", "q1", "g1", "r1", "s1"}));
}

TEST_F(PhaseOrderTest, ComponentEnabledEarlierInThePassTakesItsTurn) {
    probes["q2"]->SetEnabled(false);
    engine.Frame(0.02f);
    journal.clear();
    probes["p1"]->onUpdate = [&] { probes["q2"]->SetEnabled(true); };
    engine.Frame(0.02f);
    EXPECT_THAT(Calls("Update"), ElementsAreArray({"p1", "p2", "q1", "g1", "q2", "r1", "s1"}));
}

TEST_F(PhaseOrderTest, ObjectActivatedDuringUpdateWaitsForTheNextPhase) {
    R2->SetActive(false);
    engine.Frame(0.02f);
    journal.clear();
    probes["p1"]->onUpdate = [&] { R2->SetActive(true); };
    engine.Frame(0.02f);
    EXPECT_THAT(Calls("Update"), ElementsAreArray({"p1", "p2", "q1", "g1", "q2", "s1"}));
    EXPECT_THAT(Calls("LateUpdate"), ElementsAreArray({"p1", "p2", "q1", "g1", "q2", "r1", "s1"}));
}

TEST_F(PhaseOrderTest, ComponentCreatedDuringUpdateStartsAndUpdatesNextFrame) {
    probes["p1"]->onUpdate = [&] { probes["n1"] = C2->AddComponent<Actor>(&journal, "n1"); };
    engine.Frame(0.02f);
    EXPECT_THAT(Calls("Update"), ElementsAreArray({"p1", "p2", "q1", "g1", "q2", "r1", "s1"}));
    journal.clear();
    engine.Frame(0.02f);
    EXPECT_THAT(Only(journal, ".Start"), ElementsAreArray({"n1.Start"}));
    EXPECT_THAT(Calls("Update"),
                ElementsAreArray({"p1", "p2", "q1", "g1", "q2", "n1", "r1", "s1"}));
}

// A component freed in the middle of a pass (a transform replaced) is never reached again.
class Placement : public Transform {};

TEST_F(PhaseOrderTest, TransformReplacedDuringThePassIsNotCalled) {
    probes["p1"]->onUpdate = [&] { C1->AddComponent<Placement>(); };
    engine.Frame(0.02f);
    EXPECT_THAT(Calls("Update"), ElementsAreArray({"p1", "p2", "q1", "g1", "q2", "r1", "s1"}));
    EXPECT_NE(dynamic_cast<Placement*>(&C1->GetTransform()), nullptr);
}

}  // namespace
