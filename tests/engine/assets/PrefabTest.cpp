/*
 * Checks a prefab from loading to waking: a file or text is parsed, Instantiate builds the object
 * tree, references are resolved within it, and only then do components wake. Tests read the result
 * from the tree, from the journal of lifecycle calls and from the log. Failures come in two kinds.
 * A malformed file gives no prefab at all and one error line, while an unknown component, a broken
 * reference or a missing nested prefab is logged and the rest is still built. Expected values
 * mirror the prefab files, so the two must change together.
 */
#include <gmock/gmock.h>

#include "AssetsTestSupport.h"
#include "engine/assets/Prefab.h"
#include "engine/core/Scene.h"

using namespace engine;
using namespace assets_test;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// Allows for rounding where positions have passed through rotation and scale.
constexpr float Eps = 1e-4f;

// Compares axis by axis, so a failure shows which one is off.
void ExpectVec(glm::vec3 got, glm::vec3 want) {
    EXPECT_NEAR(got.x, want.x, Eps);
    EXPECT_NEAR(got.y, want.y, Eps);
    EXPECT_NEAR(got.z, want.z, Eps);
}

class PrefabTest : public AssetsTest {};

TEST_F(PrefabTest, InstantiateBuildsTheTree) {
    auto prefab = Resources::Load<Prefab>("Prefab/Panel");
    ASSERT_TRUE(prefab) << log.All();
    EXPECT_EQ(prefab->Name(), "Panel");  // from the file name

    GameObject* go = Instantiate(prefab);
    ASSERT_TRUE(go);
    // The copy's name gets a suffix; the prefab's own name does not.
    EXPECT_EQ(go->Name(), "Panel(Clone)");
    // With no parent given, the copy becomes a root of the active scene.
    EXPECT_EQ(go->Parent(), nullptr);
    EXPECT_EQ(go->GetScene(), engine.Scenes().ActiveScene());
    EXPECT_EQ(go->Tag(), "UI");
    ASSERT_EQ(go->ChildCount(), 3u);
    EXPECT_EQ(go->Child(0)->Name(), "Title");
    EXPECT_EQ(go->Child(1)->Name(), "Buttons");
    EXPECT_EQ(go->Child(2)->Name(), "Hidden");
    EXPECT_EQ(go->FindChild("Title")->Tag(), "Label");
    EXPECT_EQ(go->FindChild("Buttons")->Tag(), "Untagged");

    // ActiveSelf is the object's own flag, so each is checked where it was set and not through its
    // parents.
    EXPECT_TRUE(go->FindChild("Buttons/First")->ActiveSelf());
    EXPECT_FALSE(go->FindChild("Buttons/Second")->ActiveSelf());
    EXPECT_FALSE(go->FindChild("Hidden")->ActiveSelf());

    // These values feed the title's world position below: its height is 2 + 5 * 2 = 12, and a turn
    // of 90 degrees about y leaves a straight-up offset as it is.
    Transform& t = go->GetTransform();
    ExpectVec(t.LocalPosition(), {1, 2, 3});
    ExpectVec(t.LocalEulerAngles(), {0, 90, 0});
    ExpectVec(t.LocalScale(), {2, 2, 2});
    ExpectVec(go->FindChild("Hidden")->GetTransform().LocalScale(), {1, 0.5f, 1});
    // The title sits 5 up in the panel's space: scaled by 2 and turned, still straight up.
    ExpectVec(go->FindChild("Title")->GetTransform().Position(), {1, 12, 3});
    EXPECT_TRUE(log.lines.empty()) << log.All();
}

TEST_F(PrefabTest, CopiesAreIndependent) {
    auto prefab = Resources::Load<Prefab>("Prefab/Panel");
    GameObject* a = prefab->Instantiate();
    GameObject* b = prefab->Instantiate();
    ASSERT_NE(a, b);
    // If the copies shared objects, the second would lose its "Title" too.
    a->FindChild("Title")->SetName("Renamed");
    EXPECT_TRUE(b->FindChild("Title"));
    EXPECT_EQ(engine.Scenes().ActiveScene()->Roots().size(), 2u);
}

