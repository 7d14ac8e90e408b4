// Every path into the component lifecycle, walked step by step: the callbacks each step
// produces must be those the transition table in Lifecycle.h gives, in that order.

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "Probe.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"

using namespace engine;

namespace {

// A transform that records its lifecycle as "<label>.<call>".
class ProbeTransform : public Transform {
  public:
    // The journal is borrowed and has to outlive the transform, since OnDestroy still writes to
    // it. The label tells two transforms apart when one replaces the other on the same object.
    ProbeTransform(std::vector<std::string>* journal, std::string label)
        : _journal(journal), _label(std::move(label)) {}

  protected:
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }

  private:
    void Note(const char* what) { _journal->push_back(_label + "." + what); }
    std::vector<std::string>* _journal;
    std::string _label;
};

// One engine and the objects of one path. Objects are looked up by name, so separate steps can
// reach the same one without sharing variables.
class World {
  public:
    std::vector<std::string> journal;  // outlives the engine, whose teardown still writes
    Engine engine;

    // The object of that name, made as an active root of the active scene the first time.
    GameObject* Obj(const std::string& name) {
        // The map gives a null pointer for a new name, which is then filled in. The entry stays
        // after its object is destroyed, so a path must not use a name again once its object is
        // gone.
        auto& go = _objects[name];
        if (!go) go = GameObject::Create(name);
        return go;
    }
    Probe* Add(const std::string& name) { return Obj(name)->AddComponent<Probe>(&journal); }
    Probe* Of(const std::string& name) { return Obj(name)->GetComponent<Probe>(); }
    ProbeTransform* AddTransform(const std::string& name, const std::string& label) {
        return Obj(name)->AddComponent<ProbeTransform>(&journal, label);
    }
    void Frame() { engine.Frame(0.02f); }

    // The journal without the per-frame updates.
    std::vector<std::string> Lifecycle() const {
        // Dropping what contains "Update" removes FixedUpdate, Update and LateUpdate together, so
        // the expected lists need not repeat them. Object names and labels must not contain that
        // word.
        std::vector<std::string> out;
        for (auto& j : journal)
            if (j.find("Update") == std::string::npos) out.push_back(j);
        return out;
    }

  private:
    std::map<std::string, GameObject*> _objects;
};

using Calls = std::vector<std::string>;
// One step of a path. It may do several things; their calls are then compared as one list.
struct Act {
    std::function<void(World&)> run;
    Calls calls;  // what this step must call, in order
};
// The name becomes part of the test's name, so it has to be unique and made of characters
// GoogleTest accepts there, such as letters and digits.
struct PathRow {
    const char* name;
    std::vector<Act> acts;
};

// A plain function, so the table can name a frame as a step.
void Frame(World& w) {
    w.Frame();
}

