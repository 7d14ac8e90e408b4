// The free-trial offer and the loading screen.
#include <gmock/gmock.h>

#include "MenuFixture.h"
#include "engine/ui/Slider.h"
#include "game/shell/LoadingPanel.h"
#include "game/ui/FreeUsePanel.h"

namespace game::test {
namespace {

using ::testing::ElementsAre;

// Exercises two screens that cover the menus: the offer to try a gun for a video, and the loading
// panel. SetUp starts the game with consent stored and clears the host's calls, so each test sees
// only the requests it causes. Offers get the callback from Grant, which notes the rewarded index
// in granted; the tests play the host by sending the success message themselves. The loading tests
// call LoadingPanel directly and step frames by hand to watch the bar.
class PopUpTest : public MenuTest {
  protected:
    // The base SetUp must run first, as it opens the preferences, installs the host and registers
    // the loaders that Start relies on.
    void SetUp() override {
        MenuTest::SetUp();
        Start([] { engine::Prefs::Instance().SetInt("KEY_AGREEPRIVACY", 1); });
        host->ClearCalls();
    }
    std::vector<int> granted;
    // The callback writes to a member of the test, so it stays valid after the offer that carried
    // it is destroyed.
    std::function<void(int)> Grant() {
        return [this](int index) { granted.push_back(index); };
    }
};

TEST_F(PopUpTest, TheOfferPopsInOverTheCanvasWithTheGunsPicture) {
    auto offer = FreeUsePanel::Show(3, Grant());
    ASSERT_TRUE(offer);
    auto* go = offer->GetGameObject();
    EXPECT_EQ(go->Parent()->Name(), "Canvas");
    auto* rect = engine::ui::RectOf(go);
    // Anchors at 0 and 1 with no extra size stretch the offer over its whole parent, the canvas.
    EXPECT_EQ(rect->AnchorMin(), glm::vec2(0.0f));
    EXPECT_EQ(rect->AnchorMax(), glm::vec2(1.0f));
    EXPECT_EQ(rect->SizeDelta(), glm::vec2(0.0f));
    EXPECT_THAT(host->Methods(), ElementsAre("ChaPing"));
    auto* box = go->FindChild("Panel");
    // Before any frame the box has no size at all. It must be growing after 5 frames and full size
    // after 18, about 0.36 s.
    EXPECT_FLOAT_EQ(box->GetTransform().LocalScale().x, 0.0f);
    RunFor(0.1);
    EXPECT_GT(box->GetTransform().LocalScale().x, 0.0f);
    RunFor(0.25);
    EXPECT_FLOAT_EQ(box->GetTransform().LocalScale().x, 1.0f);
    EXPECT_EQ(go->FindChild("Panel/Content")->GetComponent<engine::ui::Image>()->sprite,
              gm->LoadSprite("Sprites/WaterGun/WaterGun_3", true));
}

TEST_F(PopUpTest, WatchingClosesAtOnceAndTheRewardArrivesWithItsOwnIndex) {
    auto offer = FreeUsePanel::Show(6, Grant());
    // Lets the box reach full size, so the tap lands on the button where the player would see it.
    RunFor(0.4);
    int clicks = ClickSounds();
    Tap("FreeUsePanel(Clone)/Panel/Button");
    EXPECT_EQ(ClickSounds(), clicks + 1);
    EXPECT_FALSE(offer) << "destroyed before the video's result";
    ASSERT_EQ(HostCalls("GameVideo1"), 1);
    EXPECT_EQ(host->Calls().back().args, std::vector<std::string>{"1"});
    EXPECT_TRUE(granted.empty());
    // The offer is already gone when the result comes, so the index 6 has to travel with the
    // request and not be read from the panel.
    host->Send("AndroidObj", "AdSuccessCallBack", "1");
    Frames(2);
    EXPECT_THAT(granted, ElementsAre(6));
}

TEST_F(PopUpTest, TheMaskDeclinesWithoutASoundOrAVideo) {
    auto offer = FreeUsePanel::Show(2, Grant());
    RunFor(0.4);
    int clicks = ClickSounds();
    // On the 1920 by 1080 screen this is near the left edge at half height.
    TapAt({100.0f, 540.0f});  // beside the box
    EXPECT_FALSE(offer);
    EXPECT_EQ(ClickSounds(), clicks);
    EXPECT_EQ(HostCalls("GameVideo1"), 0);
    // A success that arrives after declining must find nobody waiting for it.
    host->Send("AndroidObj", "AdSuccessCallBack", "1");
    Frames(2);
    EXPECT_TRUE(granted.empty());
}

// The keys are sent without waiting for the pop-in, and each offer must be gone within the two
// frames a key press takes.
TEST_F(PopUpTest, EscapeDeclinesTheOfferAndEnterWatches) {
    auto first = FreeUsePanel::Show(1, Grant());
    Key("escape");
    EXPECT_FALSE(first);
    EXPECT_EQ(HostCalls("GameVideo1"), 0);
    auto second = FreeUsePanel::Show(4, Grant());
    Key("return");
    EXPECT_FALSE(second);
    EXPECT_EQ(HostCalls("GameVideo1"), 1);
}

TEST_F(PopUpTest, TheLoadingScreenStaysUpUntilTheProgressReadsExactlyOne) {
    auto* loading = LoadingPanel::Instance.Get();
    ASSERT_NE(loading, nullptr);
    auto* slider = Find("Canvas/LoadingPanel");  // hidden: not found until a load starts
    EXPECT_EQ(slider, nullptr);
    loading->LoadSceneAsync("Main");
    EXPECT_TRUE(Shown("Canvas/LoadingPanel"));
    EXPECT_FLOAT_EQ(loading->BarValue(), 0.0f);
    std::vector<float> seen;
    // The limit of 10 frames ends the test if a load stalls. When the bar reads 1 the panel stops
    // following and hides in that same frame, so visibility is checked only for the earlier
    // values.
    for (int frame = 0; frame < 10 && loading->Following(); ++frame) {
        Frames(1);
        seen.push_back(loading->BarValue());
        if (loading->Following()) {
            EXPECT_TRUE(Shown("Canvas/LoadingPanel")) << seen.back();
        }
    }
    // The interface draws frames at 0, 0.3 and 0.9 before the load reads 1.
    EXPECT_THAT(seen, ElementsAre(0.0f, 0.3f, 0.9f, 1.0f));
    EXPECT_FALSE(Shown("Canvas/LoadingPanel"));
    EXPECT_EQ(engine.Scenes().ActiveScene()->Name(), "Main");
}

TEST_F(PopUpTest, ANewerLoadReplacesTheProgressStep) {
    auto* loading = LoadingPanel::Instance.Get();
    loading->LoadSceneAsync("Main");
    Frames(2);
    EXPECT_FLOAT_EQ(loading->BarValue(), 0.3f);
    loading->LoadSceneAsync("Main");
    // The first load stood at 0.3 and would read 0.9 next. The bar drops to 0 at once and reads 0
    // again after a frame, the first step of the new load, so the old one no longer moves it.
    EXPECT_FLOAT_EQ(loading->BarValue(), 0.0f) << "the bar follows the newest load";
    Frames(1);
    EXPECT_FLOAT_EQ(loading->BarValue(), 0.0f);
    EXPECT_TRUE(Shown("Canvas/LoadingPanel"));
    RunFor(0.2);
    EXPECT_FALSE(Shown("Canvas/LoadingPanel"));
    EXPECT_EQ(Events("scene_loaded").back()["scene"], "Main");
}

TEST_F(PopUpTest, ALoadThatCannotStartLeavesNoScreenCovered) {
    auto* loading = LoadingPanel::Instance.Get();
    // No scene is registered under this name. The panel must be down again when the call returns,
    // without a frame to clean up.
    loading->LoadSceneAsync("NoSuchScene");
    EXPECT_FALSE(Shown("Canvas/LoadingPanel"));
    EXPECT_FALSE(loading->Following());
}

}  // namespace
}  // namespace game::test
