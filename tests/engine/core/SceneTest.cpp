/*
 * Drives scene loads frame by frame and checks which scene is active, which objects wake or die,
 * and what the load operation reports. The fixture registers builders by name; a request leaves
 * the active scene as it is, and later Frame calls carry the load out, so the tests step frames
 * and then look. Probes in the built scenes write to one journal, from which order and counts of
 * lifecycle calls are read. Async operations are held by shared pointers and stay readable after
 * their load has finished, failed or been replaced.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "Probe.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"

using namespace engine;

namespace {

class SceneTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine.Scenes().RegisterScene("Start", [this](Scene& s) {
            // Passing the scene puts the object into the one being built; without it, it would go
            // to the scene that is active at the time.
            auto* root = GameObject::Create("Menu", &s);
            root->AddComponent<Probe>(&journal);
            return true;
        });
        engine.Scenes().RegisterScene("Main", [this](Scene& s) {
            // Player before Bin: the tests below expect Awake and OnDestroy in this order.
            auto* a = GameObject::Create("Player", &s);
            a->AddComponent<Probe>(&journal);
            auto* b = GameObject::Create("Bin", &s);
            b->AddComponent<Probe>(&journal);
            return true;
        });
        // Creates an object before reporting failure, so that a test can see the half-built scene
        // being thrown away.
        engine.Scenes().RegisterScene("Broken", [](Scene& s) {
            GameObject::Create("Half", &s);
            return false;
        });
    }
    std::vector<std::string> journal;  // outlives the engine, whose teardown still writes
    Engine engine;
};

TEST_F(SceneTest, DirectLoadCompletesAtTheEndOfTheFrame) {
    ASSERT_TRUE(engine.Scenes().LoadScene("Start"));
    // Still the scene the engine begins with: the request alone swaps nothing.
    EXPECT_EQ(engine.Scenes().ActiveScene()->Name(), "Untitled");
    engine.Frame(0.02f);
    EXPECT_EQ(engine.Scenes().ActiveScene()->Name(), "Start");
    EXPECT_NE(GameObject::Find("Menu"), nullptr);
}

TEST_F(SceneTest, UnknownSceneIsRefusedAndTheCurrentOneStays) {
    engine.Scenes().LoadScene("Start");
    engine.Frame(0.02f);
    // A refused load is expected here, so its log output is kept off the terminal.
    Log::SetQuiet(true);
    EXPECT_FALSE(engine.Scenes().LoadScene("Nowhere"));
    EXPECT_EQ(engine.Scenes().LoadSceneAsync("Nowhere"), nullptr);
    Log::SetQuiet(false);
    // One more frame shows that the refused requests left nothing pending.
    engine.Frame(0.02f);
    EXPECT_EQ(engine.Scenes().ActiveScene()->Name(), "Start");
}

TEST_F(SceneTest, LoadReplacesTheSceneButKeepsPersistentObjects) {
    engine.Scenes().LoadScene("Start");
    engine.Frame(0.02f);
    GameObject* menu = GameObject::Find("Menu");
    menu->DontDestroyOnLoad();
    auto* temp = GameObject::Create("Temp");
    // A handle reads false once its object is gone, whereas the raw pointer to Temp could not be
    // examined after the load.
    Handle<GameObject> hm(menu), ht(temp);
    engine.Scenes().LoadScene("Main");
    engine.Frame(0.02f);
    EXPECT_TRUE(hm);
    EXPECT_FALSE(ht);
    // DontDestroyOnLoad works by scene membership: the object now belongs to the persistent scene,
    // which a load does not replace.
    EXPECT_TRUE(hm->GetScene()->IsPersistent());
    EXPECT_NE(GameObject::Find("Player"), nullptr);
    EXPECT_EQ(GameObject::Find("Menu"), menu);
}

TEST_F(SceneTest, ReplacedSceneGetsDisableAndDestroy) {
    engine.Scenes().LoadScene("Main");
    engine.Frame(0.02f);
    // Drops the entries of the first load, so that only the replacement is judged.
    journal.clear();
    engine.Scenes().LoadScene("Start");
    engine.Frame(0.02f);
    EXPECT_EQ(Only(journal, "OnDestroy"),
              (std::vector<std::string>{"Player.OnDestroy", "Bin.OnDestroy"}));
    EXPECT_EQ(Only(journal, "Awake"), (std::vector<std::string>{"Menu.Awake"}));
}

TEST_F(SceneTest, AsyncProgressAdvancesOverFramesAndReachesOneOnlyWhenDone) {
    auto op = engine.Scenes().LoadSceneAsync("Main");
    ASSERT_NE(op, nullptr);
    std::vector<float> progress;
    std::vector<bool> done;
    bool completed = false;
    op->OnCompleted([&] { completed = true; });
    for (int i = 0; i < 5; ++i) {
        // Sampled before each frame, so the first reading is taken before any work is done. As the
        // load needs three frames, the five readings are 0, two values in between, then 1 and 1.
        progress.push_back(op->Progress());
        done.push_back(op->IsDone());
        engine.Frame(0.02f);
    }
    EXPECT_FLOAT_EQ(progress.front(), 0.0f);
    for (std::size_t i = 1; i < progress.size(); ++i) {
        EXPECT_GE(progress[i], progress[i - 1]);
        // Compares two truth values: progress is 1 exactly when the operation is done, so a caller
        // may wait for either.
        EXPECT_EQ(progress[i] == 1.0f, static_cast<bool>(done[i])) << "frame " << i;
    }
    EXPECT_GE(
        std::count_if(progress.begin(), progress.end(), [](float p) { return p > 0 && p < 1; }), 2)
        << "progress is seen between 0 and 1 on several frames";
    EXPECT_TRUE(op->IsDone());
    EXPECT_EQ(op->Progress(), 1.0f);
    EXPECT_TRUE(completed);
    EXPECT_EQ(engine.Scenes().ActiveScene()->Name(), "Main");
}

TEST_F(SceneTest, AsyncSceneWakesOnlyWhenSwappedIn) {
    auto op = engine.Scenes().LoadSceneAsync("Main");
    engine.Frame(0.02f);
    engine.Frame(0.02f);
    EXPECT_FALSE(op->IsDone());
    EXPECT_TRUE(Only(journal, "Awake").empty()) << "built but not awake before the swap";
    // The third frame does the swap; the two before it only built the scene.
    engine.Frame(0.02f);
    ASSERT_TRUE(op->IsDone());
    EXPECT_EQ(Only(journal, "Awake"), (std::vector<std::string>{"Player.Awake", "Bin.Awake"}));
    auto j = journal;
    auto firstEnable = std::find(j.begin(), j.end(), "Player.OnEnable");
    auto lastAwake = std::find(j.begin(), j.end(), "Bin.Awake");
    EXPECT_LT(lastAwake - j.begin(), firstEnable - j.begin())
        << "every object awake before any enables";
}

TEST_F(SceneTest, FailedBuildKeepsTheCurrentScene) {
    engine.Scenes().LoadScene("Start");
    engine.Frame(0.02f);
    Log::SetQuiet(true);
    auto op = engine.Scenes().LoadSceneAsync("Broken");
    for (int i = 0; i < 4; ++i) engine.Frame(0.02f);
    Log::SetQuiet(false);
    EXPECT_TRUE(op->IsDone());
    // A failed load also counts as done, so IsDone alone does not mean that the scene is there.
    EXPECT_TRUE(op->Failed());
    EXPECT_EQ(engine.Scenes().ActiveScene()->Name(), "Start");
    EXPECT_EQ(GameObject::Find("Half"), nullptr);
}

// A second request before an async load swapped in wins; the first caller's operation
// stays readable and reads as finished without its scene.
struct ReplaceCase {
    const char* name;
    int framesBeforeSecond;  // 0: both asked for in one frame; 2: the first is built
    bool secondAsync;
    // Has to be "Main" or "Start", since the expected Awake entries are worked out from it.
    const char* secondScene;
};

class SceneReplaceTest : public SceneTest, public ::testing::WithParamInterface<ReplaceCase> {};

TEST_P(SceneReplaceTest, FirstOperationReadsReplacedAndTheLastRequestWins) {
    const ReplaceCase& c = GetParam();
    bool firstCompleted = false;
    auto first = engine.Scenes().LoadSceneAsync("Main");
    ASSERT_TRUE(first);
    first->OnCompleted([&] { firstCompleted = true; });
    for (int i = 0; i < c.framesBeforeSecond; ++i) engine.Frame(0.02f);
    Log::SetQuiet(true);
    // Stays null for a direct load, which has no operation to check afterwards.
    std::shared_ptr<AsyncOperation> second;
    if (c.secondAsync) {
        second = engine.Scenes().LoadSceneAsync(c.secondScene);
        ASSERT_TRUE(second);
    } else {
        ASSERT_TRUE(engine.Scenes().LoadScene(c.secondScene));
    }
    Log::SetQuiet(false);
    // More than the three frames an async load takes, so the second request has finished in every
    // case.
    for (int i = 0; i < 6; ++i) engine.Frame(0.02f);

    EXPECT_TRUE(first->IsDone());
    EXPECT_TRUE(first->Replaced());
    EXPECT_FALSE(first->Failed());
    // A replaced operation is done, yet its progress stays below 1 and its callback is not run;
    // code that waits for progress 1 would wait forever.
    EXPECT_LT(first->Progress(), 1.0f);
    EXPECT_EQ(first->SceneName(), "Main");
    EXPECT_FALSE(firstCompleted);
    if (second) {
        EXPECT_TRUE(second->IsDone());
        EXPECT_FALSE(second->Replaced());
        EXPECT_EQ(second->Progress(), 1.0f);
    }
    EXPECT_FALSE(engine.Scenes().IsLoading());
    EXPECT_EQ(engine.Scenes().ActiveScene()->Name(), c.secondScene);
    // The replaced build never woke; the scene that won woke once.
    std::string wanted = std::string(c.secondScene) == "Main" ? "Player" : "Menu";
    auto awake = Only(journal, "Awake");
    // With Main asked for twice after the first was built, two Players have existed, but only the
    // one swapped in may wake.
    EXPECT_EQ(std::count(awake.begin(), awake.end(), wanted + ".Awake"), 1);
    // Main has two probes, Player and Bin; Start has one, Menu.
    EXPECT_EQ(awake.size(), std::string(c.secondScene) == "Main" ? 2u : 1u);
}

// The row names become part of the test names, so they must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(
    Requests, SceneReplaceTest,
    ::testing::Values(ReplaceCase{"SameSceneTwiceInOneFrame", 0, true, "Main"},
                      ReplaceCase{"OtherSceneAfterTheFirstWasBuilt", 2, true, "Start"},
                      ReplaceCase{"SameSceneAfterTheFirstWasBuilt", 2, true, "Main"},
                      ReplaceCase{"DirectLoadInTheSameFrame", 0, false, "Start"},
                      ReplaceCase{"DirectLoadAfterTheFirstWasBuilt", 2, false, "Start"}),
    [](const ::testing::TestParamInfo<ReplaceCase>& row) { return std::string(row.param.name); });

TEST_F(SceneTest, CompletedCallbackMayAskForTheNextLoad) {
    std::shared_ptr<AsyncOperation> next;
    auto first = engine.Scenes().LoadSceneAsync("Main");
    // Runs once Main is in place, so the new request follows a finished load and does not mark it
    // as replaced.
    first->OnCompleted([&] { next = engine.Scenes().LoadSceneAsync("Start"); });
    for (int i = 0; i < 3; ++i) engine.Frame(0.02f);
    ASSERT_TRUE(next);
    EXPECT_TRUE(first->IsDone());
    EXPECT_FALSE(first->Replaced());
    EXPECT_EQ(first->Progress(), 1.0f);
    // The load asked for in the callback takes frames of its own; until then Main stays active.
    EXPECT_EQ(engine.Scenes().ActiveScene()->Name(), "Main");
    for (int i = 0; i < 3; ++i) engine.Frame(0.02f);
    EXPECT_TRUE(next->IsDone());
    EXPECT_EQ(engine.Scenes().ActiveScene()->Name(), "Start");
}

TEST_F(SceneTest, BuildThatAsksForAnotherLoadIsReplaced) {
    engine.Scenes().RegisterScene("Redirect", [this](Scene& s) {
        GameObject::Create("Stub", &s)->AddComponent<Probe>(&journal);
        // Asked for from inside the running build. Although the builder then returns true, its
        // scene is dropped in favour of this newer request, and Stub never wakes.
        engine.Scenes().LoadSceneAsync("Start");
        return true;
    });
    Log::SetQuiet(true);
    auto first = engine.Scenes().LoadSceneAsync("Redirect");
    // Enough frames for the abandoned build and then the whole load of Start.
    for (int i = 0; i < 8; ++i) engine.Frame(0.02f);
    Log::SetQuiet(false);
    EXPECT_TRUE(first->Replaced());
    EXPECT_EQ(engine.Scenes().ActiveScene()->Name(), "Start");
    EXPECT_EQ(Only(journal, "Awake"), (std::vector<std::string>{"Menu.Awake"}));
}

TEST_F(SceneTest, FindByPathIncludesInactiveChildrenButGlobalFindDoesNot) {
    auto* panel = GameObject::Create("Panel");
    auto* buttons = GameObject::Create("Buttons");
    buttons->SetParent(panel);
    auto* b1 = GameObject::Create("Button1");
    b1->SetParent(buttons);
    b1->SetActive(false);
    // Going down from a known object finds inactive children, which suits hidden panels; the
    // global search below skips them until they are active.
    EXPECT_EQ(panel->FindChild("Buttons/Button1"), b1);
    EXPECT_EQ(panel->GetTransform().Find("Buttons/Button1"), &b1->GetTransform());
    EXPECT_EQ(panel->FindChild("Buttons/Button2"), nullptr);
    // An empty part is not skipped over: it matches no child, so the whole path fails.
    EXPECT_EQ(panel->FindChild("Buttons//Button1"), nullptr);
    EXPECT_EQ(GameObject::Find("Button1"), nullptr);
    b1->SetActive(true);
    EXPECT_EQ(GameObject::Find("Button1"), b1);
    EXPECT_EQ(GameObject::Find("Panel/Buttons/Button1"), b1);
    // A path with an empty part names nothing (the host sends "AndroidObj/" at times).
    for (const char* odd : {"Panel/", "Panel/Buttons/", "Panel//Buttons", "/Panel", "/"})
        EXPECT_EQ(GameObject::Find(odd), nullptr) << odd;
}

}  // namespace