TEST_F(PrefabTest, UnderAParentThePlacementIsLocal) {
    GameObject* parent = GameObject::Create("Parent");
    parent->GetTransform().SetLocalPosition({10, 0, 0});
    GameObject* go = Instantiate(Resources::Load<Prefab>("Prefab/Panel"), parent);
    ASSERT_TRUE(go);
    EXPECT_EQ(go->Parent(), parent);
    // Paths go by the copy's name, so the suffix belongs in the path.
    EXPECT_EQ(parent->FindChild("Panel(Clone)/Buttons/First")->Name(), "First");
    ExpectVec(go->GetTransform().LocalPosition(), {1, 2, 3});
    // The parent is only moved, not turned or scaled, so its 10 simply adds to the local 1.
    ExpectVec(go->GetTransform().Position(), {11, 2, 3});
}

TEST_F(PrefabTest, WholeTreeWakesBeforeAnyEnableAndStartsNextFrame) {
    GameObject* go = Instantiate(Resources::Load<Prefab>("Prefab/Panel"));
    ASSERT_TRUE(go);
    // "Second" is inactive, so it does not wake.
    EXPECT_THAT(journal, ElementsAre("Panel(Clone).Awake", "Title.Awake", "First.Awake",
                                     "Panel(Clone).OnEnable", "Title.OnEnable", "First.OnEnable"));
    // Cleared so that the next check sees only what the frame itself causes.
    journal.clear();
    engine.Frame(0.02f);
    EXPECT_THAT(journal, ElementsAre("Panel(Clone).Start", "Title.Start", "First.Start"));
    journal.clear();
    // Waking was only put off: the first activation runs Awake and OnEnable at once, and Start is
    // not among the calls yet.
    go->FindChild("Buttons/Second")->SetActive(true);
    EXPECT_THAT(journal, ElementsAre("Second.Awake", "Second.OnEnable"));
}

TEST_F(PrefabTest, ReferencesAreSetBeforeAwake) {
    GameObject* go = Instantiate(Resources::Load<Prefab>("Prefab/Panel"));
    auto* root = go->GetComponent<Recorder>();
    auto* first = go->FindChild("Buttons/First")->GetComponent<Recorder>();
    GameObject* second = go->FindChild("Buttons/Second");
    // The target is inactive, so references must also find objects that have not woken.
    EXPECT_EQ(root->target.Get(), second);
    EXPECT_EQ(first->target.Get(), second);
    // The target read above proves only that it is set by now. The flag keeps what Awake saw, so
    // it catches references filled in too late.
    EXPECT_TRUE(root->targetSetAtAwake);
    EXPECT_TRUE(first->targetSetAtAwake);
    EXPECT_FALSE(go->FindChild("Title")->GetComponent<Recorder>()->target);
}

TEST_F(PrefabTest, ChildReferencesResolveAcrossTheTree) {
    GameObject* go = Instantiate(Resources::Load<Prefab>("Prefab/Links"));
    ASSERT_TRUE(go);
    GameObject* late = go->FindChild("Late");
    GameObject* leaf = go->FindChild("Late/Leaf");

    auto* rootLinks = go->GetComponent<Linker>();
    EXPECT_EQ(rootLinks->object.Get(), go);  // "" is the root itself
    // The type of the field decides what a path yields: the object, its transform, or a component
    // found on it.
    EXPECT_EQ(rootLinks->transform.Get(), &leaf->GetTransform());
    EXPECT_EQ(rootLinks->recorder.Get(), late->GetComponent<Recorder>());
    // A list keeps the order of its paths and may point back up to the root.
    ASSERT_EQ(rootLinks->list.size(), 3u);
    EXPECT_EQ(rootLinks->list[0].Get(), late);
    EXPECT_EQ(rootLinks->list[1].Get(), leaf);
    EXPECT_EQ(rootLinks->list[2].Get(), go);

    // "Early" comes before "Late" in the file: a forward reference.
    auto* early = go->FindChild("Early")->GetComponent<Linker>();
    EXPECT_EQ(early->object.Get(), leaf);
    EXPECT_EQ(early->recorder.Get(), late->GetComponent<Recorder>());
    EXPECT_TRUE(log.lines.empty()) << log.All();

    // Two copies refer each within itself.
    GameObject* again = Instantiate(Resources::Load<Prefab>("Prefab/Links"));
    // Resolving from anything but the new copy's own root would give the first copy here.
    EXPECT_EQ(again->GetComponent<Linker>()->object.Get(), again);

    // References are weak: they read as empty once the target is gone.
    GameObject::Destroy(leaf);
    // The reference is read after a frame has run, not straight after Destroy.
    engine.Frame(0.02f);
    EXPECT_FALSE(early->object);
}

