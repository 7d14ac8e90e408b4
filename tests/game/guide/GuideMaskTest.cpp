/*
 * These tests check a single guide mask, rectangular or circular: how its hole closes on a target,
 * where its bubble stands and which touches it lets through. MakeMask instantiates a template on
 * the guide canvas, which sorts above the mission canvas holding the targets, and calls Init; the
 * test then calls Show and advances the virtual clock. Results are read back from the mask's
 * material, from its bubble and from the step numbers its action adds to `reported`. Most checks
 * wait until the 0.2 s closing animation is over, since the hole and the rectangle's bubble are
 * not settled before that.
 */
#include <cmath>

#include "game/guide/CircleGuide.h"
#include "game/guide/RectGuide.h"
#include "tests/game/guide/GuideFixture.h"

namespace game::test {
namespace {

class GuideMaskTest : public GuideTest {
  protected:
    std::vector<int> reported;

    // Returns null after recording a failure if the template or its component is missing, so a
    // caller that goes on to use the mask should assert on it first.
    template <class Mask>
    Mask* MakeMask(const std::string& path, engine::ui::RectTransform* target, bool withAction) {
        auto* go = Instantiate(path);
        auto* mask = go ? go->GetComponent<Mask>() : nullptr;
        EXPECT_TRUE(mask) << path;
        if (!mask) return nullptr;
        // Left empty when no action is wanted, which is the case of a mask that has nobody to
        // report to.
        std::function<void(int)> action;
        if (withAction) action = [this](int index) { reported.push_back(index); };
        // Step 4 is a nonzero number, so a report carrying it cannot be mistaken for a default
        // index of zero.
        mask->Init(4, TargetCanvas(), target, action);
        return mask;
    }
    RectGuide* Rect(engine::ui::RectTransform* target, bool withAction = true) {
        return MakeMask<RectGuide>("Prefab/UIPrefab/RectGuide", target, withAction);
    }
    CircleGuide* Circle(engine::ui::RectTransform* target, bool withAction = true) {
        return MakeMask<CircleGuide>("Prefab/UIPrefab/CircleGuide", target, withAction);
    }
    // A mask without a material yields NaN, which fails the numeric comparisons in these tests
    // instead of dereferencing null.
    static float Float(const GuideBase& mask, const char* name) {
        return mask.GetMaterial() ? mask.GetMaterial()->GetFloat(name) : NAN;
    }
    static bool BubbleShown(const GuideBase& mask) {
        return mask.Bubble() && mask.Bubble()->GetGameObject()->ActiveSelf();
    }
};

TEST_F(GuideMaskTest, RectangleShrinksLinearlyOntoTheTargetWithTheBubbleHeldBack) {
    auto* target = MakeTarget("Spray", {500, -300}, {200, 100});
    auto* mask = Rect(target);
    ASSERT_TRUE(mask);
    mask->Show("按住喷水");
    ASSERT_TRUE(mask->GetMaterial());
    EXPECT_EQ(mask->GetMaterial()->Shader(), "guidemask");
    EXPECT_EQ(mask->GetMaterial()->GetVector("_Center"), glm::vec4(500, -300, 0, 0));
    // Until the first step the hole has the 20-unit margin.
    EXPECT_FLOAT_EQ(Float(*mask, "_SliderX"), 120.0f);
    EXPECT_FLOAT_EQ(Float(*mask, "_SliderY"), 70.0f);
    EXPECT_FALSE(BubbleShown(*mask));
    EXPECT_EQ(mask->BubbleText()->GetText(), "按住喷水");

    RunFor(0.1);  // half way: linear from the screen size
    // The final half width is 100 + 10 = 110, so half way from 1920 it is 1015. The height goes
    // from 1080 to 50 + 10 = 60 and stands at 570.
    EXPECT_NEAR(Float(*mask, "_SliderX"), (1920.0f + 110.0f) / 2, 1.0f);
    EXPECT_NEAR(Float(*mask, "_SliderY"), (1080.0f + 60.0f) / 2, 1.0f);
    EXPECT_FALSE(BubbleShown(*mask));

    // Brings the total to 0.22 s, just past the 0.2 s animation, so the end values can be compared
    // exactly.
    RunFor(0.12);
    EXPECT_FLOAT_EQ(Float(*mask, "_SliderX"), 110.0f);
    EXPECT_FLOAT_EQ(Float(*mask, "_SliderY"), 60.0f);
    EXPECT_TRUE(BubbleShown(*mask));
    // Width and Height are half extents of the target itself, without the 10-unit margin of the
    // hole.
    EXPECT_FLOAT_EQ(mask->Width(), 100.0f);
    EXPECT_FLOAT_EQ(mask->Height(), 50.0f);
}

TEST_F(GuideMaskTest, CircleFlashesToItsRadiusAndLeavesTheBubbleAlone) {
    // Half of 300 x 400 is 150 x 200, whose diagonal is exactly 250. That is the radius of the
    // circle through the target's corners.
    auto* target = MakeTarget("Joystick", {-600, -300}, {300, 400});
    // Run with the bubble on and off, because the circle must keep whichever state it finds,
    // unlike the rectangle, which hides its bubble and shows it at the end.
    for (bool bubbleActive : {true, false}) {
        auto* mask = Circle(target);
        ASSERT_TRUE(mask);
        mask->GetTransform().Find("Guide")->GetGameObject()->SetActive(bubbleActive);
        mask->Show("拖动摇杆走路");
        EXPECT_FLOAT_EQ(mask->Radius(), 250.0f);
        EXPECT_FLOAT_EQ(Float(*mask, "_Slider"), 250.0f);
        EXPECT_EQ(mask->GetMaterial()->GetVector("_Center"), glm::vec4(-600, -300, 0, 0));
        EXPECT_EQ(BubbleShown(*mask), bubbleActive);
        Frame();
        // The flash overshoots the ends in turn; it is never beyond its two ends.
        float mid = Float(*mask, "_Slider");
        EXPECT_GE(mid, 275.0f - 1e-3f);
        EXPECT_LE(mid, 1920.0f + 1e-3f);
        EXPECT_EQ(BubbleShown(*mask), bubbleActive);
        RunFor(0.22);
        // The circle settles at 1.1 times the radius: 250 * 1.1 = 275.
        EXPECT_FLOAT_EQ(Float(*mask, "_Slider"), 275.0f);
        EXPECT_EQ(BubbleShown(*mask), bubbleActive) << "bubble active " << bubbleActive;
        EXPECT_EQ(mask->BubbleText()->GetText(), "拖动摇杆走路");
    }
}

TEST_F(GuideMaskTest, HoleIsInCanvasUnitsAtAnyWindowSize) {
    // The same 16:9 shape as 1920 x 1080 at two thirds of the size, so width and height scale
    // alike.
    engine.GetInput().SetScreenSize({1280.0f, 720.0f});
    Frame();  // the UI fits both canvases to the new screen
    auto* target = MakeTarget("Spray", {600, -300}, {200, 100});
    auto* mask = Rect(target);
    mask->Show();
    RunFor(0.22);
    // The expected numbers are those of the full-size screen: if the hole were measured in pixels,
    // 600 would come out as 400. The tolerance allows for rounding in the scaling.
    EXPECT_NEAR(mask->GetMaterial()->GetVector("_Center").x, 600.0f, 1e-2);
    EXPECT_NEAR(Float(*mask, "_SliderX"), 110.0f, 1e-2);
    EXPECT_NEAR(Float(*mask, "_SliderY"), 60.0f, 1e-2);
    EXPECT_EQ(mask->BubbleText()->GetText(), "");
}

TEST_F(GuideMaskTest, BubbleStandsBesideTheTargetTowardsTheMiddle) {
    struct Row {
        const char* name;
        glm::vec2 centre;
        glm::vec2 pivot;
        glm::vec2 position;
    };
    // A 200 x 100 target.
    const Row rows[] = {
        {"upper right", {500, 300}, {1, 1}, {500 - 100 - 40, 300 + 50}},
        {"lower right", {500, -300}, {1, 0}, {500 - 100 - 40, -300 - 50}},
        {"upper left", {-500, 300}, {0, 1}, {-500 + 100 + 40, 300 + 50}},
        {"lower left", {-500, -300}, {0, 0}, {-500 + 100 + 40, -300 - 50}},
        {"exact centre counts as lower left", {0, 0}, {0, 0}, {100 + 40, -50}},
    };
    for (const Row& row : rows) {
        auto* target = MakeTarget(row.name, row.centre, {200, 100});
        // Both shapes must place the bubble by the same rule, so each row is checked with one mask
        // of each kind.
        for (GuideBase* mask :
             {static_cast<GuideBase*>(Rect(target)), static_cast<GuideBase*>(Circle(target))}) {
            if (auto* r = dynamic_cast<RectGuide*>(mask)) r->Show("x");
            if (auto* c = dynamic_cast<CircleGuide*>(mask)) c->Show("x");
            ASSERT_TRUE(mask->Bubble()) << row.name;
            EXPECT_EQ(mask->Bubble()->Pivot(), row.pivot) << row.name;
            glm::vec3 p = mask->Bubble()->LocalPosition();
            EXPECT_FLOAT_EQ(p.x, row.position.x) << row.name;
            EXPECT_FLOAT_EQ(p.y, row.position.y) << row.name;
            EXPECT_FLOAT_EQ(p.z, 0.0f) << row.name;
            // Hidden before the next mask is made, so that masks do not pile up over one another.
            mask->GetGameObject()->SetActive(false);
        }
    }
}

TEST_F(GuideMaskTest, TouchesInsideTheTargetReachItAndAClickOutsideReportsTheStep) {
    int clicks = 0;
    auto* target = MakeTarget("Spray", {500, -300}, {200, 100}, &clicks);
    auto* mask = Rect(target);
    mask->Show("按住喷水");
    RunFor(0.3);
    // At scale 1 canvas units equal pixels, so this is (960 + 500, 540 - 300) = (1460, 240).
    const glm::vec2 centre = Screen({500, -300});
    // Inside, on the edge included: the control underneath gets the tap.
    for (glm::vec2 inside : {centre, centre + glm::vec2(99.5f, 49.5f), centre - glm::vec2(100, 50)})
        Tap(inside);
    EXPECT_EQ(clicks, 3);
    EXPECT_TRUE(reported.empty());
    // Just outside, on every side: the mask takes it and reports its step.
    for (glm::vec2 outside : {centre + glm::vec2(101, 0), centre - glm::vec2(101, 0),
                              centre + glm::vec2(0, 51), centre - glm::vec2(0, 51)})
        Tap(outside);
    EXPECT_EQ(clicks, 3);
    // Four reports from one mask show that a click does not make the mask hide itself; moving on
    // is left to whoever receives the step.
    EXPECT_EQ(reported, (std::vector<int>{4, 4, 4, 4}));
    // The bubble belongs to the mask: a tap on it reports too.
    glm::vec2 bubble = mask->Bubble()->WorldRect().Center();
    Tap(bubble);
    EXPECT_EQ(reported.size(), 5u);
}

TEST_F(GuideMaskTest, CirclePassesTouchesOnlyInsideTheTargetRectangle) {
    int clicks = 0;
    auto* target = MakeTarget("Knob", {-600, -300}, {200, 200}, &clicks);
    auto* mask = Circle(target);
    mask->Show();
    RunFor(0.3);
    // Inside the drawn hole (radius about 155) but outside the rectangle: the mask's.
    Tap(Screen({-600 + 120, -300}));
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(reported, (std::vector<int>{4}));
    // Near a corner, about 127 from the centre, yet within 100 on both axes, so the button gets
    // the tap.
    Tap(Screen({-600 + 90, -300 + 90}));
    EXPECT_EQ(clicks, 1);
}

TEST_F(GuideMaskTest, MaskWithoutADoneActionIgnoresClicks) {
    int clicks = 0;
    auto* target = MakeTarget("Spray", {500, -300}, {200, 100}, &clicks);
    auto* mask = Rect(target, false);
    mask->Show();
    RunFor(0.3);
    Tap(Screen({0, 0}));
    EXPECT_TRUE(reported.empty());
    EXPECT_EQ(clicks, 0);  // the mask still takes the touch
    EXPECT_TRUE(mask->GetGameObject()->ActiveSelf());
}

TEST_F(GuideMaskTest, ShowingAgainMeasuresAgainAndRestartsTheShrink) {
    auto* target = MakeTarget("Spray", {500, -300}, {200, 100});
    auto* mask = Rect(target);
    mask->Show("一");
    // Stops half way through the first shrink, so the second Show has a running animation to
    // replace.
    RunFor(0.1);
    target->SetAnchoredPosition({-400, 200});
    target->SetSizeDelta({100, 100});
    mask->Show("二");
    EXPECT_FALSE(BubbleShown(*mask));
    RunFor(0.22);
    EXPECT_EQ(mask->GetMaterial()->GetVector("_Center"), glm::vec4(-400, 200, 0, 0));
    // The new target gives 100 / 2 + 10 = 60 on both axes. A leftover of the first shrink would
    // end at 110 for the width.
    EXPECT_FLOAT_EQ(Float(*mask, "_SliderX"), 60.0f);
    EXPECT_FLOAT_EQ(Float(*mask, "_SliderY"), 60.0f);
    EXPECT_TRUE(BubbleShown(*mask));
    EXPECT_EQ(mask->BubbleText()->GetText(), "二");
}

}  // namespace
}  // namespace game::test
