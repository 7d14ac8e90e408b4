/*
 * Writes a small set of assets to a scratch folder, builds game objects from inline JSON prefabs,
 * and checks that the fields and asset paths end up in the render components. The fixture points
 * Resources at that folder and registers the render loaders and component types, so JSON type
 * names and extensionless paths can resolve. Build then parses and instantiates a prefab for a
 * test to inspect. Resources and ComponentRegistry are process-wide, so each test sets them up
 * afresh and clears them afterwards.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/MeshFile.h"
#include "engine/assets/Prefab.h"
#include "engine/assets/Resources.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "tests/common/ScratchDir.h"

namespace engine {
namespace {

// Render components and assets as prefab and scene files reach them: by type name, with
// fields and asset paths resolved through Resources.
class PrefabFieldsTest : public ::testing::Test {
  protected:
    // Asset paths in the tests are relative to root and carry no extension: "Textures/Grime" has
    // to find Grime.png, and Grime.sprite.json when a Sprite is asked for.
    void SetUp() override {
        Log::SetQuiet(true);
        root = ::testkit::MakeScratchDir("jw-render-assets");
        std::filesystem::create_directories(root / "Materials");
        std::filesystem::create_directories(root / "Textures");
        std::filesystem::create_directories(root / "Models");
        Resources::Reset();
        Resources::SetRoot(root);
        RegisterRenderLoaders();
        RegisterRenderComponents();

        Texture grime(4, 4, {120, 80, 40, 255});
        ASSERT_TRUE(grime.SavePng(root / "Textures/Grime.png"));
        std::ofstream(root / "Textures/Grime.sprite.json") << R"({"border": [1, 1, 1, 1]})";
        // The material names its texture by asset path, so loading the material has to load a
        // second asset through Resources.
        std::ofstream(root / "Materials/Dirt.material.json")
            << R"({"shader": "dirt", "floats": {"_Value": 1, "_DirtScale": 4},
                   "textures": {"_DirtTex": "Textures/Grime"}})";
        MeshData mesh;
        mesh.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
        mesh.normals.assign(3, {0, 0, -1});
        mesh.indices = {0, 1, 2};
        std::string error;
        ASSERT_TRUE(WriteMeshFile(root / "Models/Tri.mesh", mesh, &error)) << error;
    }
    // The global registries are cleared while the folder still exists, and logging is made audible
    // again for whichever test runs next.
    void TearDown() override {
        ComponentRegistry::Reset();
        Resources::Reset();
        ::testkit::RemoveScratchDir(root);
        Log::SetQuiet(false);
    }

    // Gives null when the JSON does not parse, which is why callers assert on the result before
    // using it. The prefab itself goes away on return, so the object must not depend on it.
    GameObject* Build(const char* json) {
        auto prefab = Prefab::Parse(json, "test.prefab.json");
        return prefab ? prefab->Instantiate() : nullptr;
    }

    Engine engine;
    std::filesystem::path root;
};

TEST_F(PrefabFieldsTest, LoadersServeTexturesSpritesMaterialsAndMeshes) {
    auto tex = Resources::Load<Texture>("Textures/Grime");
    ASSERT_TRUE(tex);
    EXPECT_EQ(tex->GetPixel8(0, 0), (Texture::Rgba8{120, 80, 40, 255}));
    auto sprite = Resources::Load<Sprite>("Textures/Grime");
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->border, glm::vec4(1));
    auto material = Resources::Load<Material>("Materials/Dirt");
    ASSERT_TRUE(material);
    EXPECT_EQ(material->Shader(), "dirt");
    // This compares the two handles rather than pixels, so a second decoded copy of the same file
    // would fail.
    EXPECT_EQ(material->GetTexture("_DirtTex"), tex) << "textures come through the shared cache";
    auto mesh = Resources::Load<MeshData>("Models/Tri");
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->TriangleCount(), 1u);
    EXPECT_EQ(Resources::Load<Texture>("Textures/Missing"), nullptr);
}

TEST_F(PrefabFieldsTest, MeshRendererReadsMeshAndOwnMaterial) {
    // The inline material block is layered over the asset: _Value goes from 1 to 3, _DirtScale is
    // not mentioned and stays 4, and the three-component _Color gets an alpha of 1.
    GameObject* go = Build(R"({"name": "Bin", "components": [
        {"type": "MeshRenderer", "mesh": {"asset": "Models/Tri"},
         "material": {"asset": "Materials/Dirt", "floats": {"_Value": 3},
                      "colors": {"_Color": [0.5, 0.5, 0.5]}}}]})");
    ASSERT_TRUE(go);
    auto* r = go->GetComponent<MeshRenderer>();
    ASSERT_TRUE(r);
    ASSERT_TRUE(r->Mesh());
    EXPECT_EQ(r->Mesh()->TriangleCount(), 1u);
    EXPECT_EQ(r->GetMaterial().Shader(), "dirt");
    EXPECT_EQ(r->GetMaterial().GetFloat("_Value"), 3.0f);
    EXPECT_EQ(r->GetMaterial().GetFloat("_DirtScale"), 4.0f);
    EXPECT_EQ(r->GetMaterial().GetColor("_Color"), glm::vec4(0.5f, 0.5f, 0.5f, 1.0f));
    // Its own instance: the shared asset is untouched.
    EXPECT_EQ(Resources::Load<Material>("Materials/Dirt")->GetFloat("_Value"), 1.0f);
    // A write made after building must stay in the renderer's instance too, not just the overrides
    // read from JSON.
    r->GetMaterial().SetFloat("_Value", 6.0f);
    EXPECT_EQ(Resources::Load<Material>("Materials/Dirt")->GetFloat("_Value"), 1.0f);
}

TEST_F(PrefabFieldsTest, MissingAssetsLeaveDefaults) {
    // Here the assets are given as bare strings instead of objects with an "asset" key. Neither
    // exists, yet the component is still added, with no mesh and the standard shader.
    GameObject* go = Build(R"({"components": [
        {"type": "MeshRenderer", "mesh": "Models/Nothing", "material": "Materials/Nothing"}]})");
    ASSERT_TRUE(go);
    auto* r = go->GetComponent<MeshRenderer>();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->Mesh(), nullptr);
    EXPECT_EQ(r->GetMaterial().Shader(), "standard");
    // The return value tells whether the mesh was found, and a failed attempt does not stop a
    // later good path from working on the same renderer.
    EXPECT_FALSE(r->SetMeshPath("Models/Nothing"));
    EXPECT_TRUE(r->SetMeshPath("Models/Tri"));
}

TEST_F(PrefabFieldsTest, ParticleCameraAndLightFields) {
    GameObject* go = Build(R"({"name": "Rig", "components": [
        {"type": "Camera", "fieldOfView": 50, "nearClip": 0.1, "farClip": 300, "clearColor": [0.1, 0.2, 0.3, 1]},
        {"type": "Light", "color": [1, 0.5, 0.25], "intensity": 2, "ambient": "#336699"},
        {"type": "ParticleSystem", "loop": true, "playOnAwake": false, "duration": 0.6, "burstCount": 9,
         "rateOverTime": 60, "lifetime": 2.2, "startSpeed": 4.5, "coneAngle": 35, "gravity": 4,
         "startSize": 0.09, "endSize": 0.06, "startColor": [1, 0.85, 0.2, 1], "endColor": [1, 0.35, 0.55, 0],
         "maxParticles": 200, "worldSpace": false, "additive": true,
         "material": {"shader": "particles", "floats": {"_Additive": 1}}}]})");
    ASSERT_TRUE(go);
    auto* cam = go->GetComponent<Camera>();
    ASSERT_TRUE(cam);
    EXPECT_EQ(cam->fieldOfView, 50.0f);
    EXPECT_EQ(cam->farClip, 300.0f);
    EXPECT_EQ(cam->clearColor, glm::vec4(0.1f, 0.2f, 0.3f, 1.0f));
    auto* light = go->GetComponent<Light>();
    ASSERT_TRUE(light);
    EXPECT_EQ(light->color, glm::vec3(1, 0.5f, 0.25f));
    EXPECT_EQ(light->intensity, 2.0f);
    // The last pair of "#336699" is blue: 0x99 is 153, and 153 / 255 is 0.6. The tolerance absorbs
    // float rounding in the hex conversion.
    EXPECT_NEAR(light->ambient.b, 0x99 / 255.0f, 1e-6f);
    auto* ps = go->GetComponent<ParticleSystem>();
    ASSERT_TRUE(ps);
    EXPECT_TRUE(ps->loop);
    EXPECT_FALSE(ps->playOnAwake);
    EXPECT_EQ(ps->burstCount, 9);
    EXPECT_EQ(ps->rateOverTime, 60.0f);
    EXPECT_EQ(ps->maxParticles, 200);
    EXPECT_FALSE(ps->worldSpace);
    EXPECT_TRUE(ps->additive);
    EXPECT_EQ(ps->endColor, glm::vec4(1, 0.35f, 0.55f, 0));
    EXPECT_EQ(ps->material.GetFloat("_Additive"), 1.0f);
    // One frame runs before the check, so it covers what the running engine does with the flag and
    // not just the parsed value.
    engine.Frame(0.02f);
    EXPECT_FALSE(ps->IsPlaying()) << "playOnAwake off";
}

TEST_F(PrefabFieldsTest, AWronglyTypedFieldKeepsItsDefault) {
    // A string stands where an integer belongs and a number where a material belongs. The valid
    // lifetime between them must still be applied, so one bad field does not end the reading of
    // the rest.
    GameObject* go = Build(R"({"components": [
        {"type": "ParticleSystem", "burstCount": "many", "lifetime": 3, "material": 5}]})");
    ASSERT_TRUE(go);
    auto* ps = go->GetComponent<ParticleSystem>();
    ASSERT_TRUE(ps);
    EXPECT_EQ(ps->burstCount, 10);
    EXPECT_EQ(ps->lifetime, 3.0f);
    EXPECT_EQ(ps->material.Shader(), "particles");
}

}  // namespace
}  // namespace engine
