/*
 * Builds the demo canvas on a 1280 by 720 screen and drives it with simulated taps and drags.
 * SetUp sets the screen size before the canvas is built and stepped, because the tests read
 * laid-out world rects to find where to press. The effect of a press is then read back from other
 * objects, such as the Status text or the filled bar.
 */
#include "UiFixture.h"
#include "engine/core/Scene.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiDemo.h"

namespace uitest {
namespace {

class DemoTest : public UiTest {
  public:
    void SetUp() override {
        UiTest::SetUp();
        engine.GetInput().SetScreenSize({1280, 720});
        demo = BuildDemoCanvas(*engine.Scenes().ActiveScene());
        Step();
    }
    RectTransform* Find(const char* path) { return RectOf(demo->FindChild(path)); }
    glm::vec2 Centre(const char* path) { return Find(path)->WorldRect().Center(); }
    GameObject* demo = nullptr;
};

TEST_F(DemoTest, CaptionButtonsStandInARowSizedToTheirText) {
    // The value -1 means no button has been measured yet, so the gap check starts at the second
    // one. The 40-unit gap shrinks with the screen: 40 * 720 / 1080 is about 26.7 pixels.
    float right = -1;
    for (const char* path : {"Buttons/Button1", "Buttons/Button2", "Buttons/Button3"}) {
        auto* button = Find(path);
        auto* caption = button->GetGameObject()->FindChild("Text")->GetComponent<Text>();
        EXPECT_FLOAT_EQ(button->Width(), caption->PreferredWidth() + 100) << path;
        Rect r = button->WorldRect();
        if (right >= 0) {
            EXPECT_NEAR(r.x - right, 40 * 720.0f / 1080.0f, 1e-2f) << path;
        }
        right = r.Max().x;
    }
    EXPECT_EQ(demo->FindChild("Status")->GetComponent<Text>()->GetText(), "点一个按钮");
    Tap(Centre("Buttons/Button2"));
    EXPECT_EQ(demo->FindChild("Status")->GetComponent<Text>()->GetText(), "点击：商店");
}

TEST_F(DemoTest, TheMissionRowScrollsAndItsButtonsClick) {
    auto* content = Find("Scroll View/Viewport/Content");
    EXPECT_FLOAT_EQ(content->Width(), 8 * 900 + 7 * 30 + 100);
    Tap(Centre("Scroll View/Viewport/Content/Mission1"));
    EXPECT_EQ(demo->FindChild("Status")->GetComponent<Text>()->GetText(), "点击：任务 1");
    glm::vec2 start = Centre("Scroll View");
    Down(start);
    Step();
    // Ten moves of 40 pixels drag 400 in all, which is 600 canvas units at a scale of 2/3, enough
    // to pass the -500 checked below.
    for (int i = 1; i <= 10; ++i) {
        MoveTo(start - glm::vec2(40.0f * i, 0));
        Step();
    }
    Up(start - glm::vec2(400, 0));
    for (int i = 0; i < 120; ++i) Step();
    EXPECT_LT(content->AnchoredPosition().x, -500.0f);
    EXPECT_EQ(demo->FindChild("Status")->GetComponent<Text>()->GetText(), "点击：任务 1");
}

TEST_F(DemoTest, TheSliderDrivesTheFilledBar) {
    auto* bar = demo->FindChild("CleanRate/Fill")->GetComponent<Image>();
    EXPECT_FLOAT_EQ(bar->FillAmount(), 0.35f);
    Rect slider = Find("Slider")->WorldRect();
    Tap({slider.x + slider.width * 0.8f, slider.Center().y});
    EXPECT_NEAR(demo->FindChild("Slider")->GetComponent<Slider>()->Value(), 0.8f, 1e-4f);
    EXPECT_NEAR(bar->FillAmount(), 0.8f, 1e-4f);
}

}  // namespace
}  // namespace uitest
