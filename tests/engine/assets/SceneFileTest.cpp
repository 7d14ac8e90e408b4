/*
 * Runs scene files through the engine's scene manager and checks what comes out: the objects and
 * their references, the order in which components wake and start, and the refusal of files that
 * cannot be used. The fixture hooks scene files into the manager, a test asks for a scene by name,
 * and engine.Frame runs before the active scene is looked at. Recorder components write their
 * calls to a shared journal, which the order test reads frame by frame. A scene registered in code
 * goes through the same manager and takes precedence over a file.
 */
#include <gmock/gmock.h>

#include "AssetsTestSupport.h"
#include "engine/assets/SceneFile.h"
#include "engine/core/Scene.h"

using namespace engine;
using namespace assets_test;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

class SceneFileTest : public AssetsTest {
  protected:
    // From here on the manager also finds scenes that no code registered, by looking for
    // "Scenes/<name>.scene.json" under the assets root.
    SceneFileTest() { UseSceneFiles(engine.Scenes()); }
    SceneManager& Scenes() { return engine.Scenes(); }
};

TEST_F(SceneFileTest, LoadSceneBuildsFromTheFile) {
    // The file is enough for the name to be known; nothing was registered under it.
    EXPECT_TRUE(Scenes().HasScene("Main"));
    ASSERT_TRUE(Scenes().LoadScene("Main"));
    engine.Frame(0.02f);
    Scene* scene = Scenes().ActiveScene();
    ASSERT_EQ(scene->Name(), "Main");
    // Roots keep the order they have in the file, which the order of waking below depends on as
    // well.
    ASSERT_EQ(scene->Roots().size(), 2u);
    EXPECT_EQ(scene->Roots()[0]->Name(), "World");
    EXPECT_EQ(scene->Roots()[1]->Name(), "Canvas");
    GameObject* player = scene->Find("World/Player");
    ASSERT_TRUE(player);
    EXPECT_EQ(player->GetTransform().Position(), glm::vec3(0, 1.2f, 18));
    // A copy of a prefab inside the scene keeps the given name, no "(Clone)".
    GameObject* panel = scene->Find("Canvas/Panel");
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->FindChild("Buttons/First"));
    // References in a scene start at a root's name; a later root is fine.
    auto* world = scene->FindRoot("World")->GetComponent<Recorder>();
    // World comes before Canvas and still refers to something under it, so references are resolved
    // after the whole scene is built. They are set before Awake runs, so Awake may use them.
    EXPECT_EQ(world->target.Get(), panel);
    EXPECT_TRUE(world->targetSetAtAwake);
    // The prefab's own references stay inside its copy.
    EXPECT_EQ(panel->GetComponent<Recorder>()->target.Get(), panel->FindChild("Buttons/Second"));
    // A good scene loads without a single log line.
    EXPECT_TRUE(log.lines.empty()) << log.All();
}

// The phases run over the whole scene one after the other: Awake for the four recorders, then
// OnEnable for the four, and Start a frame later. A component may therefore count on its
// neighbours being awake by the time its own OnEnable runs.
TEST_F(SceneFileTest, EveryObjectWakesBeforeAnyStarts) {
    ASSERT_TRUE(Scenes().LoadScene("Main"));
    engine.Frame(0.02f);
    EXPECT_THAT(journal, ElementsAre("World.Awake", "Panel.Awake", "Title.Awake", "First.Awake",
                                     "World.OnEnable", "Panel.OnEnable", "Title.OnEnable",
                                     "First.OnEnable"));
    // Cleared so that the second list shows the second frame alone, and with it that nothing wakes
    // twice.
    journal.clear();
    engine.Frame(0.02f);
    EXPECT_THAT(journal, ElementsAre("World.Start", "Panel.Start", "Title.Start", "First.Start"));
}

