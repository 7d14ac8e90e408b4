/*
 * Checks sliders, images, text, masks and buttons by building small canvases in code and comparing
 * the results with worked-out numbers. The slider tests read the fill's world rect and the value
 * after calls or pointer input. The drawing tests turn the live canvases into a draw list and
 * inspect its quads, so no window or renderer is needed. Setters and draw lists are checked
 * straight after the call, while pointer events take effect when the next frame is stepped.
 */
#include <gmock/gmock.h>

#include "UiFixture.h"
#include "engine/render/Material.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace uitest {
namespace {

// One row of the parameterised fill test. The name becomes part of the test's name, and the value
// may lie outside min and max to check clamping.
struct SliderCase {
    const char* name;
    Slider::Direction direction;
    float min, max, value;
    Rect fill;  // world rect of the fill in a 400 x 40 slider at (100, 100)
};

// The filled share is (value - min) / (max - min): for 30 in 10 to 90 that is 20 / 80 = 0.25, or
// 100 of the 400 pixels. Right to left, the same share ends at the right edge, so it starts at 500
// - 100 = 400. Bottom to top, the share is taken from the height, half of 40, and the width stays
// full.
const SliderCase SliderCases[] = {
    {"Empty", Slider::Direction::LeftToRight, 0, 1, 0, {100, 100, 0, 40}},
    {"Quarter", Slider::Direction::LeftToRight, 0, 1, 0.25f, {100, 100, 100, 40}},
    {"Full", Slider::Direction::LeftToRight, 0, 1, 1, {100, 100, 400, 40}},
    {"Clamped", Slider::Direction::LeftToRight, 0, 1, 3, {100, 100, 400, 40}},
    {"RangeOfMissionTime", Slider::Direction::LeftToRight, 10, 90, 30, {100, 100, 100, 40}},
    {"RightToLeft", Slider::Direction::RightToLeft, 0, 1, 0.25f, {400, 100, 100, 40}},
    {"BottomToTop", Slider::Direction::BottomToTop, 0, 1, 0.5f, {100, 100, 400, 20}},
};

class SliderTest : public UiTest {
  public:
    // Builds background, fill area and fill as a chain of parent and child. Area and fill are
    // stretched over their parents with no margin, so the fill's world rect can be compared
    // directly with shares of the 400 x 40 background.
    Slider* MakeSlider() {
        auto* canvas = MakeCanvas();
        auto* rt = MakeRect(canvas, "Slider", {0, 0}, {0, 0}, {0, 0}, {100, 100}, {400, 40});
        rt->GetGameObject()->AddComponent<Image>()->color = {0.2f, 0.2f, 0.2f, 1};
        auto* area = MakeRect(rt->GetGameObject(), "Fill Area", {0, 0}, {1, 1}, {0.5f, 0.5f},
                              {0, 0}, {0, 0});
        fill =
            MakeRect(area->GetGameObject(), "Fill", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
        // The fill lies over the background, so it is left out of pointer hits and a press there
        // reaches the slider's own image.
        fill->GetGameObject()->AddComponent<Image>()->raycastTarget = false;
        auto* slider = rt->GetGameObject()->AddComponent<Slider>();
        slider->fillRect = fill;
        return slider;
    }
    // Set by MakeSlider and null until then, so a test has to call that first.
    RectTransform* fill = nullptr;
};

class SliderFill : public SliderTest, public ::testing::WithParamInterface<SliderCase> {};

TEST_P(SliderFill, ValueMovesTheFill) {
    const SliderCase& c = GetParam();
    auto* slider = MakeSlider();
    slider->direction = c.direction;
    // The range has to be set before the value, because SetValue clamps to the current range: 30
    // against the initial 0 to 1 would be cut to 1.
    slider->SetRange(c.min, c.max);
    slider->SetValue(c.value);
    // No frame is stepped in between, so the fill must be right as soon as the setters return.
    EXPECT_EQ(fill->WorldRect(), c.fill);
}

// GoogleTest needs these names to be unique and made of letters, digits or underscores, so a new
// row's name has to keep to that.
INSTANTIATE_TEST_SUITE_P(Values, SliderFill, ::testing::ValuesIn(SliderCases),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(SliderTest, ChangesNotifyOnceAndWholeNumbersRound) {
    auto* slider = MakeSlider();
    std::vector<float> seen;
    slider->onValueChanged.AddListener([&](float v) { seen.push_back(v); });
    slider->SetValue(0.5f);
    slider->SetValue(0.5f);
    slider->SetValueWithoutNotify(0.7f);
    EXPECT_FLOAT_EQ(slider->Value(), 0.7f);
    slider->SetRange(0, 10);
    slider->SetWholeNumbers(true);
    slider->SetValue(3.4f);
    EXPECT_FLOAT_EQ(slider->Value(), 3.0f);
    EXPECT_FLOAT_EQ(slider->NormalizedValue(), 0.3f);
    // The repeated 0.5 and the silent 0.7 leave no entry. Widening the range keeps 0.7, then
    // switching to whole numbers rounds it to 1 and reports that change. Last, 3.4 is reported as
    // 3, after rounding.
    EXPECT_THAT(seen, ::testing::ElementsAre(0.5f, 1.0f, 3.0f));
}

TEST_F(SliderTest, AnInteractableSliderFollowsTheFingerAtOnce) {
    auto* slider = MakeSlider();
    // The slider runs from x 100 to 500, so 400 gives 300 / 400 = 0.75, and the later move to 402
    // gives 302 / 400 = 0.755.
    Down({400, 120});  // three quarters along
    Step();
    EXPECT_NEAR(slider->Value(), 0.75f, 1e-5f);
    MoveTo({402, 120});  // under the drag threshold, still followed
    Step();
    EXPECT_NEAR(slider->Value(), 0.755f, 1e-5f);
    // The finger is now far beyond the right end at 500. The slider keeps following the held
    // pointer, and the value stops at the maximum.
    MoveTo({900, 125});
    Step();
    EXPECT_FLOAT_EQ(slider->Value(), 1.0f);
    Up({900, 125});
    Step();

    slider->SetInteractable(false);  // a progress bar
    slider->SetValue(0.2f);
    // The tap would set 0.75 if it were accepted. Input is ignored while SetValue from code still
    // works.
    Tap({400, 120});
    EXPECT_FLOAT_EQ(slider->Value(), 0.2f);
}

class DrawTest : public UiTest {
  public:
    // Collects quads from the live canvases without stepping a frame. Each call fills a new list,
    // so references into an earlier list stay valid while that list is in scope.
    UiDrawList Draw() {
        UiDrawList list;
        UiSystem::BuildDrawList(list);
        return list;
    }
};

TEST_F(DrawTest, ImageFillAmountAndColourReachTheDrawList) {
    auto* canvas = MakeCanvas();
    auto* bar = MakeRect(canvas, "CleanRate", {0, 0}, {0, 0}, {0, 0}, {100, 900}, {600, 40});
    auto* image = bar->GetGameObject()->AddComponent<Image>();
    image->color = {0.1f, 0.8f, 0.2f, 1};
    image->SetFillAmount(0.3f);
    auto list = Draw();
    ASSERT_EQ(list.Quads().size(), 1u);
    const UiQuad& q = list.Quads()[0];
    EXPECT_EQ(q.rect, (UiRect{100, 900, 600, 40}));
    EXPECT_FLOAT_EQ(q.fillAmount, 0.3f);
    EXPECT_EQ(q.color, image->color);
    // With no sprite set, the quad carries a colour and no texture.
    EXPECT_EQ(q.texture, nullptr);
    image->SetFillAmount(1.7f);
    EXPECT_FLOAT_EQ(Draw().Quads()[0].fillAmount, 1.0f);
    image->SetFillAmount(-1.0f);
    EXPECT_FLOAT_EQ(Draw().Quads()[0].fillAmount, 0.0f);
}

// The canvas with the higher sort order is created first, so creation order alone would fail the
// test. Red serves as a tag to recognise each quad.
TEST_F(DrawTest, QuadsFollowCanvasOrderThenTheHierarchy) {
    auto* over = MakeCanvas("Over", 1);
    auto* under = MakeCanvas("Under", 0);
    auto image = [](RectTransform* rt, float tag) {
        rt->GetGameObject()->AddComponent<Image>()->color = {tag, 0, 0, 1};
        return rt;
    };
    image(MakeBox(over, "Top", {10, 10}, {10, 10}), 0.9f);
    auto* panel = image(MakeBox(under, "Panel", {100, 100}, {50, 50}), 0.1f);
    image(MakeCentred(panel->GetGameObject(), "Child", {10, 10}), 0.2f);
    image(MakeBox(under, "Sibling", {300, 300}, {50, 50}), 0.3f);
    auto* hidden = image(MakeBox(under, "Hidden", {300, 300}, {50, 50}), 0.4f);
    hidden->GetGameObject()->SetActive(false);
    image(MakeBox(under, "Clear", {300, 300}, {50, 50}), 0.5f)
        ->GetGameObject()
        ->GetComponent<Image>()
        ->color.a = 0;
    std::vector<float> order;
    auto list = Draw();
    for (auto& q : list.Quads()) order.push_back(q.color.r);
    // Parents come before their children and a whole subtree before the next sibling. The inactive
    // 0.4 and the fully transparent 0.5 produce no quads.
    EXPECT_THAT(order, ::testing::ElementsAre(0.1f, 0.2f, 0.3f, 0.9f));
}

TEST_F(DrawTest, RectMasksClipWhatLiesBelowThem) {
    auto* canvas = MakeCanvas();
    auto* outer = MakeRect(canvas, "Viewport", {0, 0}, {0, 0}, {0, 0}, {100, 100}, {400, 300});
    outer->GetGameObject()->AddComponent<RectMask>();
    auto* inner =
        MakeRect(outer->GetGameObject(), "Inner", {0, 0}, {0, 0}, {0, 0}, {200, 100}, {400, 400});
    inner->GetGameObject()->AddComponent<RectMask>();
    MakeCentred(inner->GetGameObject(), "Item", {1000, 1000})
        ->GetGameObject()
        ->AddComponent<Image>();
    MakeBox(canvas, "Outside", {10, 10}, {10, 10})->GetGameObject()->AddComponent<Image>();
    auto list = Draw();
    ASSERT_EQ(list.Quads().size(), 2u);
    ASSERT_TRUE(list.Quads()[0].clip);
    // The outer mask covers x 100 to 500 and y 100 to 400; the inner one starts at (300, 200) and
    // runs to (700, 600). Their overlap is 300 to 500 by 200 to 400, so nested masks intersect and
    // the inner does not replace the outer.
    EXPECT_EQ(*list.Quads()[0].clip, (UiRect{300, 200, 200, 200}));
    EXPECT_FALSE(list.Quads()[1].clip);
}

TEST_F(DrawTest, SpritesNineSliceAtTheirWorldScaleAndMaterialsGetTheCanvasFrame) {
    engine.GetInput().SetScreenSize({1280, 720});
    auto* canvas = MakeCanvas();
    Step();
    auto texture = std::make_shared<Texture>(64, 32, Texture::Rgba8{255, 255, 255, 255});
    auto sprite = Sprite::FromTexture(texture);
    sprite->border = {8, 8, 8, 8};
    auto* rt = MakeCentred(canvas, "Panel", {600, 300});
    auto* image = rt->GetGameObject()->AddComponent<Image>();
    image->sprite = sprite;
    image->material = std::make_shared<Material>("guidemask");
    auto list = Draw();
    ASSERT_EQ(list.Quads().size(), 1u);
    const UiQuad& q = list.Quads()[0];
    EXPECT_EQ(q.texture, texture);
    EXPECT_EQ(q.border, sprite->border);
    // Borders are given in the sprite's pixels, and the quad carries the scale apart from them: 8
    // pixels of border cover 8 x 2/3, about 5.3, on screen.
    EXPECT_FLOAT_EQ(q.borderScale, 720.0f / 1080.0f);
    EXPECT_EQ(q.material, image->material);
    // The origin handed to the material is the canvas centre in screen pixels, half of 1280 x 720.
    EXPECT_EQ(q.canvasOrigin, glm::vec2(640, 360));
    EXPECT_FLOAT_EQ(q.canvasScale, 720.0f / 1080.0f);
    EXPECT_NEAR(q.rect.w, 400.0f, 1e-3f);
}

TEST_F(DrawTest, NativeSizeAndPreferredSizeComeFromTheSprite) {
    auto* canvas = MakeCanvas();
    auto sprite = Sprite::FromTexture(std::make_shared<Texture>(64, 32));
    auto* rt = MakeRect(canvas, "Icon", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    auto* image = rt->GetGameObject()->AddComponent<Image>();
    image->sprite = sprite;
    EXPECT_FLOAT_EQ(image->PreferredSize(Axis::Horizontal), 64.0f);
    image->SetNativeSize();
    EXPECT_EQ(rt->Size(), glm::vec2(64, 32));
    // The rect began stretched over the canvas, where a size delta adds to the parent's size. The
    // anchors must collapse to a point for the delta of 64 x 32 to be the real size.
    EXPECT_EQ(rt->AnchorMax(), rt->AnchorMin());
    image->preserveAspect = true;
    rt->SetSizeDelta({200, 200});
    // A 2:1 sprite in a 200 x 200 rect fills the width and gets half of it as height.
    UiRect r = image->DrawRect();
    EXPECT_FLOAT_EQ(r.w, 200.0f);
    EXPECT_FLOAT_EQ(r.h, 100.0f);
    sprite->border = {10, 0, 6, 0};
    // Once the sprite has borders, the preferred width is the two side borders, 10 + 6, and no
    // longer the texture's 64.
    EXPECT_FLOAT_EQ(image->PreferredSize(Axis::Horizontal), 16.0f);
}

TEST_F(DrawTest, TextIsRasterisedAtTheCanvasScaleAndTintedWithItsColour) {
    engine.GetInput().SetScreenSize({1280, 720});
    auto* canvas = MakeCanvas();
    Step();
    auto* rt = MakeCentred(canvas, "Title", {900, 200});
    auto* text = rt->GetGameObject()->AddComponent<Text>();
    // Half of the text is bold, yet one quad is expected below: the whole block shares a single
    // texture.
    text->SetText("免费<b>金币</b>");
    text->SetFontSize(60);
    text->SetAlignment(TextAnchor::MiddleCenter);
    text->color = {1, 0.9f, 0.2f, 1};
    auto list = Draw();
    ASSERT_EQ(list.Quads().size(), 1u) << "fonts-noto-cjk missing?";
    const UiQuad& q = list.Quads()[0];
    ASSERT_TRUE(q.texture);
    // 60 units are 40 pixels at this height: the block is a little taller than that.
    EXPECT_GT(q.texture->Height(), 40);
    EXPECT_LT(q.texture->Height(), 80);
    EXPECT_EQ(q.color, text->color);
    // Centred in the rect.
    EXPECT_NEAR(q.rect.x + q.rect.w / 2, 640.0f, 1.0f);
    EXPECT_NEAR(q.rect.y + q.rect.h / 2, 360.0f, 1.0f);
    // A colour change tints the same texture again.
    auto first = q.texture;
    text->color = {1, 1, 1, 0.5f};
    // The saved pointer keeps the first texture alive, so equality means real reuse and not a new
    // texture at the same address.
    EXPECT_EQ(Draw().Quads()[0].texture, first);
}

TEST_F(DrawTest, PressOnlyClicksAnActiveInteractableButton) {
    auto* canvas = MakeCanvas();
    auto* button =
        MakeCentred(canvas, "Button", {100, 100})->GetGameObject()->AddComponent<Button>();
    int clicks = 0;
    int id = button->onClick.AddListener([&] { ++clicks; });
    // This listener removes the counting one during the first press, so removal in the middle of a
    // notification has to work. The second press runs it again with an id that is already gone,
    // which must do no harm.
    button->onClick.AddListener([&] { button->onClick.RemoveListener(id); });
    button->Press();
    button->Press();
    EXPECT_EQ(clicks, 1);
    // A fresh counter, so that clicks staying at 1 shows the two blocked presses were ignored and
    // not merely unheard.
    button->onClick.AddListener([&] { ++clicks; });
    button->SetInteractable(false);
    button->Press();
    button->SetInteractable(true);
    button->GetGameObject()->SetActive(false);
    button->Press();
    EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace uitest

namespace uitest {
namespace {

TEST_F(DrawTest, SpriteSwapShowsThePressedSpriteWhileHeld) {
    auto* canvas = MakeCanvas();
    auto normal = Sprite::FromTexture(std::make_shared<Texture>(8, 8));
    // Both sprites look alike on purpose or not, the checks compare pointers, so which one is
    // shown is still certain.
    auto pressed = Sprite::FromTexture(std::make_shared<Texture>(8, 8));
    auto* rt = MakeBox(canvas, "SprayButton", {300, 300}, {200, 200});
    auto* image = rt->GetGameObject()->AddComponent<Image>();
    image->sprite = normal;
    auto* button = rt->GetGameObject()->AddComponent<Button>();
    button->transition = Selectable::Transition::SpriteSwap;
    button->pressedSprite = pressed;
    Step();
    Down({300, 300});
    Step();
    EXPECT_EQ(image->sprite, pressed);
    EXPECT_EQ(image->DrawColor(), glm::vec4(1.0f));  // no tint with a sprite swap
    Up({300, 300});
    Step();
    EXPECT_EQ(image->sprite, normal);
}

TEST_F(DrawTest, AGraphicOnAPlainObjectGetsARectTransformInPlace) {
    auto* canvas = MakeCanvas();
    auto* go = GameObject::Create("Icon");
    go->SetParent(canvas, false);
    go->GetTransform().SetLocalPosition({100, 50, 0});
    auto* image = go->AddComponent<Image>();
    ASSERT_NE(RectOf(go), nullptr);
    EXPECT_EQ(image->Rect(), RectOf(go));
    // The local position counts from the parent's centre: (960 + 100, 540 + 50) is the icon's
    // centre. With the default size of 100 x 100 its corner lies 50 lower on each axis, at (1010,
    // 540).
    EXPECT_EQ(RectOf(go)->WorldRect(), (Rect{1010, 540, 100, 100}));
}

}  // namespace
}  // namespace uitest