// Each path runs in a fresh World, and an empty list asserts that the step calls nothing. The
// steps are handed the World instead of capturing one, because the table is built before any World
// exists.
const PathRow Paths[] = {
    {"CreatedOnAnActiveObject",
     {{[](World& w) { w.Add("A"); }, {"A.Awake", "A.OnEnable"}},
      {Frame, {"A.Start"}},
      {Frame, {}}}},
    {"CreatedOnAnInactiveObject",
     {{[](World& w) {
           // The object is off before the component is added, so adding it calls nothing. Waking
           // waits for the first activation, and Start for the frame after that.
           w.Obj("A")->SetActive(false);
           w.Add("A");
       },
       {}},
      {Frame, {}},
      {[](World& w) { w.Obj("A")->SetActive(true); }, {"A.Awake", "A.OnEnable"}},
      {Frame, {"A.Start"}}}},
    {"DeactivatedAndReactivated",
     {{[](World& w) {
           w.Add("A");
           // This frame gets Start over with, so the later reactivation must give OnEnable alone,
           // with no second Awake or Start.
           w.Frame();
       },
       {"A.Awake", "A.OnEnable", "A.Start"}},
      {[](World& w) { w.Obj("A")->SetActive(false); }, {"A.OnDisable"}},
      {Frame, {}},
      {[](World& w) { w.Obj("A")->SetActive(true); }, {"A.OnEnable"}},
      {Frame, {}}}},
    {"ParentDeactivatedAroundAnInactiveChild",
     {{[](World& w) {
           w.Obj("C")->SetParent(w.Obj("P"));
           w.Add("P");
           w.Add("C");
       },
       {"P.Awake", "P.OnEnable", "C.Awake", "C.OnEnable"}},
      {[](World& w) { w.Obj("P")->SetActive(false); }, {"P.OnDisable", "C.OnDisable"}},
      {[](World& w) {
           // C is already off through its parent, so clearing its own flag calls nothing, but it
           // keeps C out when P comes back.
           w.Obj("C")->SetActive(false);
           w.Obj("P")->SetActive(true);
       },
       {"P.OnEnable"}},
      {[](World& w) { w.Obj("C")->SetActive(true); }, {"C.OnEnable"}}}},
    {"DisabledAndEnabled",
     {{[](World& w) {
           w.Add("A");
           w.Frame();
       },
       {"A.Awake", "A.OnEnable", "A.Start"}},
      {[](World& w) { w.Of("A")->SetEnabled(false); }, {"A.OnDisable"}},
      {Frame, {}},
      {[](World& w) { w.Of("A")->SetEnabled(true); }, {"A.OnEnable"}}}},
    {"DisabledBeforeItStarted",
     {{[](World& w) {
           w.Add("A");
           // OnEnable ran as the component was added, so OnDisable answers it. Start is still owed
           // and comes in the first frame after enabling.
           w.Of("A")->SetEnabled(false);
       },
       {"A.Awake", "A.OnEnable", "A.OnDisable"}},
      {Frame, {}},
      {[](World& w) { w.Of("A")->SetEnabled(true); }, {"A.OnEnable"}},
      {Frame, {"A.Start"}}}},
    {"ReparentedUnderAnInactiveParentAndBack",
     {{[](World& w) {
           // Moving A under Q leaves A's own flag on and changes only its state in the hierarchy,
           // which calls the same as switching it off.
           w.Obj("Q")->SetActive(false);
           w.Add("A");
           w.Frame();
       },
       {"A.Awake", "A.OnEnable", "A.Start"}},
      {[](World& w) { w.Obj("A")->SetParent(w.Obj("Q")); }, {"A.OnDisable"}},
      {[](World& w) { w.Obj("A")->SetParent(nullptr); }, {"A.OnEnable"}}}},
    {"CreatedInABatch",
     {{[](World& w) {
           // Nothing is called until the batch ends. B is woken although its component is
           // disabled, because Awake depends on the object being active; only its OnEnable is left
           // out.
           w.engine.BeginAwakeBatch();
           w.Obj("B")->SetParent(w.Obj("A"));
           w.Add("A");
           w.Add("B")->SetEnabled(false);
       },
       {}},
      {[](World& w) { w.engine.EndAwakeBatch(); }, {"A.Awake", "B.Awake", "A.OnEnable"}},
      {Frame, {"A.Start"}}}},
    {"ActivatedInABatch",
     {{[](World& w) {
           // A is added while off and switched on inside the batch, so its waking is held back
           // too. Both objects then wake before either is enabled.
           w.Obj("A")->SetActive(false);
           w.Add("A");
           w.engine.BeginAwakeBatch();
           w.Obj("A")->SetActive(true);
           w.Add("B");
       },
       {}},
      {[](World& w) { w.engine.EndAwakeBatch(); },
       {"A.Awake", "B.Awake", "A.OnEnable", "B.OnEnable"}}}},
    {"TransformReplacedOnAnActiveObject",
     {{[](World& w) { w.AddTransform("A", "T1"); }, {"T1.Awake", "T1.OnEnable"}},
      {Frame, {"T1.Start"}},
      {[](World& w) { w.AddTransform("A", "T2"); },
       {"T1.OnDisable", "T1.OnDestroy", "T2.Awake", "T2.OnEnable"}},
      {Frame, {"T2.Start"}}}},
    {"TransformReplacedOnAnInactiveObject",
     {{[](World& w) {
           // T1 replaces the plain transform the object was made with, which records nothing, and
           // like any component here waits for the activation to wake.
           w.Obj("A")->SetActive(false);
           w.AddTransform("A", "T1");
       },
       {}},
      {[](World& w) { w.Obj("A")->SetActive(true); }, {"T1.Awake", "T1.OnEnable"}},
      {Frame, {"T1.Start"}}}},
    {"TransformReplacedAndDisabledInABatch",
     {{[](World& w) {
           w.engine.BeginAwakeBatch();
           // Disabled before the batch ends, T1 wakes without OnEnable, and Start waits until it
           // has been enabled.
           w.AddTransform("A", "T1")->SetEnabled(false);
           w.engine.EndAwakeBatch();
       },
       {"T1.Awake"}},
      {Frame, {}},
      {[](World& w) { w.Obj("A")->GetTransform().SetEnabled(true); }, {"T1.OnEnable"}},
      {Frame, {"T1.Start"}}}},
    {"Destroyed",
     {{[](World& w) {
           w.Add("A");
           w.Frame();
           // Clears the setup calls, so the step shows what Destroy does by itself: nothing until
           // the next frame.
           w.journal.clear();
           GameObject::Destroy(w.Obj("A"));
       },
       {}},
      {Frame, {"A.OnDisable", "A.OnDestroy"}}}},
    {"DestroyedWhileDisabled",
     {{[](World& w) {
           w.Add("A");
           w.Frame();
           w.journal.clear();
           // OnDisable is given here, so the destruction in the next frame adds OnDestroy alone.
           w.Of("A")->SetEnabled(false);
           GameObject::Destroy(w.Of("A"));
       },
       {"A.OnDisable"}},
      {Frame, {"A.OnDestroy"}}}},
    {"DestroyedBeforeItWoke",
     {{[](World& w) {
           w.Obj("A")->SetActive(false);
           w.Add("A");
           // OnDestroy pairs with Awake: a component that never woke goes without any callback.
           GameObject::Destroy(w.Obj("A"));
           w.Frame();
       },
       {}}}},
    {"DestroyedInTheFrameItWasMade",
     {{[](World& w) {
           w.Add("A");
           // Destroyed before its first frame, the component gets OnDisable and OnDestroy but no
           // Start.
           GameObject::Destroy(w.Obj("A"));
       },
       {"A.Awake", "A.OnEnable"}},
      {Frame, {"A.OnDisable", "A.OnDestroy"}}}},
    {"SceneLoaded",
     {{[](World& w) {
           w.Add("Old");
           // Kept is carried over the load, so none of its calls may appear in the lists below.
           w.Add("Kept")->GetGameObject()->DontDestroyOnLoad();
           // The loader runs in a later step's frame and holds the World by reference, which works
           // because the World lives for the whole test body.
           w.engine.Scenes().RegisterScene("Next", [&w](Scene& s) {
               auto* x = GameObject::Create("X", &s);
               x->AddComponent<Probe>(&w.journal);
               auto* hidden = GameObject::Create("Hidden", &s);
               // Switched off before its probe is added, so Hidden must be missing from the calls
               // after the load.
               hidden->SetActive(false);
               hidden->AddComponent<Probe>(&w.journal);
               GameObject::Create("Y", &s)->AddComponent<Probe>(&w.journal);
               return true;
           });
           w.Frame();
           w.journal.clear();
           // This only asks for the load; the next frame carries it out. The old scene is torn
           // down first, then the new objects wake and are enabled as in a batch, and they start
           // one frame later.
           w.engine.Scenes().LoadScene("Next");
       },
       {}},
      {Frame, {"Old.OnDisable", "Old.OnDestroy", "X.Awake", "Y.Awake", "X.OnEnable", "Y.OnEnable"}},
      {Frame, {"X.Start", "Y.Start"}}}},
};