TEST_F(PrefabTest, BrokenReferencesAreLoggedAndLeftEmpty) {
    GameObject* go = Instantiate(Resources::Load<Prefab>("Prefab/BrokenLinks"));
    ASSERT_TRUE(go);
    auto* links = go->FindChild("A")->GetComponent<Linker>();
    // Two different failures: one path leads to no object, the other finds an object that lacks
    // the component asked for.
    EXPECT_FALSE(links->object);
    EXPECT_FALSE(links->recorder);
    // A transform is on every object, so that one resolves.
    EXPECT_EQ(links->transform.Get(), &go->FindChild("B")->GetTransform());

    // The line must name file, object and field, which together lead to the one value to correct.
    auto nowhere = log.Containing("Nowhere/Else");
    ASSERT_EQ(nowhere.size(), 1u) << log.All();
    EXPECT_THAT(nowhere[0], HasSubstr("Prefab/BrokenLinks.prefab.json"));
    EXPECT_THAT(nowhere[0], HasSubstr("BrokenLinks/A"));
    EXPECT_THAT(nowhere[0], HasSubstr("Linker.object"));
    // This message also names the component type that was looked for.
    auto noRecorder = log.Containing("has no");
    ASSERT_EQ(noRecorder.size(), 1u) << log.All();
    EXPECT_THAT(noRecorder[0], HasSubstr("Linker.recorder"));
    EXPECT_THAT(noRecorder[0], HasSubstr("Recorder"));
}

struct MalformedRow {
    // Used both as the file name and as the test's name, so it may hold only letters, digits and
    // underscores.
    const char* file;
    // A part of the expected error line, matched as a substring.
    const char* problem;
};

class MalformedPrefabTest : public PrefabTest,
                            public ::testing::WithParamInterface<MalformedRow> {};

TEST_P(MalformedPrefabTest, LoadsAsNothingWithOneLineNamingTheFile) {
    const auto& row = GetParam();
    std::string path = std::string("Prefab/Malformed/") + row.file;
    EXPECT_EQ(Resources::Load<Prefab>(path), nullptr);
    EXPECT_EQ(Resources::Load<Prefab>(path), nullptr);  // remembered: no second line
    // Counted after both loads, so a failure that was not remembered would show up as a second
    // error.
    ASSERT_EQ(log.Count(LogLevel::Error), 1u) << log.All();
    const std::string& line = log.lines.back().text;
    EXPECT_THAT(line, HasSubstr(path + ".prefab.json"));
    EXPECT_THAT(line, HasSubstr(row.problem));
    // A failed load can be passed straight to Instantiate, which gives nothing in return.
    EXPECT_EQ(Instantiate(Resources::Load<Prefab>(path)), nullptr);
}

