/*
 * Loads the real "Main" scene from the test assets and checks the guide it holds. SetUp replaces
 * the fixture's own canvases with the scene's and finds the GuidePanel and the mission canvas in
 * it. The tests then read two lists of the panel side by side: the step data, with its target
 * control and words, and the masks that show them. One test plays the guide through with taps,
 * while the others inspect the scene as it stands after loading.
 */
#include <set>

#include "engine/assets/SceneFile.h"
#include "engine/core/Scene.h"
#include "game/guide/DialogPanel.h"
#include "game/guide/GuidePanel.h"
#include "game/guide/RectGuide.h"
#include "tests/game/guide/GuideFixture.h"

namespace game::test {
namespace {

// The mission scene as the game loads it (the gameplay's own components are not
// registered here and are skipped), its guide walked by tapping each bubble.
class MainSceneGuideTest : public GuideTest {
  protected:
    GuidePanel* panel = nullptr;
    engine::GameObject* canvas = nullptr;

    void SetUp() override {
        GuideTest::SetUp();
        // The fixture's own canvases go first, so that the guide and mission canvas under test are
        // those of the scene file.
        engine::GameObject::Destroy(missionCanvas);
        engine::GameObject::Destroy(guideCanvas);
        // The asset root and the scene files must be in place before LoadScene can find "Main" by
        // name.
        engine::Resources::SetRoot(JW_TEST_ASSETS);
        engine::UseSceneFiles(engine.Scenes());
        ASSERT_TRUE(engine.Scenes().LoadScene("Main"));
        Frame();  // the load completes at the end of this frame
        Frame();  // and the scene starts in this one
        engine::Scene* scene = engine.Scenes().ActiveScene();
        ASSERT_TRUE(scene);
        auto* guide = scene->Find("GuideCanvas/GuidePanel");
        ASSERT_TRUE(guide);
        panel = guide->GetComponent<GuidePanel>();
        ASSERT_TRUE(panel);
        canvas = scene->Find("MissionCanvas");
        ASSERT_TRUE(canvas);
    }
};

TEST_F(MainSceneGuideTest, EveryStepPointsAtAControlAndExplainsIt) {
    // Data and mask are paired by index here and in the bubble test, so the two lists must be
    // equally long.
    ASSERT_EQ(panel->Datas().size(), panel->Guides().size());
    std::set<std::string> targets;
    for (const GuideData& step : panel->Datas()) {
        ASSERT_TRUE(step.RectTransform) << step.desc;
        targets.insert(step.RectTransform->GetGameObject()->Name());
        EXPECT_FALSE(step.desc.empty());
    }
    for (const char* control : {"WalkStick", "LookSpot", "SprayButton", "Nozzles", "RotateButton",
                                "HintButton", "PauseButton"})
        EXPECT_TRUE(targets.count(control)) << control;
    // Nothing has called ShowGuide yet, so a mask that is active here was saved switched on in the
    // scene.
    for (auto& mask : panel->Guides()) EXPECT_FALSE(mask->GetGameObject()->ActiveSelf());
}

TEST_F(MainSceneGuideTest, EachBubbleStaysOnScreenAndATapOnItMovesOn) {
    canvas->SetActive(true);  // as the mission's set-up does
    int done = 0;
    panel->ShowGuide([&done] { ++done; });
    // The bubble and hole rectangles are compared with this size directly, so all are in the same
    // screen units.
    const auto screen = engine.GetInput().ScreenSize();
    for (std::size_t i = 0; i < panel->Guides().size(); ++i) {
        RunFor(0.3);
        GuideBase& mask = *panel->Guides()[i];
        ASSERT_TRUE(mask.GetGameObject()->ActiveSelf()) << i;
        ASSERT_TRUE(mask.Bubble()) << i;
        EXPECT_EQ(mask.BubbleText()->GetText(), panel->Datas()[i].desc);
        auto box = mask.Bubble()->WorldRect();
        EXPECT_GE(box.x, 0.0f) << panel->Datas()[i].desc;
        EXPECT_GE(box.y, 0.0f) << panel->Datas()[i].desc;
        EXPECT_LE(box.x + box.width, screen.x) << panel->Datas()[i].desc;
        EXPECT_LE(box.y + box.height, screen.y) << panel->Datas()[i].desc;
        // The words fit the bubble.
        auto* text = mask.BubbleText();
        EXPECT_LE(text->PreferredHeight(), engine::ui::RectOf(text)->Height())
            << panel->Datas()[i].desc;
        // The bubble never covers the control it explains.
        auto hole = panel->Datas()[i].RectTransform->WorldRect();
        // Two rectangles are apart when one ends before the other begins on either axis. Touching
        // counts as apart: a box from 100 to 200 beside a hole starting at 200 passes.
        bool apart = box.x >= hole.x + hole.width || hole.x >= box.x + box.width ||
                     box.y >= hole.y + hole.height || hole.y >= box.y + box.height;
        EXPECT_TRUE(apart) << panel->Datas()[i].desc;
        // The tap on the last bubble ends the guide, so the callback must have run once after the
        // loop, not once per step.
        Tap(box.Center());
    }
    EXPECT_EQ(done, 1);
}

TEST_F(MainSceneGuideTest, DialogPanelIsThereHidden) {
    auto* go = engine.Scenes().ActiveScene()->Find("GuideCanvas/DialogPanel");
    ASSERT_TRUE(go);
    EXPECT_FALSE(go->ActiveSelf());
    EXPECT_TRUE(go->GetComponent<DialogPanel>());
    EXPECT_TRUE(go->FindChild("Content"));
}

}  // namespace
}  // namespace game::test
