/*
 * Builds UI trees from JSON prefab text and checks that the fields, references and resulting
 * layout match the text. The path is the same in the tests that load a prefab: Prefab::Parse turns
 * the text into a prefab, Instantiate creates its objects under a canvas, and where rects matter
 * Step() runs before they are read. UiPrefabTest registers the UI component types beforehand,
 * because the JSON refers to them by name. It also collects log messages above or below Info
 * level, so a test can demand a clean load or look for particular complaints.
 */
#include <gmock/gmock.h>

#include "UiFixture.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/Prefab.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRegistry.h"

namespace uitest {
namespace {

// A dialog that mixes the forms a field can take: colours as hex strings or number arrays, enums
// by name, and a scale given as one number. References such as targetGraphic are paths that start
// below the root, so they read "Panel/..." and not "Dialog/Panel/...". Fields left out keep their
// defaults; Panel, for example, gives no anchors or pivot and ends up placed from the centre of
// its parent.
const char* DialogPrefab = R"({
  "name": "Dialog",
  "rectTransform": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
  "children": [
    {"name": "Mask",
     "rectTransform": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
     "components": [{"type": "Image", "color": "#00000080"},
                    {"type": "Button", "transition": "None"}]},
    {"name": "Panel",
     "rectTransform": {"sizeDelta": [800, 500], "anchoredPosition": [0, 40], "scale": 1},
     "components": [
       {"type": "Image", "color": [0.9, 0.9, 1, 1], "raycastTarget": true},
       {"type": "VerticalLayoutGroup", "spacing": 12, "childAlignment": "UpperCenter",
        "padding": {"left": 20, "right": 20, "top": 30, "bottom": 30}}],
     "children": [
       {"name": "TitleText", "rectTransform": {"sizeDelta": [600, 60]},
        "components": [{"type": "Text", "text": "游戏暂停", "fontSize": 48, "bold": true,
                        "alignment": "MiddleCenter", "color": "#FFFFFFFF", "wrap": false}]},
       {"name": "Buttons", "rectTransform": {"sizeDelta": [700, 70]},
        "components": [{"type": "HorizontalLayoutGroup", "spacing": 40,
                        "childAlignment": "MiddleCenter"}],
        "children": [
          {"name": "Button1", "rectTransform": {"sizeDelta": [200, 70]},
           "components": [{"type": "Image"},
                          {"type": "Button", "targetGraphic": "Panel/Buttons/Button1",
                           "pressedColor": [0.5, 0.5, 0.5, 1], "fadeDuration": 0}]},
          {"name": "Button2", "rectTransform": {"sizeDelta": [200, 70]},
           "components": [{"type": "Image"}, {"type": "Button", "interactable": false}]}
        ]}
     ]},
    {"name": "Scroll View",
     "rectTransform": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                       "anchoredPosition": [0, 0], "sizeDelta": [600, 100]},
     "components": [{"type": "ScrollRect", "content": "Scroll View/Viewport/Content",
                     "viewport": "Scroll View/Viewport", "vertical": false,
                     "movementType": "Elastic", "decelerationRate": 0.2}],
     "children": [
       {"name": "Viewport",
        "rectTransform": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
        "components": [{"type": "Image"}, {"type": "RectMask"}],
        "children": [
          {"name": "Content",
           "rectTransform": {"anchorMin": [0, 0], "anchorMax": [0, 1], "pivot": [0, 0.5],
                             "sizeDelta": [0, 0]},
           "components": [{"type": "HorizontalLayoutGroup", "spacing": 30,
                           "padding": {"left": 50, "right": 50}},
                          {"type": "ContentSizeFitter", "horizontalFit": "PreferredSize"},
                          {"type": "PointerListener"}],
           "children": [
             {"name": "A", "rectTransform": {"sizeDelta": [900, 100]},
              "components": [{"type": "LayoutElement", "ignoreLayout": false}]},
             {"name": "B", "rectTransform": {"sizeDelta": [900, 100]}}
           ]}
        ]}
     ]},
    {"name": "Progress",
     "rectTransform": {"sizeDelta": [400, 20], "anchoredPosition": [0, -400]},
     "components": [{"type": "Slider", "fillRect": "Progress/Fill", "value": 0.5,
                     "interactable": false, "direction": "LeftToRight"}],
     "children": [
       {"name": "Fill",
        "rectTransform": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
        "components": [{"type": "Image", "fillAmount": 0.25}]}
     ]}
  ]
})";

// Fixture for tests that load prefabs. problems starts empty for each test, since the framework
// constructs a new fixture object every time.
class UiPrefabTest : public UiTest {
  public:
    void SetUp() override {
        UiTest::SetUp();
        RegisterUiComponents();
        // The listener is added after registration, so messages logged while the types are
        // registered do not end up in problems. The lambda captures this, so it must be removed
        // before the fixture is destroyed; TearDown does that with the stored id.
        _listener = Log::AddListener([this](LogLevel level, std::string_view text) {
            if (level != LogLevel::Info) problems.emplace_back(text);
        });
    }
    void TearDown() override {
        Log::RemoveListener(_listener);
        UiTest::TearDown();
    }
    std::vector<std::string> problems;