// Where a row includes 'Root/Child', the message must also give the path of the object at fault.
// HugePosition expects the same text as ShortPosition, so a vector outside float range is reported
// like one of the wrong length, while HugeScale asks for a single number.
INSTANTIATE_TEST_SUITE_P(
    Files, MalformedPrefabTest,
    ::testing::Values(MalformedRow{"BadJson", "bad JSON"},
                      MalformedRow{"ChildrenNotArray", "'children' must be an array"},
                      MalformedRow{"NameNotString", "'name' must be a string"},
                      MalformedRow{"ShortPosition",
                                   "object 'Root/Child': transform 'position' must be [x, y, z]"},
                      MalformedRow{"HugePosition",
                                   "object 'Root/Child': transform 'position' must be [x, y, z]"},
                      MalformedRow{"HugeScale",
                                   "object 'Root/Child': transform 'scale' must be "
                                   "a number within float range"},
                      MalformedRow{"BothTransforms", "both 'transform' and 'rectTransform'"},
                      MalformedRow{"ComponentWithoutType", "needs a \"type\""},
                      MalformedRow{"ActiveNotBool", "'active' must be true or false"},
                      MalformedRow{"NotAnObject", "must be an object"},
                      MalformedRow{"EscapingPrefab", "'prefab' must be a resource path"}),
    [](const auto& rowInfo) { return std::string(rowInfo.param.file); });

TEST_F(PrefabTest, UnknownComponentTypeIsSkippedAndTheRestLoads) {
    auto prefab = Resources::Load<Prefab>("Prefab/UnknownComponent");
    ASSERT_TRUE(prefab);
    // Read before any copy is made, so the unknown type is reported by loading alone.
    auto lines = log.Containing("NoSuchThing");
    ASSERT_EQ(lines.size(), 1u) << log.All();
    EXPECT_THAT(lines[0], HasSubstr("Prefab/UnknownComponent.prefab.json"));
    EXPECT_THAT(lines[0], HasSubstr("unknown component type"));

    GameObject* go = prefab->Instantiate();
    ASSERT_TRUE(go->GetComponent<Recorder>());
    ASSERT_TRUE(go->GetComponent<Everything>());
    EXPECT_EQ(go->GetComponent<Everything>()->count, 3);
    EXPECT_EQ(go->Components().size(), 3u);  // transform, recorder, everything
    // Still one line after Instantiate: making a copy does not report the type again.
    EXPECT_EQ(log.Containing("NoSuchThing").size(), 1u);
}

TEST_F(PrefabTest, TypeRegisteredAfterLoadingIsStillMade) {
    // Emptied before loading, so that the prefab meets a type name it does not know.
    ComponentRegistry::Reset();
    auto prefab = Resources::Load<Prefab>("Prefab/Disabled");
    ASSERT_TRUE(prefab);
    EXPECT_EQ(log.Containing("unknown component type 'Recorder'").size(), 1u) << log.All();
    // Registered between loading and copying. The prefab must keep the entry it could not match
    // and look the name up again in Instantiate.
    RegisterTestComponents();
    GameObject* go = prefab->Instantiate();
    EXPECT_TRUE(go->GetComponent<Recorder>());
}

TEST_F(PrefabTest, ComponentCanStartDisabled) {
    GameObject* go = Instantiate(Resources::Load<Prefab>("Prefab/Disabled"));
    EXPECT_FALSE(go->GetComponent<Recorder>()->Enabled());
    // Being disabled holds back OnEnable but not Awake.
    EXPECT_THAT(journal, ElementsAre("Disabled(Clone).Awake"));
    // Enabling calls OnEnable at once, and Awake does not run a second time.
    go->GetComponent<Recorder>()->SetEnabled(true);
    EXPECT_THAT(journal, ElementsAre("Disabled(Clone).Awake", "Disabled(Clone).OnEnable"));
}