TEST_F(SceneFileTest, AsyncLoadReachesOneWhenBuilt) {
    auto op = Scenes().LoadSceneAsync("Bare");
    ASSERT_TRUE(op);
    int frames = 0;
    // The limit of ten frames turns a load that does not finish into a failed test and not a hang.
    // Progress must stay below one until the operation is done, because one means the scene is
    // there.
    while (!op->IsDone() && frames < 10) {
        EXPECT_LT(op->Progress(), 1.0f);
        engine.Frame(0.02f);
        ++frames;
    }
    ASSERT_TRUE(op->IsDone());
    EXPECT_FALSE(op->Failed());
    EXPECT_EQ(op->Progress(), 1.0f);
    EXPECT_EQ(Scenes().ActiveScene()->Name(), "Bare");
    EXPECT_TRUE(Scenes().ActiveScene()->FindRoot("Only")->GetComponent<Recorder>());
}

TEST_F(SceneFileTest, SceneWrittenInCodeWins) {
    // The name is that of an existing scene file on purpose. The load count of zero at the end
    // shows that the file was not even read.
    Scenes().RegisterScene("Main", [](Scene&) {
        GameObject::Create("FromCode");
        return true;
    });
    ASSERT_TRUE(Scenes().LoadScene("Main"));
    engine.Frame(0.02f);
    EXPECT_TRUE(Scenes().ActiveScene()->FindRoot("FromCode"));
    EXPECT_FALSE(Scenes().ActiveScene()->FindRoot("World"));
    EXPECT_EQ(Resources::LoadCount(), 0);
}

struct BadSceneRow {
    const char* name;
    const char* problem;  // empty: only the scene manager's own line
};

// WithParamInterface adds the parameter without a second ::testing::Test base; TestWithParam would
// bring one in next to the one SceneFileTest already has.
class BadSceneTest : public SceneFileTest, public ::testing::WithParamInterface<BadSceneRow> {};

TEST_P(BadSceneTest, KeepsTheCurrentScene) {
    // A good scene goes first, so that there is a current scene to lose. The log is then cleared,
    // and what follows comes from the bad name.
    ASSERT_TRUE(Scenes().LoadScene("Bare"));
    engine.Frame(0.02f);
    log.Clear();
    const auto& row = GetParam();
    EXPECT_FALSE(Scenes().HasScene(row.name));
    EXPECT_FALSE(Scenes().LoadScene(row.name));
    engine.Frame(0.02f);
    EXPECT_EQ(Scenes().ActiveScene()->Name(), "Bare");
    if (*row.problem) {
        auto lines = log.Containing(row.problem);
        // HasScene and LoadScene both ask for the same bad file, yet its problem is reported once,
        // with the file named.
        ASSERT_EQ(lines.size(), 1u) << log.All();
        EXPECT_THAT(lines[0], HasSubstr(std::string("Scenes/") + row.name + ".scene.json"));
    }
    EXPECT_THAT(log.All(), HasSubstr(std::string("no scene named '") + row.name + "'"));
}

// The last row tries to climb out of the scenes folder and is answered like a scene that does not
// exist.
INSTANTIATE_TEST_SUITE_P(Files, BadSceneTest,
                         ::testing::Values(BadSceneRow{"Missing", ""},
                                           BadSceneRow{"Broken", "'children' must be an array"},
                                           BadSceneRow{"NoRoots", "needs a \"roots\" array"},
                                           BadSceneRow{"../Prefab/Panel", ""}),
                         [](const auto& rowInfo) {
                             // Test names may hold letters, digits and underscores, so
                             // "../Prefab/Panel" becomes "___Prefab_Panel".
                             std::string n = rowInfo.param.name;
                             for (auto& c : n)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return n;
                         });

TEST_F(SceneFileTest, ParsedFromText) {
    auto file = SceneFile::Parse(R"({"roots": [{"name": "A"}, {"name": "B", "active": false}]})",
                                 "test scene");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->RootCount(), 2u);
    // The parsed file is captured by value, so the builder does not depend on the local variable.
    // Build fills the scene it is handed, and the builder returns true to report success.
    Scenes().RegisterScene("Text", [file](Scene& scene) {
        file->Build(scene);
        return true;
    });
    ASSERT_TRUE(Scenes().LoadScene("Text"));
    engine.Frame(0.02f);
    EXPECT_TRUE(Scenes().ActiveScene()->FindRoot("A")->ActiveSelf());
    // FindRoot finds an inactive root too, so the flag from the file can be read here.
    EXPECT_FALSE(Scenes().ActiveScene()->FindRoot("B")->ActiveSelf());
}

}  // namespace