  private:
    int _listener = 0;
};

TEST_F(UiPrefabTest, APrefabBuildsTheWholeUiWithItsFieldsAndReferences) {
    auto* canvas = MakeCanvas();
    auto prefab = Prefab::Parse(DialogPrefab, "Test/Dialog.prefab.json");
    ASSERT_TRUE(prefab);
    GameObject* dialog = prefab->Instantiate(canvas);
    ASSERT_TRUE(dialog);
    Step();
    // Checked after Step() so that it covers parsing, instantiation and the first layout together.
    // An unknown type or an unresolved path that is logged as a warning or error would show up
    // here.
    EXPECT_THAT(problems, ::testing::IsEmpty());

    EXPECT_EQ(RectOf(dialog)->WorldRect(), (Rect{0, 0, 1920, 1080}));
    auto* mask = dialog->FindChild("Mask");
    // The last hex pair is the alpha: 80 is 128, so the expected value is 128 / 255 and not
    // exactly one half.
    EXPECT_EQ(mask->GetComponent<Image>()->color, glm::vec4(0, 0, 0, 128.0f / 255.0f));
    EXPECT_EQ(mask->GetComponent<Button>()->transition, Selectable::Transition::None);

    auto* panel = RectOf(dialog->FindChild("Panel"));
    // Centred on the 1920 x 1080 canvas and raised by 40, the panel's middle is at (960, 580);
    // taking off half of 800 x 500 gives the corner (560, 330).
    EXPECT_EQ(panel->WorldRect(), (Rect{560, 330, 800, 500}));
    auto* group = panel->GetGameObject()->GetComponent<VerticalLayoutGroup>();
    EXPECT_EQ(group->padding.top, 30.0f);
    EXPECT_EQ(group->childAlignment, TextAnchor::UpperCenter);

    auto* title = dialog->FindChild("Panel/TitleText");
    auto* text = title->GetComponent<Text>();
    EXPECT_EQ(text->GetText(), "游戏暂停");
    EXPECT_EQ(text->FontSize(), 48);
    EXPECT_TRUE(text->Bold());
    EXPECT_FALSE(text->Wrap());
    EXPECT_EQ(text->Alignment(), TextAnchor::MiddleCenter);
    // The vertical group put the title 30 below the panel's top, centred.
    EXPECT_EQ(RectOf(title)->WorldRect(), (Rect{660, 740, 600, 60}));

    auto* button1 = dialog->FindChild("Panel/Buttons/Button1")->GetComponent<Button>();
    // The path in the file has to resolve to the Image component on that object, not just to the
    // object itself.
    EXPECT_EQ(button1->targetGraphic.Get(), button1->GetGameObject()->GetComponent<Image>());
    EXPECT_EQ(button1->pressedColor, glm::vec4(0.5f, 0.5f, 0.5f, 1));
    EXPECT_FALSE(
        dialog->FindChild("Panel/Buttons/Button2")->GetComponent<Button>()->Interactable());
    // Two 200-wide buttons 40 apart, centred in the 700-wide row.
    EXPECT_EQ(RectOf(button1->GetGameObject())->WorldRect().x, 560 + 50 + 130.0f);

    auto* scroll = dialog->FindChild("Scroll View")->GetComponent<ScrollRect>();
    EXPECT_EQ(scroll->content.Get(), RectOf(dialog->FindChild("Scroll View/Viewport/Content")));
    EXPECT_EQ(scroll->viewport.Get(), RectOf(dialog->FindChild("Scroll View/Viewport")));
    EXPECT_FALSE(scroll->vertical);
    EXPECT_EQ(scroll->movementType, ScrollRect::MovementType::Elastic);
    EXPECT_FLOAT_EQ(scroll->decelerationRate, 0.2f);
    // The file gives Content a width of 0. This sum of two children, one gap and both paddings,
    // 1930, shows that the group and fitter read from the file work together.
    EXPECT_FLOAT_EQ(scroll->content->Width(), 2 * 900 + 30 + 100);
    EXPECT_TRUE(dialog->FindChild("Scroll View/Viewport")->GetComponent<RectMask>());

    auto* slider = dialog->FindChild("Progress")->GetComponent<Slider>();
    EXPECT_EQ(slider->fillRect.Get(), RectOf(dialog->FindChild("Progress/Fill")));
    EXPECT_FLOAT_EQ(slider->Value(), 0.5f);
    EXPECT_FALSE(slider->Interactable());
    // The file stretches Fill over the full 400 units, so a width of 200 comes from the slider
    // applying its value of 0.5. The image's own fillAmount is a separate setting and stays at
    // 0.25.
    EXPECT_FLOAT_EQ(slider->fillRect->Width(), 200.0f);
    EXPECT_FLOAT_EQ(dialog->FindChild("Progress/Fill")->GetComponent<Image>()->FillAmount(), 0.25f);
}