TEST_F(PrefabTest, RectTransformReplacesThePlainTransform) {
    GameObject* go = Instantiate(Resources::Load<Prefab>("Prefab/Rect"));
    ASSERT_TRUE(go);
    // The cast tells the registered rect type from a plain transform, since GetTransform returns
    // the base type either way.
    auto* rect = dynamic_cast<FakeRect*>(&go->GetTransform());
    ASSERT_TRUE(rect);
    // One component means the plain transform was replaced, not joined by a second.
    EXPECT_EQ(go->Components().size(), 1u);
    EXPECT_EQ(rect->anchorMin, glm::vec2(0, 1));
    EXPECT_EQ(rect->sizeDelta, glm::vec2(300, 80));
    // The ordinary placement values are still read along with the rect's own fields.
    ExpectVec(rect->LocalScale(), {2, 2, 1});
    auto* label = dynamic_cast<FakeRect*>(&go->FindChild("Label")->GetTransform());
    ASSERT_TRUE(label);
    EXPECT_EQ(label->sizeDelta, glm::vec2(10, 20));
    EXPECT_EQ(label->anchorMin, glm::vec2(0.5f));
    EXPECT_TRUE(log.lines.empty()) << log.All();
}

TEST_F(PrefabTest, RectTransformWithoutTheTypeRegisteredIsLogged) {
    // With no types registered, the object is still built but keeps its plain transform, and the
    // log names the missing type and the file.
    ComponentRegistry::Reset();
    GameObject* go = Instantiate(Resources::Load<Prefab>("Prefab/Rect"));
    ASSERT_TRUE(go);
    EXPECT_EQ(dynamic_cast<FakeRect*>(&go->GetTransform()), nullptr);
    EXPECT_THAT(log.All(), HasSubstr("RectTransform"));
    EXPECT_THAT(log.All(), HasSubstr("Prefab/Rect.prefab.json"));
}

TEST_F(PrefabTest, NestedPrefabsAreCopiedWithOverrides) {
    auto outer = Resources::Load<Prefab>("Prefab/Nested/Outer");
    ASSERT_TRUE(outer) << log.All();
    GameObject* go = outer->Instantiate();
    ASSERT_TRUE(go);
    // Asserted first because the children are fetched by index below.
    ASSERT_EQ(go->ChildCount(), 2u) << log.All();  // the missing one is left out

    // Fetched by index, as the outer file gives this copy a name of its own.
    GameObject* mine = go->Child(0);
    EXPECT_EQ(mine->Name(), "MyPanel");
    EXPECT_EQ(mine->Tag(), "Custom");
    // Position overridden; rotation and scale come from the inner prefab.
    ExpectVec(mine->GetTransform().LocalPosition(), {9, 0, 0});
    ExpectVec(mine->GetTransform().LocalScale(), {2, 2, 2});
    EXPECT_TRUE(mine->FindChild("Buttons/First"));
    // Children added by the outer file come after those of the inner prefab, so the added one is
    // last.
    EXPECT_EQ(mine->Child(mine->ChildCount() - 1)->Name(), "Extra");
    // The inner prefab's own references stay inside its copy...
    EXPECT_EQ(mine->GetComponent<Recorder>()->target.Get(), mine->FindChild("Buttons/Second"));
    // ...while what the outer file adds refers from the outer root.
    EXPECT_EQ(mine->GetComponent<Linker>()->object.Get(), mine->FindChild("Buttons/First"));

    // No "(Clone)" here: only the root that Instantiate returns gets the suffix, not a prefab
    // nested inside it.
    GameObject* plain = go->Child(1);
    EXPECT_EQ(plain->Name(), "Panel");
    EXPECT_EQ(plain->Tag(), "UI");

    auto ghost = log.Containing("Prefab/Nowhere");
    // Only the last line is examined, so the missing prefab may be reported more than once, but
    // that line must name the outer file and the place in its tree.
    ASSERT_FALSE(ghost.empty());
    EXPECT_THAT(ghost.back(), HasSubstr("Prefab/Nested/Outer.prefab.json"));
    EXPECT_THAT(ghost.back(), HasSubstr("Outer/Ghost"));
}