class LifecyclePathTest : public ::testing::TestWithParam<PathRow> {};

TEST_P(LifecyclePathTest, CallsFollowTheTable) {
    World w;
    const PathRow& row = GetParam();
    for (std::size_t i = 0; i < row.acts.size(); ++i) {
        // Each step is compared with its own calls alone. A mismatch does not end the path, so
        // later steps are still reported.
        w.journal.clear();
        row.acts[i].run(w);
        EXPECT_EQ(w.Lifecycle(), row.acts[i].calls) << "step " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, LifecyclePathTest, ::testing::ValuesIn(Paths),
                         [](const ::testing::TestParamInfo<PathRow>& r) {
                             return std::string(r.param.name);
                         });

// The state a component reports follows the same table.
TEST(LifecycleStateTest, StatesFollowTheTransitions) {
    World w;
    w.Obj("A")->SetActive(false);
    Probe* p = w.Add("A");
    // The handle allows the last check to ask whether the probe is gone without touching the raw
    // pointer, which dangles by then.
    Handle<Probe> h(p);
    EXPECT_EQ(p->State(), LifeState::Created);
    w.Obj("A")->SetActive(true);
    EXPECT_EQ(p->State(), LifeState::Enabled);
    EXPECT_FALSE(p->Started());
    w.Frame();
    EXPECT_TRUE(p->Started());
    p->SetEnabled(false);
    // Disabling goes back to Awake, not to Created: waking happens once and is not undone.
    EXPECT_EQ(p->State(), LifeState::Awake);
    GameObject::Destroy(p);
    w.Frame();
    EXPECT_FALSE(h);
}

}  // namespace