TEST_F(UiPrefabTest, ChildrenOfAnOffCentrePivotAreLaidOutFromTheFile) {
    // A bar pinned by its bottom edge with a fill stretched inside it: the fill must sit in
    // the bar, whatever order the tree's fields are read in. Tabled over pivots.
    const glm::vec2 pivots[] = {
        {0.5f, 0.0f}, {0.5f, 1.0f}, {0.0f, 0.0f}, {1.0f, 0.5f}, {0.5f, 0.5f}};
    for (glm::vec2 pivot : pivots) {
        SCOPED_TRACE(testing::Message() << "pivot " << pivot.x << "," << pivot.y);
        // The pivot is spliced into the JSON as two numbers, so one text serves for all the
        // pivots. Fill gives no pivot or position and relies on the defaults.
        std::string text =
            R"({"name": "Bar", "rectTransform": {"anchorMin": [0.5, 0], "anchorMax": [0.5, 0],
            "pivot": [)" +
            std::to_string(pivot.x) + "," + std::to_string(pivot.y) + R"(],
            "anchoredPosition": [0, 22], "sizeDelta": [560, 56]},
            "children": [{"name": "Fill", "rectTransform": {"anchorMin": [0, 0], "anchorMax": [1, 1],
                                                         "sizeDelta": [-16, -16]}}]})";
        auto prefab = Prefab::Parse(text, "Test/Bar.prefab.json");
        ASSERT_TRUE(prefab);
        // Each pass gets a canvas of its own, so the bar of one pivot is not a sibling of the
        // next.
        GameObject* bar = prefab->Instantiate(MakeCanvas());
        Step();
        Rect outer = RectOf(bar)->WorldRect();
        Rect inner = RectOf(bar->FindChild("Fill"))->WorldRect();
        // A size delta of -16 leaves 8 units on each side. With pivot (0, 0) the bar is at (960,
        // 22) and the fill at (968, 30), 544 x 40. The pivot moves both rects together, so
        // comparing them with each other works for the whole table.
        EXPECT_FLOAT_EQ(inner.x, outer.x + 8);
        EXPECT_FLOAT_EQ(inner.y, outer.y + 8);
        EXPECT_FLOAT_EQ(inner.width, outer.width - 16);
        EXPECT_FLOAT_EQ(inner.height, outer.height - 16);
    }
}

TEST_F(UiPrefabTest, ABadEnumNameIsReportedAndTheFieldKeepsItsDefault) {
    // Two kinds of bad value are covered: a name the enum does not have, and a number where a name
    // is expected. Neither stops the prefab from loading; the components are still created and the
    // affected fields keep their defaults.
    auto prefab = Prefab::Parse(R"({"name": "Label", "rectTransform": {},
        "components": [{"type": "Text", "text": "x", "alignment": "Middle"},
                       {"type": "ContentSizeFitter", "horizontalFit": 7}]})",
                                "Test/Label.prefab.json");
    ASSERT_TRUE(prefab);
    GameObject* go = prefab->Instantiate(MakeCanvas());
    ASSERT_TRUE(go);
    EXPECT_EQ(go->GetComponent<Text>()->Alignment(), TextAnchor::UpperLeft);
    EXPECT_EQ(go->GetComponent<ContentSizeFitter>()->horizontalFit,
              ContentSizeFitter::FitMode::Unconstrained);
    // Exactly two messages are expected, in the order of the components in the text. This has to
    // be an ASSERT because the lines below index into problems.
    ASSERT_EQ(problems.size(), 2u);
    // A message has to name the file, the field and the rejected value, so that whoever edits the
    // prefab can find the mistake.
    EXPECT_THAT(problems[0], ::testing::HasSubstr("Test/Label.prefab.json"));
    EXPECT_THAT(problems[0], ::testing::HasSubstr("alignment"));
    EXPECT_THAT(problems[0], ::testing::HasSubstr("'Middle'"));
    EXPECT_THAT(problems[1], ::testing::HasSubstr("horizontalFit"));
}

// Relies on SetUp having registered the types. Prefab text picks a component by these strings, so
// renaming one would break the files that use it.
TEST_F(UiPrefabTest, EveryUiTypeIsRegisteredByName) {
    for (const char* name :
         {"RectTransform", "Canvas", "Image", "Text", "Button", "Slider", "HorizontalLayoutGroup",
          "VerticalLayoutGroup", "LayoutElement", "ContentSizeFitter", "ScrollRect", "RectMask",
          "PointerListener", "SafeArea", "NarrowLayout"})
        EXPECT_TRUE(ComponentRegistry::Has(name)) << name;
}

}  // namespace
}  // namespace uitest
