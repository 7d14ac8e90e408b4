// Buttons whose clicks a scene or prefab file binds to named handlers of components in the
// same tree, and the load errors when a binding names something that is not there.

#include <gmock/gmock.h>

#include "UiFixture.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/Prefab.h"
#include "engine/assets/SceneFile.h"
#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiRegistry.h"

namespace uitest {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// A panel with two handlers that note their calls.
class TestPanel : public Component {
  public:
    // Static because the loader creates the panels, leaving a test no chance to hand each one its
    // list. SetUp points it at the fixture's vector, which must happen before a handler runs, as
    // Note dereferences it unchecked.
    static inline std::vector<std::string>* calls = nullptr;
    void OnOkClick() { Note("ok"); }
    void OnCancelClick() { Note("cancel"); }

  private:
    // The object's name is read at call time and put in front, as in "Panel.ok", so a test can
    // tell which of several panels was called.
    void Note(const char* what) { calls->push_back(GetGameObject()->Name() + "." + what); }
};

// A panel that inherits its handlers.
class DerivedPanel : public TestPanel {};

// Fills the parent, which keeps the Ok button's bottom-left anchor at the screen's corner and lets
// a test tap it at (300, 300).
constexpr const char* Stretched =
    R"({"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]})";

// A canvas with the panel and two buttons; `okClick` is the Ok button's "onClick" value.
std::string PanelScene(const std::string& okClick) {
    // `okClick` is pasted in as raw JSON, so it has to be a complete value; a test may pass one of
    // the wrong kind on purpose. The Cancel button keeps a valid binding throughout, which means a
    // load error can only come from Ok.
    return std::string(R"({"roots": [{"name": "Canvas", "rectTransform": {},
      "components": [{"type": "Canvas"}],
      "children": [
        {"name": "Panel", "rectTransform": )") +
           Stretched + R"(,
         "components": [{"type": "TestPanel"}],
         "children": [{"name": "Buttons", "rectTransform": )" +
           Stretched + R"(, "children": [
           {"name": "Ok", "rectTransform": {"anchorMin": [0, 0], "anchorMax": [0, 0],
              "anchoredPosition": [300, 300], "sizeDelta": [200, 100]},
            "components": [{"type": "Image"}, {"type": "Button", "onClick": )" +
           okClick + R"(}]},
           {"name": "Cancel", "rectTransform": {},
            "components": [{"type": "Image"}, {"type": "Button", "onClick": [
              {"target": "Canvas/Panel", "component": "TestPanel", "handler": "OnCancelClick"}]}]}
         ]}]}
      ]}]})";
}

// Gives each test freshly registered component types and handlers, a list of handler calls and a
// list of logged errors. Tests load a scene with Load or build a prefab copy, click, and then
// compare the lists.
class ClickBindingTest : public UiTest {
  public:
    void SetUp() override {
        UiTest::SetUp();
        TestPanel::calls = &calls;
        RegisterUiComponents();
        ComponentRegistry::Register<TestPanel>("TestPanel");
        // The handler belongs to TestPanel because the member pointer's type names that class.
        ComponentRegistry::RegisterHandler("OnOkClick", &TestPanel::OnOkClick);
        ComponentRegistry::RegisterHandler("OnCancelClick", &TestPanel::OnCancelClick);
        _listener = Log::AddListener([this](LogLevel level, std::string_view text) {
            // Only errors are kept, so lower log levels cannot upset the tests that expect an
            // empty list or exactly one entry.
            if (level == LogLevel::Error) errors.emplace_back(text);
        });
    }
    void TearDown() override {
        // The listener captures `this`, so it has to go before the fixture does. Resetting the
        // registry keeps these types and handlers out of the next test.
        Log::RemoveListener(_listener);
        ComponentRegistry::Reset();
        UiTest::TearDown();
    }

    // Registers the scene text as "Scenes/Test.scene.json" and loads it; true when it loaded.
    bool Load(const std::string& text) {
        auto file = SceneFile::Parse(text, "Scenes/Test.scene.json");
        // Text that does not parse stops here, before a scene is registered; binding faults show
        // up later, when Build runs.
        if (!file) return false;
        // The lambda captures its own `file` because it runs after registration, when the scene is
        // loaded. Build's result tells the scene system whether the load succeeded.
        engine.Scenes().RegisterScene("Test", [file](Scene& s) { return file->Build(s); });
        engine.Scenes().LoadScene("Test");
        Step();
        // A failed build leaves the earlier scene active, so the active scene's name is what tells
        // success from failure.
        return engine.Scenes().ActiveScene()->Name() == "Test";
    }
    // The path starts at a root object's name. The object must exist, since the result of Find is
    // used unchecked.
    Button* ButtonAt(const std::string& path) {
        return engine.Scenes().ActiveScene()->Find(path)->GetComponent<Button>();
    }

