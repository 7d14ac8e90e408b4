// Controls keep clear of a notch and rounded corners: a canvas that fits the safe area, and
// panels under a full-screen canvas that move in by the insets of the edges they hold to.
#include "UiFixture.h"
#include "engine/ui/SafeArea.h"

namespace uitest {
namespace {

// Left 120, bottom 40, right 60, top 20 pixels on a 1280 x 720 screen (scale 2/3).
const glm::vec4 Notch{120, 40, 60, 20};
// The rect is x, y, width, height from the bottom-left corner: 1280 less 120 and 60 leaves 1100
// wide, 720 less 40 and 20 leaves 660 high.
const Rect SafeRect{120, 40, 1280 - 180, 720 - 60};

// The small tolerance absorbs float rounding, since the 2/3 scale has no exact binary value.
void ExpectRect(const Rect& got, const Rect& want) {
    EXPECT_NEAR(got.x, want.x, 0.01f);
    EXPECT_NEAR(got.y, want.y, 0.01f);
    EXPECT_NEAR(got.width, want.width, 0.01f);
    EXPECT_NEAR(got.height, want.height, 0.01f);
}

TEST_F(UiTest, ACanvasThatFitsTheSafeAreaLaysOutInsideItAtTheScreensScale) {
    engine.GetInput().SetScreenSize({1280, 720});
    engine.GetInput().SetSafeInsets(Notch);
    auto* go = MakeCanvas();
    auto* canvas = go->GetComponent<Canvas>();
    canvas->fitSafeArea = true;
    auto* corner = MakeRect(go, "Spray", {1, 0}, {1, 0}, {1, 0}, {-30, 30}, {150, 150});
    Step();
    EXPECT_FLOAT_EQ(canvas->ScaleFactor(), 720.0f / 1080.0f) << "the whole screen sets the scale";
    ExpectRect(canvas->Rect()->WorldRect(), SafeRect);
    // The offset of 30 and size of 150 are canvas units, so they become 20 and 100 pixels.
    // Measured from the safe right edge at 1220, the box starts at x 1100; from the safe bottom at
    // 40, at y 60.
    ExpectRect(corner->WorldRect(), {1280 - 60 - 20 - 100, 40 + 20, 100, 100});

    engine.GetInput().SetSafeInsets(glm::vec4(0.0f));
    Step();
    ExpectRect(canvas->Rect()->WorldRect(), {0, 0, 1280, 720});
}

TEST_F(UiTest, SafeAreaMovesEachEdgeInByTheInsetsItIsAnchoredTo) {
    engine.GetInput().SetScreenSize({1280, 720});
    auto* canvas = MakeCanvas();
    struct Row {
        const char* what;
        glm::vec2 anchorMin, anchorMax, pivot, anchored, size;
        Rect without, with;  // screen pixels
    };
    // The bar holds to left, right and top, so it loses 180 in width and drops 20 but keeps its
    // height of 80. The dialog holds to no edge and follows the safe area's centre: (120 - 60) / 2
    // = 30 right and (40 - 20) / 2 = 10 up.
    const Row rows[] = {
        {"stretched panel",
         {0, 0},
         {1, 1},
         {0.5f, 0.5f},
         {0, 0},
         {0, 0},
         {0, 0, 1280, 720},
         SafeRect},
        {"bottom-right button",
         {1, 0},
         {1, 0},
         {1, 0},
         {-30, 30},
         {150, 150},
         {1160, 20, 100, 100},
         {1100, 60, 100, 100}},
        {"top bar",
         {0, 1},
         {1, 1},
         {0.5f, 1},
         {0, 0},
         {0, 120},
         {0, 640, 1280, 80},
         {120, 620, 1100, 80}},
        {"centred dialog",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0, 0},
         {600, 300},
         {440, 260, 400, 200},
         {470, 270, 400, 200}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        engine.GetInput().SetSafeInsets(glm::vec4(0.0f));
        auto* rt = MakeRect(canvas, r.what, r.anchorMin, r.anchorMax, r.pivot, r.anchored, r.size);
        rt->GetGameObject()->AddComponent<SafeArea>();
        Step();
        ExpectRect(rt->WorldRect(), r.without);
        engine.GetInput().SetSafeInsets(Notch);
        Step();
        ExpectRect(rt->WorldRect(), r.with);
        // Moved by code meanwhile (a slide): the move stays when the insets go.
        rt->SetAnchoredPosition(rt->AnchoredPosition() + glm::vec2(15, 0));
        // Clearing the insets must take back just the component's own shift. Restoring a position
        // saved earlier would lose the slide of 15 units, which is the 10 pixels expected below.
        engine.GetInput().SetSafeInsets(glm::vec4(0.0f));
        Step();
        ExpectRect(rt->WorldRect(),
                   {r.without.x + 10, r.without.y, r.without.width, r.without.height});
        GameObject::Destroy(rt->GetGameObject());
        Step();
    }
}

TEST_F(UiTest, SafeAreaUnderACanvasThatAlreadyFitsDoesNotMoveTwice) {
    engine.GetInput().SetScreenSize({1280, 720});
    engine.GetInput().SetSafeInsets(Notch);
    auto* go = MakeCanvas();
    go->GetComponent<Canvas>()->fitSafeArea = true;
    auto* panel = MakeRect(go, "Panel", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    panel->GetGameObject()->AddComponent<SafeArea>();
    Step();
    // A second frame would show a shift that builds up. Insets applied twice would give {240, 80,
    // 920, 600} in place of SafeRect.
    Step();
    ExpectRect(panel->WorldRect(), SafeRect);
}

}  // namespace
}  // namespace uitest
