#include <cmath>

#include "UiFixture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/ScrollRect.h"

namespace uitest {
namespace {

// A 1000 x 300 viewport at (100, 100) over a 3000 wide row: the content may move from
// anchored x 0 (left end showing) to -2000 (right end showing).
class ScrollTest : public UiTest {
  public:
    void SetUp() override {
        UiTest::SetUp();
        auto* canvas = MakeCanvas();
        view = MakeRect(canvas, "Scroll View", {0, 0}, {0, 0}, {0, 0}, {100, 100}, {1000, 300});
        view->GetGameObject()->AddComponent<Image>()->color = {1, 1, 1, 0.2f};
        view->GetGameObject()->AddComponent<RectMask>();
        content = MakeRect(view->GetGameObject(), "Content", {0, 0.5f}, {0, 0.5f}, {0, 0.5f},
                           {0, 0}, {3000, 300});
        scroll = view->GetGameObject()->AddComponent<ScrollRect>();
        scroll->content = content;
        scroll->vertical = false;
        Step();
    }

    // A finger dragging from x0 to x1 over `frames` frames at 60 per second, then lifting.
    void Drag(float x0, float x1, int frames, bool lift = true) {
        Down({x0, 250});
        Step();
        for (int i = 1; i <= frames; ++i) {
            MoveTo({x0 + (x1 - x0) * static_cast<float>(i) / static_cast<float>(frames), 250});
            Step();
        }
        if (lift) {
            Up({x1, 250});
            Step();
        }
    }
    float X() const { return content->AnchoredPosition().x; }

    RectTransform* view = nullptr;
    RectTransform* content = nullptr;
    ScrollRect* scroll = nullptr;
};

TEST_F(ScrollTest, DraggingMovesTheContentAndStopsAtBothEnds) {
    scroll->inertia = false;
    Drag(600, 300, 10);
    // The threshold's 10 pixels go to starting the drag, the rest moves the row.
    EXPECT_NEAR(X(), -270.0f, 1e-3f);
    Drag(600, 1000, 10);  // pulling right past the left end
    EXPECT_FLOAT_EQ(X(), 0.0f);
    Drag(1050, 110, 10);
    Drag(1050, 110, 10);
    Drag(1050, 110, 10);
    EXPECT_FLOAT_EQ(X(), -2000.0f);
    EXPECT_FLOAT_EQ(content->WorldRect().Max().x, view->WorldRect().Max().x);
    EXPECT_NEAR(scroll->HorizontalNormalizedPosition(), 1.0f, 1e-5f);
}

TEST_F(ScrollTest, AFlickCoastsSlowerAndSlowerOnTheFrameClock) {
    Drag(900, 600, 10);  // 30 pixels a frame: 1800 per second
    float released = X();
    float speed = std::abs(scroll->Velocity().x);
    EXPECT_GT(speed, 1000.0f);
    float last = released;
    float lastStep = 1e9f;
    int frames = 0;
    while (scroll->Velocity().x != 0.0f && frames < 600) {
        Step();
        ++frames;
        float moved = last - X();
        EXPECT_GE(moved, 0.0f) << frames;
        EXPECT_LE(moved, lastStep + 1e-3f) << frames;  // never speeds up
        lastStep = moved;
        last = X();
    }
    EXPECT_LT(frames, 600) << "never came to rest";
    // Exponential decay at 0.135 per second: about speed / ln(1 / 0.135) further.
    float coast = released - X();
    EXPECT_NEAR(coast, speed / std::log(1.0f / 0.135f), speed * 0.05f);
    float rest = X();
    for (int i = 0; i < 30; ++i) Step();
    EXPECT_EQ(X(), rest);
}

TEST_F(ScrollTest, CoastingIntoAnEndStopsThere) {
    scroll->SetHorizontalNormalizedPosition(0.9f);
    EXPECT_NEAR(X(), -1800.0f, 1e-2f);
    Drag(900, 600, 10);
    for (int i = 0; i < 300; ++i) {
        Step();
        EXPECT_GE(X(), -2000.0f);
    }
    EXPECT_FLOAT_EQ(X(), -2000.0f);
    EXPECT_EQ(scroll->Velocity(), glm::vec2(0.0f));
}

TEST_F(ScrollTest, AnElasticViewGivesAtTheEndsAndSpringsBack) {
    scroll->movementType = ScrollRect::MovementType::Elastic;
    Drag(300, 700, 10, false);
    EXPECT_GT(X(), 0.0f);
    EXPECT_LT(X(), 390.0f);  // follows the finger less than one to one
    Up({700, 250});
    for (int i = 0; i < 60; ++i) Step();
    EXPECT_NEAR(X(), 0.0f, 1.0f);
}

TEST_F(ScrollTest, AButtonInTheRowClicksOnATapAndScrollsOnADrag) {
    auto* item = MakeRect(content->GetGameObject(), "MissionButton", {0, 0.5f}, {0, 0.5f},
                          {0, 0.5f}, {50, 0}, {900, 300});
    item->GetGameObject()->AddComponent<Image>();
    auto* button = item->GetGameObject()->AddComponent<Button>();
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    Tap({500, 250});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(X(), 0.0f);
    Drag(500, 300, 5);
    EXPECT_EQ(clicks, 1);
    EXPECT_LT(X(), -150.0f);
    EXPECT_FALSE(button->IsPressed());
}

TEST_F(ScrollTest, ATouchStopsTheCoasting) {
    Drag(900, 600, 10);
    ASSERT_NE(scroll->Velocity().x, 0.0f);
    Down({500, 250});
    Step();
    EXPECT_EQ(scroll->Velocity().x, 0.0f);
    float held = X();
    for (int i = 0; i < 10; ++i) Step();
    EXPECT_EQ(X(), held);
}

TEST_F(ScrollTest, NormalizedPositionReadsAndSetsTheVisiblePart) {
    scroll->SetHorizontalNormalizedPosition(0.5f);
    EXPECT_NEAR(X(), -1000.0f, 1e-2f);
    EXPECT_NEAR(scroll->HorizontalNormalizedPosition(), 0.5f, 1e-5f);
    // A row shorter than the view rests at its pivot's side.
    content->SetSizeDelta({600, 300});
    Step();
    EXPECT_NEAR(X(), 0.0f, 1e-3f);
    Drag(500, 300, 5);
    EXPECT_NEAR(X(), 0.0f, 1e-3f);
}

}  // namespace
}  // namespace uitest

