/*
 * Checks the registry that turns a type name into a component on an object, and a type and method
 * name into a callable handler. The tests start with the names listed in the last one already
 * registered. Results are read back through the object itself and through two records shared by
 * the fixture: the journal of lifecycle calls and the log of engine messages. Order matters for
 * handlers, since a type must be registered before a handler can be tied to it.
 */
#include <gmock/gmock.h>

#include "AssetsTestSupport.h"

using namespace engine;
using namespace assets_test;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

class ComponentRegistryTest : public AssetsTest {};

TEST_F(ComponentRegistryTest, CreatesByNameOntoAnObject) {
    GameObject* go = GameObject::Create("Host");
    Component* c = ComponentRegistry::Create("Recorder", *go);
    ASSERT_TRUE(c);
    // Create both attaches the component and returns it, so the object must hand back the same
    // pointer.
    EXPECT_EQ(go->GetComponent<Recorder>(), c);
    EXPECT_EQ(c->GetGameObject(), go);
    // Created outside a batch, it wakes at once, as AddComponent would.
    EXPECT_THAT(journal, ElementsAre("Host.Awake", "Host.OnEnable"));
    EXPECT_EQ(ComponentRegistry::NameOf(*c), "Recorder");
    // A type with no registered name gives an empty string, not an error.
    EXPECT_EQ(ComponentRegistry::NameOf(go->GetTransform()), "");
}

TEST_F(ComponentRegistryTest, TransformTypeReplacesTheTransform) {
    GameObject* go = GameObject::Create("Host");
    // Set before the swap, so the check at the end can tell a carried-over position from a fresh
    // transform's default.
    go->GetTransform().SetLocalPosition({1, 2, 3});
    Component* c = ComponentRegistry::Create("RectTransform", *go);
    ASSERT_TRUE(c);
    EXPECT_EQ(&go->GetTransform(), c);
    // Still one component: the new transform takes the old one's place and is not added beside it.
    EXPECT_EQ(go->Components().size(), 1u);
    EXPECT_EQ(go->GetTransform().LocalPosition(), glm::vec3(1, 2, 3));
}

TEST_F(ComponentRegistryTest, UnknownNameIsNothingAndLogged) {
    GameObject* go = GameObject::Create("Host");
    EXPECT_FALSE(ComponentRegistry::Has("Nope"));
    EXPECT_EQ(ComponentRegistry::Create("Nope", *go), nullptr);
    // The one component is the transform, so a failed Create attaches nothing.
    EXPECT_EQ(go->Components().size(), 1u);
    EXPECT_THAT(log.Containing("'Nope'"), ElementsAre(HasSubstr("no component type")));
}

TEST_F(ComponentRegistryTest, RegisteringANameAgainReplacesIt) {
    ComponentRegistry::Register<Recorder>("Recorder");  // same type: quietly the same
    EXPECT_TRUE(log.lines.empty()) << log.All();
    // A different type takes the name over, and the log line names both the name and the new type.
    ComponentRegistry::Register<Linker>("Recorder");
    EXPECT_THAT(log.Containing("'Recorder' now makes"), ElementsAre(HasSubstr("Linker")));
    GameObject* go = GameObject::Create("Host");
    EXPECT_TRUE(dynamic_cast<Linker*>(ComponentRegistry::Create("Recorder", *go)));
}

// A handler belongs to the type it was registered for; a name that comes to make another
// type forgets it, since the old type's method cannot run on the new type.
TEST_F(ComponentRegistryTest, HandlersNeedTheirTypeAndGoWithIt) {
    struct Clicker : Component {
        int clicks = 0;
        void OnClick() { ++clicks; }
    };
    // Refused because Clicker has no name yet, which is why the same call is made again after
    // Register.
    ComponentRegistry::RegisterHandler("OnClick", &Clicker::OnClick);
    EXPECT_THAT(log.Containing("RegisterHandler"), ElementsAre(HasSubstr("not registered")));
    ComponentRegistry::Register<Clicker>("Clicker");
    ComponentRegistry::RegisterHandler("OnClick", &Clicker::OnClick);
    const auto* handler = ComponentRegistry::FindHandler("Clicker", "OnClick");
    ASSERT_TRUE(handler);
    // Type and method must both match: a known type with another method finds nothing, nor does a
    // known method under another type.
    EXPECT_EQ(ComponentRegistry::FindHandler("Clicker", "OnTap"), nullptr);
    EXPECT_EQ(ComponentRegistry::FindHandler("Recorder", "OnClick"), nullptr);

    GameObject* go = GameObject::Create("Host");
    // Added by type, not by name, yet Find still reaches it through the registered name.
    auto* clicker = go->AddComponent<Clicker>();
    EXPECT_EQ(ComponentRegistry::Find(*go, "Clicker"), clicker);
    EXPECT_EQ(ComponentRegistry::Find(*go, "Recorder"), nullptr);
    (*handler)(*clicker);
    EXPECT_EQ(clicker->clicks, 1);

    ComponentRegistry::Register<Clicker>("Clicker");  // the same type keeps its handlers
    EXPECT_THAT(ComponentRegistry::HandlerNames("Clicker"), ElementsAre("OnClick"));
    ComponentRegistry::Register<Linker>("Clicker");
    EXPECT_TRUE(ComponentRegistry::HandlerNames("Clicker").empty());
}

TEST_F(ComponentRegistryTest, NamesAreSorted) {
    EXPECT_THAT(ComponentRegistry::Names(),
                ElementsAre("AssetUser", "Everything", "Linker", "Recorder", "RectTransform"));
    ComponentRegistry::Reset();
    EXPECT_TRUE(ComponentRegistry::Names().empty());
}

}  // namespace