    std::vector<std::string> calls, errors;

  private:
    int _listener = 0;
};

TEST_F(ClickBindingTest, ClicksCallTheNamedHandlersInFileOrder) {
    ASSERT_TRUE(Load(PanelScene(R"([
        {"target": "Canvas/Panel", "component": "TestPanel", "handler": "OnOkClick"},
        {"target": "Canvas/Panel", "component": "TestPanel", "handler": "OnCancelClick"}])")));
    EXPECT_THAT(errors, ::testing::IsEmpty());
    Tap({300, 300});  // a real click through the event system
    EXPECT_THAT(calls, ElementsAre("Panel.ok", "Panel.cancel"));
    calls.clear();
    // Press calls the button's handlers directly, with no pointer position involved, so Cancel's
    // place in the layout does not matter here.
    ButtonAt("Canvas/Panel/Buttons/Cancel")->Press();
    EXPECT_THAT(calls, ElementsAre("Panel.cancel"));
}

TEST_F(ClickBindingTest, AHandlerWhoseComponentIsGoneDoesNothing) {
    ASSERT_TRUE(Load(PanelScene(
        R"([{"target": "Canvas/Panel", "component": "TestPanel", "handler": "OnOkClick"}])")));
    Button* ok = ButtonAt("Canvas/Panel/Buttons/Ok");
    // Destroys the component alone. The Panel object and the buttons below it live on, so `ok` can
    // still be pressed.
    GameObject::Destroy(
        engine.Scenes().ActiveScene()->Find("Canvas/Panel")->GetComponent<TestPanel>());
    ok->Press();  // destroying: not called even before the end of the frame
    Step();
    // The second press comes after the frame has ended and the component is really gone, so the
    // binding must notice that too.
    ok->Press();
    EXPECT_THAT(calls, ::testing::IsEmpty());
}

TEST_F(ClickBindingTest, InheritedHandlersAreRegisteredForTheDerivedType) {
    ComponentRegistry::Register<DerivedPanel>("DerivedPanel");
    // The type has to be spelled out: a pointer to an inherited member has the base class's type,
    // even when written as &DerivedPanel::OnOkClick, so deduction would register the handler for
    // TestPanel again.
    ComponentRegistry::RegisterHandler<DerivedPanel>("OnOkClick", &TestPanel::OnOkClick);
    std::string text = PanelScene(
        R"([{"target": "Canvas/Extra", "component": "DerivedPanel", "handler": "OnOkClick"}])");
    // Replacing zero characters inserts the Extra object just before Panel, as its sibling under
    // Canvas. The button lies outside Extra's subtree, so the target path is followed from the
    // scene's root and not from the button's parents.
    text.replace(text.find(R"({"name": "Panel")"), 0,
                 R"({"name": "Extra", "components": [{"type": "DerivedPanel"}]}, )");
    ASSERT_TRUE(Load(text)) << ::testing::PrintToString(errors);
    ButtonAt("Canvas/Panel/Buttons/Ok")->Press();
    EXPECT_THAT(calls, ElementsAre("Extra.ok"));
}

// Each binding problem fails the load with one error naming the file, the button's path and
// what is missing; the scene that was there stays.
struct BadBinding {
    const char* name;
    const char* onClick;
    const char* problem;
};

// Inherits the registrations and the error list, and adds one table row per test.
class BadBindingTest : public ClickBindingTest, public ::testing::WithParamInterface<BadBinding> {};

TEST_P(BadBindingTest, IsALoadErrorNamingFileAndObject) {
    const BadBinding& c = GetParam();
    // A good scene has to be active first, otherwise there would be nothing to show that a failed
    // load keeps the old one.
    engine.Scenes().RegisterScene("Before", [](Scene& s) {
        GameObject::Create("Stays", &s);
        return true;
    });
    engine.Scenes().LoadScene("Before");
    Step();
    EXPECT_FALSE(Load(PanelScene(c.onClick)));
    EXPECT_EQ(engine.Scenes().ActiveScene()->Name(), "Before");
    EXPECT_THAT(calls, ::testing::IsEmpty());
    // Asserted, not just expected, because the next checks read errors[0].
    ASSERT_FALSE(errors.empty());
    // The field text has no closing quote, so the message may go on after "onClick" to say which
    // part of the binding is wrong.
    EXPECT_THAT(errors[0], HasSubstr("Scenes/Test.scene.json: object 'Canvas/Panel/Buttons/Ok', "
                                     "field 'Button.onClick"));
    EXPECT_THAT(errors[0], HasSubstr(c.problem));
}

// Each row breaks one thing and keeps the rest valid, so the expected text can come from that
// fault alone. In UnknownHandler the message lists the known handlers alphabetically,
// OnCancelClick first, although SetUp registers OnOkClick first. NotAList passes a JSON string
// where an array belongs.
INSTANTIATE_TEST_SUITE_P(
    Problems, BadBindingTest,
    ::testing::Values(
        BadBinding{
            "UnknownHandler",
            R"([{"target": "Canvas/Panel", "component": "TestPanel", "handler": "OnOkClik"}])",
            "TestPanel has no handler 'OnOkClik' (it has OnCancelClick, OnOkClick)"},
        BadBinding{
            "UnknownComponentType",
            R"([{"target": "Canvas/Panel", "component": "WinPanel", "handler": "OnOkClick"}])",
            "no component type named 'WinPanel'"},
        BadBinding{"TypeWithoutHandlers",
                   R"([{"target": "Canvas/Panel", "component": "Image", "handler": "OnOkClick"}])",
                   "Image has no handler 'OnOkClick' (it registers none)"},
        BadBinding{
            "NoObjectAtThePath",
            R"([{"target": "Canvas/Pannel", "component": "TestPanel", "handler": "OnOkClick"}])",
            "no object at 'Canvas/Pannel'"},
        BadBinding{"ObjectWithoutTheComponent",
                   R"([{"target": "Canvas", "component": "TestPanel", "handler": "OnOkClick"}])",
                   "'Canvas' has no TestPanel"},
        BadBinding{"MissingKey", R"([{"target": "Canvas/Panel", "handler": "OnOkClick"}])",
                   "needs \"target\", \"component\" and \"handler\" texts"},
        BadBinding{"NotAList", R"("OnOkClick")", "expected an array of handler calls"}),
    [](const ::testing::TestParamInfo<BadBinding>& row) { return std::string(row.param.name); });

// The TestPanel sits on the prefab's root and the button on a child, so each copy holds both ends
// of its binding.
const char* DialogPrefab = R"({"name": "Dialog", "rectTransform": {},
  "components": [{"type": "TestPanel"}],
  "children": [{"name": "Close", "rectTransform": {},
    "components": [{"type": "Image"}, {"type": "Button", "onClick": [
      {"target": "", "component": "TestPanel", "handler": "OnCancelClick"}]}]}]})";

