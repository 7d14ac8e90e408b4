/*
 * Checks that physics components built from prefab JSON take their field values and drop bad ones.
 * The fixture writes a quad mesh to a private folder, points the resource system at it and
 * registers the physics component types. Each case then builds an object tree from JSON and looks
 * at it through raycasts, component fields and the captured log. The order matters: loader and
 * component types must be registered before a prefab is built.
 */
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "PhysicsFixture.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/MeshFile.h"
#include "engine/assets/Prefab.h"
#include "engine/assets/Resources.h"
#include "engine/physics/CharacterController.h"

using namespace engine;

namespace {

class PhysicsFieldsTest : public PhysicsTest {
  protected:
    // The base constructor has already made the engine and the world, so this body only adds files
    // and registrations. Reset comes before SetRoot and RegisterLoader so that no setting from
    // elsewhere carries over.
    PhysicsFieldsTest() {
        // CTest runs each case in its own process, side by side: one folder per process.
        _root = std::filesystem::path(JW_BINARY_DIR) /
                ("physics-fields-test-" + std::to_string(::getpid()));
        std::filesystem::create_directories(_root / "Models");
        std::string error;
        EXPECT_TRUE(WriteMeshFile(_root / "Models/Quad.mesh", UnitQuad(), &error)) << error;
        Resources::Reset();
        Resources::SetRoot(_root);
        Resources::RegisterLoader<MeshData>(
            {".mesh"}, [](const std::filesystem::path& f) -> std::shared_ptr<MeshData> {
                auto mesh = ReadMeshFile(f, nullptr);
                // A failed read becomes a null pointer, which is how the loader signals that there
                // is no mesh.
                return mesh ? std::make_shared<MeshData>(std::move(*mesh)) : nullptr;
            });
        RegisterPhysicsComponents();
    }
    // Runs before the base destructor, so the registries are cleared while world and engine still
    // exist. The error_code overload keeps a failed delete from throwing out of a destructor.
    ~PhysicsFieldsTest() override {
        ComponentRegistry::Reset();
        Resources::Reset();
        std::error_code ignored;
        std::filesystem::remove_all(_root, ignored);
    }

    // Uses EXPECT because a gtest ASSERT needs a function returning void; callers assert on the
    // returned root instead.
    GameObject* Build(const std::string& json) {
        auto prefab = Prefab::Parse(json, "Test.prefab.json");
        EXPECT_TRUE(prefab);
        return Instantiate(prefab);
    }
    // Searches every line captured since the fixture was built, so a match does not tell which
    // step wrote it.
    bool Logged(const std::string& part) const {
        for (auto& line : logLines)
            if (line.find(part) != std::string::npos) return true;
        return false;
    }

  private:
    std::filesystem::path _root;
};

TEST_F(PhysicsFieldsTest, CollidersAndWalkerComeFromPrefabFields) {
    GameObject* root = Build(R"({
        "name": "Stall",
        "children": [
          {"name": "Body", "transform": {"position": [0, 0, 4]},
           "components": [{"type": "MeshCollider", "mesh": {"asset": "Models/Quad"}, "layer": 2}]},
          {"name": "Crate", "transform": {"position": [10, 0, 0]},
           "components": [{"type": "BoxCollider", "center": [0, 1, 0], "size": [2, 2, 2]}]},
          {"name": "Player",
           "components": [{"type": "CharacterController", "radius": 0.3, "height": 1.8,
                           "center": [0, -0.3, 0], "stepOffset": 0.25, "slopeLimit": 40,
                           "skinWidth": 0.02, "collisionMask": 4}]}
        ]})");
    ASSERT_TRUE(root);

    // The quad sits at z = 4, within the range of 5. At x = y = 0.5 its texture coordinate is (0.5
    // + 1) / 2 = 0.75 on both axes.
    auto hit = world->Raycast({0.5f, 0.5f, 0}, {0, 0, 1}, 5);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->gameObject->Name(), "Body");
    EXPECT_NEAR(hit->textureCoord.x, 0.75f, 1e-5f);
    EXPECT_NEAR(hit->textureCoord.y, 0.75f, 1e-5f);
    EXPECT_FALSE(world->Raycast({0.5f, 0.5f, 0}, {0, 0, 1}, 5, ~(1u << 2))) << "on layer 2";

    // The centre offset lifts the box to y = 1 and its half height is 1, so the top face is at y =
    // 2.
    auto top = world->Raycast({10, 5, 0}, {0, -1, 0}, 10);
    ASSERT_TRUE(top);
    EXPECT_NEAR(top->point.y, 2.0f, 1e-5f);

    auto* cc = root->FindChild("Player")->GetComponent<CharacterController>();
    ASSERT_TRUE(cc);
    EXPECT_FLOAT_EQ(cc->radius, 0.3f);
    EXPECT_FLOAT_EQ(cc->height, 1.8f);
    EXPECT_EQ(cc->center, glm::vec3(0, -0.3f, 0));
    EXPECT_FLOAT_EQ(cc->stepOffset, 0.25f);
    EXPECT_FLOAT_EQ(cc->slopeLimit, 40.0f);
    EXPECT_FLOAT_EQ(cc->skinWidth, 0.02f);
    EXPECT_EQ(cc->collisionMask, 4u);
}

TEST_F(PhysicsFieldsTest, BadFieldsAreLoggedAndKeepTheirDefaults) {
    GameObject* root = Build(R"({
        "name": "Bad",
        "children": [
          {"name": "Walker",
           "components": [{"type": "CharacterController", "radius": -1, "slopeLimit": 120,
                           "skinWidth": 0, "stepOffset": 0.2}]},
          {"name": "Box", "components": [{"type": "BoxCollider", "layer": 40}]},
          {"name": "Missing", "components": [{"type": "MeshCollider", "mesh": "Models/Nowhere"}]}
        ]})");
    ASSERT_TRUE(root);
    auto* cc = root->FindChild("Walker")->GetComponent<CharacterController>();
    ASSERT_TRUE(cc);
    // Radius, slope limit and skin width fall back to 0.5, 45 and 0.08, each rejected on its own
    // without discarding the component.
    EXPECT_FLOAT_EQ(cc->radius, 0.5f);
    EXPECT_FLOAT_EQ(cc->slopeLimit, 45.0f);
    EXPECT_FLOAT_EQ(cc->skinWidth, 0.08f);
    EXPECT_FLOAT_EQ(cc->stepOffset, 0.2f) << "the good field still applies";
    EXPECT_TRUE(Logged("radius")) << "radius";
    EXPECT_TRUE(Logged("slopeLimit"));
    EXPECT_TRUE(Logged("skinWidth"));
    // Layers are tested as bits of a 32-bit mask, where 40 has no place; the collider stays on
    // layer 0.
    EXPECT_EQ(root->FindChild("Box")->GetComponent<BoxCollider>()->layer, 0);
    EXPECT_TRUE(Logged("layer"));
    EXPECT_TRUE(Logged("Models/Nowhere"));
    // The collider is still attached when its mesh cannot be found, only without triangles.
    EXPECT_EQ(root->FindChild("Missing")->GetComponent<MeshCollider>()->TriangleCount(), 0u);
}

}  // namespace