TEST_F(PrefabTest, APrefabThatContainsItselfStops) {
    GameObject* go = Instantiate(Resources::Load<Prefab>("Prefab/Nested/CycleA"));
    ASSERT_TRUE(go);
    ASSERT_EQ(go->ChildCount(), 1u);
    // The chain is cut at the repeat: CycleB is built inside CycleA, but the reference that would
    // close the loop is left out, so CycleB has no children.
    EXPECT_EQ(go->Child(0)->Name(), "CycleB");
    EXPECT_EQ(go->Child(0)->ChildCount(), 0u);
    // One line, so the loop is noticed the first time round and not after many levels.
    EXPECT_EQ(log.Containing("would contain itself").size(), 1u) << log.All();
}

TEST_F(PrefabTest, ParsedFromTextWithoutAFile) {
    auto prefab =
        Prefab::Parse(R"({"name": "Inline", "children": [{"name": "Kid"}]})", "inline test");
    ASSERT_TRUE(prefab);
    GameObject* go = prefab->Instantiate();
    EXPECT_EQ(go->Name(), "Inline(Clone)");
    EXPECT_TRUE(go->FindChild("Kid"));
    // The second argument need not be a file path; it is the label that starts the error line.
    EXPECT_EQ(Prefab::Parse("{", "inline test"), nullptr);
    ASSERT_EQ(log.Count(LogLevel::Error), 1u);
    EXPECT_THAT(log.lines.back().text, HasSubstr("inline test: bad JSON"));
}

TEST_F(PrefabTest, EndlesslyNestedFileIsRefusedNotACrash) {
    // Deep enough to exhaust the stack of a recursive reader.
    std::string deep = R"({"name": "Deep", "components": [{"type": "Everything", "speed": )" +
                       std::string(200000, '[') + std::string(200000, ']') + "}]}";
    EXPECT_EQ(Prefab::Parse(deep, "Prefab/Deep.prefab.json"), nullptr);
    // The only line, so the text is turned down for its depth and no complaint about the field
    // follows.
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_THAT(log.lines[0].text, HasSubstr("Prefab/Deep.prefab.json: nested more than"));

    // The same limit for nested children. Every level opens an array and an object, so 300 levels
    // make 600 open brackets inside the root's own. The second loop closes them in reverse order,
    // which leaves well-formed JSON that is refused all the same.
    std::string deepTree = R"({"name": "Deep")";
    for (int i = 0; i < 300; ++i) deepTree += R"(, "children": [{"name": "n")";
    for (int i = 0; i < 300; ++i) deepTree += "}]";
    deepTree += "}";
    // Cleared so that the count below covers the second text alone.
    log.Clear();
    EXPECT_EQ(Prefab::Parse(deepTree, "Prefab/Tree.prefab.json"), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Error), 1u) << log.All();
}

TEST_F(PrefabTest, InstantiateOfNothingIsNothing) {
    // Both a null prefab and a path with no file behind it give null.
    EXPECT_EQ(Instantiate(nullptr), nullptr);
    EXPECT_EQ(Instantiate(Resources::Load<Prefab>("Prefab/DoesNotExist")), nullptr);
}

TEST_F(PrefabTest, InstantiatedIntoASceneBeingBuilt) {
    // The callback fills the scene and reports success. The copy must land in the scene passed in,
    // which is still being built, so the comparison with that scene is part of the result.
    engine.Scenes().RegisterScene("Built", [](Scene& scene) {
        GameObject* go = Instantiate(Resources::Load<Prefab>("Prefab/Panel"));
        return go && go->GetScene() == &scene;
    });
    ASSERT_TRUE(engine.Scenes().LoadScene("Built"));
    // The new scene is looked for as the active one only after a frame has run.
    engine.Frame(0.02f);
    ASSERT_EQ(engine.Scenes().ActiveScene()->Name(), "Built");
    // The search starts from the scene's roots, so the path begins with the copy's own name.
    EXPECT_TRUE(engine.Scenes().ActiveScene()->Find("Panel(Clone)/Buttons/First"));
    // Woken with the scene, as one batch.
    EXPECT_THAT(journal, ElementsAre("Panel(Clone).Awake", "Title.Awake", "First.Awake",
                                     "Panel(Clone).OnEnable", "Title.OnEnable", "First.OnEnable"));
}

}  // namespace