TEST_F(ClickBindingTest, EachPrefabCopyCallsItsOwnComponent) {
    auto prefab = Prefab::Parse(DialogPrefab, "Prefab/Dialog.prefab.json");
    ASSERT_TRUE(prefab);
    auto* canvas = MakeCanvas();
    GameObject* a = prefab->Instantiate(canvas);
    GameObject* b = prefab->Instantiate(canvas);
    ASSERT_TRUE(a && b);
    // Both copies start out as "Dialog(Clone)"; renaming one makes the noted calls
    // distinguishable. Its binding must survive the rename.
    b->SetName("Second");
    // The second copy is pressed first, so a binding that always led to the first copy would show
    // up in the list.
    b->FindChild("Close")->GetComponent<Button>()->Press();
    a->FindChild("Close")->GetComponent<Button>()->Press();
    EXPECT_THAT(calls, ElementsAre("Second.cancel", "Dialog(Clone).cancel"));
}

TEST_F(ClickBindingTest, APrefabWithABadBindingMakesNoCopy) {
    std::string text = DialogPrefab;
    // 13 is the length of "OnCancelClick"; the new name is not registered for TestPanel.
    text.replace(text.find("OnCancelClick"), 13, "OnClose");
    auto prefab = Prefab::Parse(text, "Prefab/Dialog.prefab.json");
    // Parsing accepts the unknown handler, because bindings are checked only when a copy is made.
    ASSERT_TRUE(prefab) << "the file itself is well formed";
    auto* canvas = MakeCanvas();
    EXPECT_EQ(prefab->Instantiate(canvas), nullptr);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_THAT(errors[0], HasSubstr("Prefab/Dialog.prefab.json: object 'Dialog/Close'"));
    EXPECT_THAT(errors[0], HasSubstr("no handler 'OnClose'"));
    // Lets the frame end, so that the removal of the rejected copy is complete before the children
    // are counted.
    Step();
    EXPECT_EQ(canvas->ChildCount(), 0u) << "the half-made copy is gone";
}

}  // namespace
}  // namespace uitest
