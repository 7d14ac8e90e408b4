/*
 * These tests drive a whole guide panel: it builds one mask for each step it recognises, shows
 * them one after another and runs the caller's action when the last is clicked away. MakeScene
 * writes a small mission prefab as JSON into the scratch folder, instantiates it, attaches click
 * counters to its three controls and runs one frame so that the panel builds its masks. The tests
 * then call ShowGuide and tap, either on a control or, through TapOutside, on the dimmed area.
 * Progress is read from which masks are active, from the masks themselves and from the `clicks`
 * and `done` counters.
 */
#include "engine/assets/FieldReader.h"
#include "game/guide/CircleGuide.h"
#include "game/guide/GuidePanel.h"
#include "game/guide/RectGuide.h"
#include "tests/game/guide/GuideFixture.h"

namespace game::test {
namespace {

// A mission canvas with three controls and a guide panel over it, as the mission scene
// holds them: the real mask templates, the steps written as the scene writes them.
class GuidePanelTest : public GuideTest {
  protected:
    // Offsets from the canvas centre, far enough apart that the controls do not overlap. The walk
    // test also compares them with the centres the masks measure.
    static constexpr glm::vec2 SprayAt{600, -300}, StickAt{-600, -300}, HintAt{800, 400};

    engine::GameObject* scene = nullptr;
    GuidePanel* panel = nullptr;
    // Indexed in the order Spray, Stick, Hint, matching the list of paths in MakeScene.
    int clicks[3] = {};
    int done = 0;

    // Returns one scene object as JSON, without a trailing comma, so the caller supplies the
    // separators. `side` is both width and height.
    static std::string Control(const char* name, glm::vec2 at, int side) {
        return R"({"name": ")" + std::string(name) + R"(",
                   "rectTransform": {"anchoredPosition": [)" +
               std::to_string(at.x) + ", " + std::to_string(at.y) + R"(],
                                     "sizeDelta": [)" +
               std::to_string(side) + ", " + std::to_string(side) + R"(]},
                   "components": [{"type": "Image"}, {"type": "Button"}]})";
    }

