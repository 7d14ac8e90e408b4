// Dirt surfaces made from templates: the working copy, the total, the material binding,
// the look-only variant and where set-up finds the surface.

#include "GameplayFixture.h"
#include "engine/assets/Prefab.h"
#include "game/gameplay/Cleaning.h"

namespace game::test {
namespace {

class SurfaceTest : public GameplayTest {
  protected:
    // A 4 x 2 mask whose greens are known: row y = 0 (the file's bottom row) 0, 51, 102,
    // 153; row y = 1 all 255.
    void WriteMask() {
        engine::Texture mask(4, 2, {9, 0, 9, 200});
        for (int x = 0; x < 4; ++x) {
            mask.SetPixel8(x, 0, {9, static_cast<std::uint8_t>(51 * x), 9, 200});
            mask.SetPixel8(x, 1, {9, 255, 9, 200});
        }
        std::filesystem::create_directories(root / "Textures");
        ASSERT_TRUE(mask.SavePng(root / "Textures/Mask.png"));
        Write("Materials/Dirt.material.json", R"({"shader": "dirt", "floats": {"_Value": 1}})");
    }
    engine::GameObject* Make(const std::string& json) {
        auto prefab = engine::Prefab::Parse(json, "test");
        return prefab ? prefab->Instantiate() : nullptr;
    }
};

TEST_F(SurfaceTest, WorkingMaskIsACopyAndTheTotalSumsTheBaseGreen) {
    WriteMask();
    auto* go = Make(R"({"components": [{"type": "MeshRenderer"},
        {"type": "CleanManager", "DirtMaskTextureBase": "Textures/Mask"}]})");
    ASSERT_TRUE(go);
    auto* surface = go->GetComponent<CleanManager>();
    auto& mask = *surface->DirtMaskTexture();
    EXPECT_NE(&mask, surface->DirtMaskTextureBase.get());
    EXPECT_EQ(mask.GetPixels(), surface->DirtMaskTextureBase->GetPixels());
    EXPECT_EQ(mask.GetPixel8(1, 0), (engine::Texture::Rgba8{9, 51, 9, 200})) << "bottom row first";
    EXPECT_FLOAT_EQ(surface->DirtAmountTotal, (0 + 51 + 102 + 153) / 255.0f + 4.0f);
    EXPECT_EQ(surface->DirtAmount, surface->DirtAmountTotal);
    EXPECT_FALSE(mask.NeverUploaded()) << "uploaded when made";

    auto* material = surface->GetMaterial();
    ASSERT_TRUE(material);
    EXPECT_EQ(material, &go->GetComponent<engine::MeshRenderer>()->GetMaterial());
    EXPECT_EQ(material->GetTexture("_DirtMask").get(), &mask);

    // Painting the copy leaves the template's mask alone.
    float dirt = surface->DirtAmount;
    cleaning::Stamp(mask, *Brush(2, 2, 0), 1, 1, dirt);
    EXPECT_EQ(surface->DirtMaskTextureBase->GetPixel8(1, 1)[1], 255);
    surface->CleanAllDirt();
    EXPECT_EQ(surface->DirtAmount, 0.0f);
    EXPECT_EQ(mask.GetPixel8(3, 1), (engine::Texture::Rgba8{0, 0, 0, 0}));
    EXPECT_EQ(CountGreen(mask, 0), 8);
}

TEST_F(SurfaceTest, AMaterialNamedOnTheSurfaceIsTheOneTheObjectIsDrawnWith) {
    WriteMask();
    auto* go = Make(R"({"components": [{"type": "MeshRenderer"},
        {"type": "CleanManager", "DirtMaskTextureBase": "Textures/Mask", "Material": "Materials/Dirt"}]})");
    ASSERT_TRUE(go);
    auto* surface = go->GetComponent<CleanManager>();
    auto& drawn = go->GetComponent<engine::MeshRenderer>()->GetMaterial();
    EXPECT_EQ(drawn.Shader(), "dirt");
    EXPECT_EQ(surface->GetMaterial(), &drawn);
    EXPECT_EQ(drawn.GetTexture("_DirtMask"), surface->DirtMaskTexture());
}

TEST_F(SurfaceTest, TheLookOnlyVariantShowsItsMaskElsewhereAndIsNeverCleaned) {
    WriteMask();
    auto* go = Make(R"({"components": [{"type": "MeshRenderer"},
        {"type": "CleanTest", "DirtMaskTextureBase": "Textures/Mask"}]})");
    ASSERT_TRUE(go);
    auto* look = go->GetComponent<CleanTest>();
    ASSERT_TRUE(look);
    auto& drawn = go->GetComponent<engine::MeshRenderer>()->GetMaterial();
    EXPECT_EQ(drawn.GetTexture("Texture2D_2"), look->DirtMaskTexture());
    EXPECT_FALSE(drawn.HasTexture("_DirtMask"));
    const float total = look->DirtAmountTotal;
    look->CleanAllDirt();
    EXPECT_EQ(look->DirtAmount, total);
    EXPECT_EQ(look->DirtMaskTexture()->GetPixels(), look->DirtMaskTextureBase->GetPixels());
}

TEST_F(SurfaceTest, SetUpFindsTheSurfaceOnTheDirtyChildOrItsFirstChildButNotALookOnlyOne) {
    WriteMask();
    auto* onChild = Make(R"({"children": [
        {"name": "Dirty", "components": [{"type": "MeshRenderer"}, {"type": "CleanManager", "DirtMaskTextureBase": "Textures/Mask"}]},
        {"name": "Clean"}]})");
    auto* below = Make(R"({"children": [
        {"name": "Dirty", "children": [{"name": "Body", "components": [{"type": "MeshRenderer"},
            {"type": "CleanManager", "DirtMaskTextureBase": "Textures/Mask"}]}]},
        {"name": "Clean"}]})");
    auto* lookOnly = Make(R"({"children": [
        {"name": "Dirty", "components": [{"type": "MeshRenderer"}, {"type": "CleanTest", "DirtMaskTextureBase": "Textures/Mask"}]},
        {"name": "Clean"}]})");
    ASSERT_TRUE(onChild && below && lookOnly);
    EXPECT_EQ(FindCleanManager(*onChild->Child(0)),
              onChild->Child(0)->GetComponent<CleanManager>());
    EXPECT_EQ(FindCleanManager(*below->Child(0)),
              below->Child(0)->Child(0)->GetComponent<CleanManager>());
    EXPECT_EQ(FindCleanManager(*lookOnly->Child(0)), nullptr);
}

TEST_F(SurfaceTest, ASurfaceWithoutAMaskIsLoggedAndReadsClean) {
    auto* go = Make(R"({"name": "Bare", "components": [{"type": "CleanManager"}]})");
    ASSERT_TRUE(go);
    auto* surface = go->GetComponent<CleanManager>();
    ASSERT_TRUE(surface->DirtMaskTexture());
    EXPECT_EQ(surface->DirtAmountTotal, 0.0f);
    EXPECT_EQ(cleaning::RemainingPercent(surface->DirtAmount, surface->DirtAmountTotal, 30), 0);
    EXPECT_NE(std::find_if(logLines.begin(), logLines.end(),
                           [](const std::string& l) {
                               return l.find("has no dirt mask") != std::string::npos;
                           }),
              logLines.end());
}

}  // namespace
}  // namespace game::test