namespace uitest {
namespace {

TEST_F(UiTest, AVerticalListScrollsAlongYOnly) {
    auto* canvas = MakeCanvas();
    auto* view = MakeRect(canvas, "Scroll View", {0, 0}, {0, 0}, {0, 0}, {100, 100}, {400, 500});
    view->GetGameObject()->AddComponent<Image>();
    // Text-like content hanging from the top of the view, 1500 tall.
    auto* content =
        MakeRect(view->GetGameObject(), "Content", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 1500});
    auto* scroll = view->GetGameObject()->AddComponent<ScrollRect>();
    scroll->content = content;
    scroll->horizontal = false;
    scroll->inertia = false;
    Step();
    EXPECT_NEAR(scroll->VerticalNormalizedPosition(), 1.0f, 1e-5f);  // the top shows
    Down({300, 200});
    Step();
    MoveTo({250, 210});
    Step();
    MoveTo({200, 700});  // up and to the left
    Step();
    Up({200, 700});
    Step();
    EXPECT_EQ(content->AnchoredPosition().x, 0.0f);
    EXPECT_NEAR(content->AnchoredPosition().y, 490.0f, 1e-3f);
    Down({300, 200});
    Step();
    MoveTo({300, 220});
    Step();
    MoveTo({300, 2000});
    Step();
    Up({300, 2000});
    Step();
    EXPECT_NEAR(content->AnchoredPosition().y, 1000.0f, 1e-3f);  // the bottom end
    EXPECT_NEAR(scroll->VerticalNormalizedPosition(), 0.0f, 1e-5f);
}

}  // namespace
}  // namespace uitest