    // Builds the scene with these steps and the given rectangle template, and starts it.
    // `first`: more objects, ahead of the canvases.
    void MakeScene(const std::string& steps,
                   const std::string& rectTemplate = "Prefab/UIPrefab/RectGuide",
                   const std::string& first = "") {
        // The `first` text is spliced in directly ahead of the Controls object, so when it is not
        // empty it must end with its own comma. Reference paths such as Controls/Spray start below
        // the root and leave out the name Mission. The Guides canvas sorts at 10, which puts the
        // masks above the controls.
        Write("Prefab/Test/Mission.prefab.json", R"({
          "name": "Mission",
          "children": [)" + first + R"(
            {"name": "Controls", "rectTransform": {},
             "components": [{"type": "Canvas"}],
             "children": [)" + Control("Spray", SprayAt, 200) +
                                                     ", " + Control("Stick", StickAt, 300) + ", " +
                                                     Control("Hint", HintAt, 120) + R"(]},
            {"name": "Guides", "rectTransform": {},
             "components": [{"type": "Canvas", "sortOrder": 10}],
             "children": [
               {"name": "GuidePanel",
                "rectTransform": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
                "components": [{"type": "GuidePanel",
                                "_rectGuidePrefab": ")" +
                                                     rectTemplate + R"(",
                                "_circleGuidePrefab": "Prefab/UIPrefab/CircleGuide",
                                "_canvas": "Controls",
                                "_datas": )" + steps +
                                                     R"(}]}]}
          ]
        })");
        // The load path leaves off the .prefab.json ending that the written file has.
        auto prefab = engine::Resources::Load<engine::Prefab>("Prefab/Test/Mission");
        ASSERT_TRUE(prefab);
        scene = prefab->Instantiate();
        const char* names[] = {"Controls/Spray", "Controls/Stick", "Controls/Hint"};
        // The index is captured by value, so each button keeps adding to its own counter after the
        // loop has ended.
        for (int i = 0; i < 3; ++i)
            scene->FindChild(names[i])->GetComponent<engine::ui::Button>()->onClick.AddListener(
                [this, i] { ++clicks[i]; });
        panel = scene->FindChild("Guides/GuidePanel")->GetComponent<GuidePanel>();
        ASSERT_TRUE(panel);
        Frame();  // starts: the masks are built
    }
    // The shapes alternate, so the walk has to change from one kind of mask to the other and back.
    void ThreeSteps() {
        MakeScene(R"([
          {"Type": "Rect", "RectTransform": "Controls/Spray", "desc": "按住这里喷水"},
          {"Type": "Circle", "RectTransform": "Controls/Stick", "desc": "拖动摇杆走路"},
          {"Type": "Rect", "RectTransform": "Controls/Hint", "desc": "找不到脏的地方就点我"}])");
    }

    // One flag for each mask that was built, in the panel's order. A step without a mask has no
    // entry, so positions can differ from those in the step list.
    std::vector<bool> Active() const {
        std::vector<bool> out;
        for (auto& mask : panel->Guides()) out.push_back(mask->GetGameObject()->ActiveSelf());
        return out;
    }
    // The index counts built masks, not written steps, and is not range checked.
    GuideBase& Mask(std::size_t i) const { return *panel->Guides()[i]; }
    std::function<void()> CountDone() {
        return [this] { ++done; };
    }
    // A tap on the dimmed screen away from every control.
    void TapOutside() {
        // Spray covers x from 500 to 700, Stick from -750 to -450 and Hint from 740 to 860, so x =
        // 0 misses all three.
        Tap(Screen({0, 100}));
        // Longer than the 0.2 s closing animation, so the mask shown next has settled when the
        // test looks at it.
        RunFor(0.3);
    }
};

TEST_F(GuidePanelTest, MasksAreBuiltInactiveOnePerStepWhenTheSceneStarts) {
    ThreeSteps();
    ASSERT_EQ(panel->Guides().size(), 3u);
    EXPECT_EQ(Active(), (std::vector<bool>{false, false, false}));
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(Mask(i).Index(), static_cast<int>(i));
        // The masks are direct children of the panel, not loose objects on the canvas.
        EXPECT_EQ(Mask(i).GetGameObject()->Parent(), panel->GetGameObject());
    }
    // The class of each mask follows the Type written in its step, which selects one of the two
    // templates.
    EXPECT_TRUE(dynamic_cast<RectGuide*>(&Mask(0)));
    EXPECT_TRUE(dynamic_cast<CircleGuide*>(&Mask(1)));
    EXPECT_TRUE(dynamic_cast<RectGuide*>(&Mask(2)));
}

TEST_F(GuidePanelTest, WalksRectCircleRectAndRunsTheDoneActionOnceAtTheEnd) {
    ThreeSteps();
    panel->ShowGuide(CountDone());
    RunFor(0.3);
    EXPECT_EQ(Active(), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(Mask(0).BubbleText()->GetText(), "按住这里喷水");
    // The mask material carries the shape as a number: 0 for the rectangle and, at the second
    // step, 1 for the circle.
    EXPECT_EQ(Mask(0).GetMaterial()->GetFloat("_Mode"), 0.0f);
    EXPECT_EQ(glm::vec2(Mask(0).Center()), SprayAt);

    // The highlighted control works through the hole; the guide stays where it is.
    Tap(Screen(SprayAt));
    EXPECT_EQ(clicks[0], 1);
    EXPECT_EQ(Active(), (std::vector<bool>{true, false, false}));

    TapOutside();
    EXPECT_EQ(Active(), (std::vector<bool>{false, true, false}));
    EXPECT_EQ(Mask(1).BubbleText()->GetText(), "拖动摇杆走路");
    EXPECT_EQ(Mask(1).GetMaterial()->GetFloat("_Mode"), 1.0f);
    EXPECT_EQ(glm::vec2(Mask(1).Center()), StickAt);
    // The spray button is dimmed now: a tap there moves the guide on instead.
    Tap(Screen(SprayAt));
    RunFor(0.3);
    // Unchanged from before, so the mask took the tap although the button was the highlighted one
    // a step earlier.
    EXPECT_EQ(clicks[0], 1);
    EXPECT_EQ(Active(), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(Mask(2).BubbleText()->GetText(), "找不到脏的地方就点我");
    EXPECT_EQ(done, 0);

    TapOutside();
    EXPECT_EQ(done, 1);
    EXPECT_EQ(Active(), (std::vector<bool>{false, false, false}));
    // Nothing is left to take touches.
    Tap(Screen(SprayAt));
    // The second click to reach the button. An inactive mask no longer blocks touches, and the tap
    // does not run the action again.
    EXPECT_EQ(clicks[0], 2);
    EXPECT_EQ(done, 1);

    // The masks stay; the guide can run again from the start.
    panel->ShowGuide(CountDone());
    // Checked without running a frame: ShowGuide activates the first mask before it returns.
    EXPECT_EQ(Active(), (std::vector<bool>{true, false, false}));
}

TEST_F(GuidePanelTest, EmptyListRunsTheDoneActionAtOnce) {
    MakeScene("[]");
    EXPECT_TRUE(panel->Guides().empty());
    // No frame runs before the check, so the action has to be called inside ShowGuide itself. With
    // no mask there would be no click to trigger it later.
    panel->ShowGuide(CountDone());
    EXPECT_EQ(done, 1);
}

TEST_F(GuidePanelTest, WithoutADoneActionTheLastClickJustHidesTheMasks) {
    ThreeSteps();
    // A null action is allowed. The three taps must still walk through the steps and leave no mask
    // active.
    panel->ShowGuide(nullptr);
    for (int i = 0; i < 3; ++i) {
        RunFor(0.3);
        TapOutside();
    }
    EXPECT_EQ(Active(), (std::vector<bool>{false, false, false}));
}

TEST_F(GuidePanelTest, StepOfAnUnknownShapeGetsNoMask) {
    MakeScene(R"([
      {"Type": "Rect", "RectTransform": "Controls/Spray", "desc": "一"},
      {"Type": "Arrow", "RectTransform": "Controls/Stick", "desc": "二"}])");
    // Two steps are written but one mask is built; the Arrow step is dropped instead of leaving an
    // empty entry in the list.
    ASSERT_EQ(panel->Guides().size(), 1u);
    EXPECT_FALSE(logLines.empty());  // the scene's typo is named
    panel->ShowGuide(CountDone());
    RunFor(0.3);
    TapOutside();
    // One tap is enough to finish, since the end is reached after the last mask built and not
    // after the last step written.
    EXPECT_EQ(done, 1);
}

TEST_F(GuidePanelTest, MaskNamedNeitherRectNorCircleIsActivatedButNotShown) {
    // Reads a whole file from the scratch folder; a file that cannot be opened gives an empty
    // string.
    auto text = [this](const char* path) {
        std::ifstream in(root / path);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    std::string plain = text("Prefab/UIPrefab/RectGuide.prefab.json");
    // The searched text is 19 characters long, quotes included. If it is not found, replace throws
    // std::out_of_range, so a change to the template's layout stops the test here. Only the name
    // changes; the component stays a RectGuide.
    plain.replace(plain.find("\"name\": \"RectGuide\""), 19, "\"name\": \"PlainMask\"");
    Write("Prefab/Test/PlainMask.prefab.json", plain);
    MakeScene(R"([{"Type": "Rect", "RectTransform": "Controls/Spray", "desc": "看不见"}])",
              "Prefab/Test/PlainMask");
    ASSERT_EQ(panel->Guides().size(), 1u);
    panel->ShowGuide(CountDone());
    RunFor(0.3);
    // The panel switches the object on, but the checks below find neither material nor bubble
    // text, because Show was not called. The name therefore matters even though step and component
    // both say rectangle.
    EXPECT_EQ(Active(), (std::vector<bool>{true}));
    EXPECT_FALSE(Mask(0).GetMaterial());  // never measured
    EXPECT_EQ(Mask(0).BubbleText(), nullptr);
}

// Asks for the guide in its Start, as the mission controller does.
struct AsksForTheGuide : engine::Component {
    static inline int shown = 0;
    // Filled from the scene's "panel" path by ReadFields and resolved in Start, where a handle
    // that yields null is skipped.
    engine::Handle<GuidePanel> panel;

    void ReadFields(engine::FieldReader& reader) override { reader.ReadRef("panel", panel); }

  protected:
    void Start() override {
        if (auto* p = panel.Get()) p->ShowGuide([] { ++shown; });
    }
};

TEST_F(GuidePanelTest, GuideAskedForAtSceneStartFindsItsMasksBuilt) {
    // Has to come before MakeScene, because the scene names this component type and the registry
    // must know it when the prefab is built. SetUp resets the registry, so the type does not carry
    // over into other tests.
    engine::ComponentRegistry::Register<AsksForTheGuide>("AsksForTheGuide");
    // The asker comes first in the scene and starts in the same batch as the panel.
    MakeScene(R"([{"Type": "Rect", "RectTransform": "Controls/Spray", "desc": "按住这里喷水"}])",
              "Prefab/UIPrefab/RectGuide",
              R"({"name": "Player", "components": [
                   {"type": "AsksForTheGuide", "panel": "Guides/GuidePanel"}]},)");
    RunFor(0.3);
    ASSERT_EQ(panel->Guides().size(), 1u);
    // An active mask with its text proves that the request made during Start was neither lost nor
    // answered with an empty list.
    EXPECT_EQ(Active(), (std::vector<bool>{true}));
    EXPECT_EQ(Mask(0).BubbleText()->GetText(), "按住这里喷水");
}

}  // namespace
}  // namespace game::test
