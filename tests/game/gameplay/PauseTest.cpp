// The pause button: the tip panel with the pause texts over a mission that goes on behind
// it; "继续" closes it, "回到主菜单" shows the main menu over the mission.

#include <sstream>

#include "GameplayFixture.h"
#include "engine/ui/Text.h"
#include "game/ui/TipPanel.h"
#include "game/ui/UiComponents.h"

namespace game::test {
namespace {

// Each test starts in a running mission with the game's own tip panel template, and reaches the
// panel through the static TipPanel::Instance. That static outlives a single test, so SetUp and
// TearDown both clear it.
class PauseTest : public GameplayTest {
  protected:
    void SetUp() override {
        GameplayTest::SetUp();
        RegisterUiComponents();
        TipPanel::Instance = {};
        // The game's own dialog, in this test's content folder.
        std::ifstream in(std::filesystem::path(JW_TEST_ASSETS) /
                         "Prefab/UIPrefab/TipPanel.prefab.json");
        std::stringstream text;
        text << in.rdbuf();
        // The template has to be in the content folder before Mission() sets up the scene.
        Write("Prefab/UIPrefab/TipPanel.prefab.json", text.str());
        Mission();
        // A failed assert here keeps the test body from running, so Tip() can dereference Instance
        // without a check of its own.
        ASSERT_TRUE(TipPanel::Instance) << "the Start scene's tip panel ran Init";
    }
    void TearDown() override {
        TipPanel::Instance = {};
        GameplayTest::TearDown();
    }
    TipPanel& Tip() { return *TipPanel::Instance; }
};

TEST_F(PauseTest, OpensThePauseDialogWithTheClickSound) {
    audio->ClearHistory();
    pc->OnPauseBtnClick();
    EXPECT_EQ(Plays("UiAudio", "Audios/ButtonClick"), 1);
    ASSERT_TRUE(Tip().IsShowing());
    EXPECT_EQ(Tip().titleText->GetText(), "游戏暂停");
    EXPECT_EQ(Tip().contentText->GetText(), "休息一下。");
    EXPECT_EQ(Tip().GetButtonText(0)->GetText(), "回到主菜单");
    EXPECT_EQ(Tip().GetButtonText(1)->GetText(), "继续");
}

TEST_F(PauseTest, TheMissionGoesOnBehindTheDialogAndContinueLeavesItAsItWas) {
    gm->SetPanelState(PanelState::Mission);
    pc->OnSprayButtonDown(Pointer({1500.0f, 300.0f}));
    pc->SetDir({1.0f, 0.0f, 0.0f});
    pc->OnHintBtnClick();
    // Cleared after the spray and the hint have started, so the count of stops below covers just
    // the time the dialog is open.
    audio->ClearHistory();
    const float before = pc->Seconds();
    const glm::vec3 from = player->GetTransform().Position();
    pc->OnPauseBtnClick();
    // 50 steps at 50 a second make the 1.0 s expected of the clock.
    Steps(50);
    EXPECT_NEAR(pc->Seconds() - before, 1.0f, 1e-3f) << "the clock counts the open dialog";
    EXPECT_TRUE(pc->IsSpraying());
    EXPECT_GT(glm::length(player->GetTransform().Position() - from), 0.1f) << "walking went on";
    EXPECT_TRUE(pc->IsShowingHint()) << "the hint pulse went on";
    EXPECT_EQ(Stops("AudioSource"), 0) << "the spray sound plays on";

    // The click methods count from 1 and GetButtonText from 0, so OnButton2Click is the button at
    // index 1, "继续".
    Tip().OnButton2Click();
    EXPECT_FALSE(Tip().IsShowing());
    EXPECT_EQ(gm->GetPanelState(), PanelState::Mission);
    EXPECT_TRUE(pc->IsSpraying());
    EXPECT_TRUE(pc->IsWalking());
}

TEST_F(PauseTest, BackToTheMainMenuShowsTheMenusOverTheMissionEveryTime) {
    // The second round opens the dialog again over the same mission, so a panel or state left
    // behind by the first return to the menu would show up.
    for (int press = 0; press < 2; ++press) {
        SCOPED_TRACE(press);
        gm->SetPanelState(PanelState::Mission);
        pc->OnPauseBtnClick();
        Tip().OnButton1Click();
        EXPECT_EQ(gm->GetPanelState(), PanelState::MainMenu);
        EXPECT_FALSE(Tip().IsShowing());
        Steps(1);
        EXPECT_TRUE(PlayerController::Instance) << "the mission scene stays loaded";
    }
}

}  // namespace
}  // namespace game::test