namespace {

// Turns another object on or off from its own OnEnable.
class Switcher : public Component {
  public:
    Switcher(std::vector<std::string>* journal, GameObject* target, bool on)
        : _journal(journal), _target(target), _on(on) {}

  protected:
    void OnEnable() override {
        // Written before the switch, so the target's callbacks follow this entry in the journal.
        _journal->push_back(GetGameObject()->Name() + ".Switch");
        _target->SetActive(_on);
    }

  private:
    std::vector<std::string>* _journal;
    GameObject* _target;
    bool _on;
};

}  // namespace

// An activation made from a callback of another settles on its own, and the outer one goes
// on with the rest of its list; then the same objects switched again and again (as pooled
// ones are) keep calling the same callbacks in the same order.
TEST(LifecycleNestedTest, ActivationInsideAnActivationKeepsBothLists) {
    World w;
    GameObject* b = w.Obj("B");
    w.Add("B");
    w.Add("B");
    GameObject* c = w.Obj("C");
    w.Add("C");
    GameObject* a = w.Obj("A");
    a->SetActive(false);
    b->SetActive(false);
    // A carries a probe, two Switchers and another probe, in that order. The nested switches thus
    // fall in the middle of A's list, and the last probe shows whether the outer list was resumed.
    w.Add("A");
    a->AddComponent<Switcher>(&w.journal, b, true);
    a->AddComponent<Switcher>(&w.journal, c, false);
    w.Add("A");
    w.Frame();
    for (int round = 0; round < 3; ++round) {
        w.journal.clear();
        a->SetActive(true);
        // A's two probes wake in the first round only. B's woke when they were added, before B was
        // switched off, and the Switchers record no Awake.
        Calls expect = round == 0 ? Calls{"A.Awake", "A.Awake"} : Calls{};
        for (const char* call : {"A.OnEnable", "A.Switch", "B.OnEnable", "B.OnEnable",
                                 "A.Switch", "C.OnDisable", "A.OnEnable"})
            expect.push_back(call);
        EXPECT_EQ(w.Lifecycle(), expect) << "round " << round;
        w.Frame();
        // Puts back the state each round starts from: A and B off, C on. The calls this makes are
        // cleared at the top of the next round.
        a->SetActive(false);
        b->SetActive(false);
        c->SetActive(true);
        w.Frame();
    }
}
