// Dirt surfaces made from templates: the working copy, the total, the material binding,
// the look-only variant and where set-up finds the surface.

#include "GameplayFixture.h"
#include "engine/assets/Prefab.h"
#include "game/gameplay/Cleaning.h"

namespace game::test {
namespace {

// Checks how a dirt surface is prepared from a template: its base mask is copied, the green is
// summed as dirt, and the copy is bound to the material the object is drawn with. Tests write a
// small mask under the fixture's root, build objects from inline JSON that names it, then inspect
// the components. A surface is prepared by the time Make returns, unless a DeferPreparing guard is
// alive, so the mask file has to be written first.
class SurfaceTest : public GameplayTest {
  protected:
    // A 4 x 2 mask whose greens are known: row y = 0 (the file's bottom row) 0, 51, 102,
    // 153; row y = 1 all 255.
    void WriteMask() {
        // Red, blue and alpha get odd values so that a copy that disturbs channels other than
        // green is noticed.
        engine::Texture mask(4, 2, {9, 0, 9, 200});
        for (int x = 0; x < 4; ++x) {
            mask.SetPixel8(x, 0, {9, static_cast<std::uint8_t>(51 * x), 9, 200});
            mask.SetPixel8(x, 1, {9, 255, 9, 200});
        }
        std::filesystem::create_directories(root / "Textures");
        ASSERT_TRUE(mask.SavePng(root / "Textures/Mask.png"));
        // Used by the test that names a material in its JSON; the others leave the renderer's
        // material as it is.
        Write("Materials/Dirt.material.json", R"({"shader": "dirt", "floats": {"_Value": 1}})");
    }
    // The mask as the file holds it.
    engine::Texture FileMask() {
        // Read straight from disk, which leaves Resources' load count alone. A failed read gives
        // an empty texture, so the pixel comparisons fail instead of dereferencing null.
        auto t = engine::Texture::LoadFile(root / "Textures/Mask.png");
        return t ? *t : engine::Texture(0, 0);
    }
    engine::GameObject* Make(const std::string& json) {
        auto prefab = engine::Prefab::Parse(json, "test");
        // Null when the JSON does not parse, which is why tests assert the result before using it.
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
    EXPECT_EQ(mask.GetPixels(), FileMask().GetPixels());
    EXPECT_EQ(surface->DirtMaskTextureBase, nullptr) << "given up once copied and summed";
    EXPECT_EQ(mask.GetPixel8(1, 0), (engine::Texture::Rgba8{9, 51, 9, 200})) << "bottom row first";
    EXPECT_EQ(surface->GreenTotal(), 0 + 51 + 102 + 153 + 4 * 255);
    // Dirt is the green sum divided by 255, so a fully green texel counts as 1: (306 + 1020) / 255
    // = 5.2.
    EXPECT_FLOAT_EQ(surface->DirtAmountTotal(), (0 + 51 + 102 + 153) / 255.0f + 4.0f);
    EXPECT_EQ(surface->DirtAmount(), surface->DirtAmountTotal());
    EXPECT_FALSE(mask.NeverUploaded()) << "uploaded when made";

    auto* material = surface->GetMaterial();
    ASSERT_TRUE(material);
    // Compared by address: the mask must be bound to the very material the renderer draws with,
    // since binding it to a copy would not show on the object.
    EXPECT_EQ(material, &go->GetComponent<engine::MeshRenderer>()->GetMaterial());
    EXPECT_EQ(material->GetTexture("_DirtMask").get(), &mask);

    // Painting the copy leaves the template's mask alone: a second surface from the same
    // file starts clean of it.
    surface->Stamp(*Brush(2, 2, 0), 1, 1);
    EXPECT_EQ(mask.GetPixel8(1, 1)[1], 0);
    // Sets the surface's own count against a fresh sum over the texels, so a stamp that changed
    // one without the other would show.
    EXPECT_EQ(surface->GreenLeft(), cleaning::SumGreen(mask));
    EXPECT_LT(surface->DirtAmount(), surface->DirtAmountTotal());
    auto* again = Make(R"({"components": [{"type": "MeshRenderer"},
        {"type": "CleanManager", "DirtMaskTextureBase": "Textures/Mask"}]})");
    ASSERT_TRUE(again);
    auto* second = again->GetComponent<CleanManager>();
    // Both surfaces name the same file, yet each needs its own working mask, or washing one would
    // wash the other.
    EXPECT_NE(second->DirtMaskTexture(), surface->DirtMaskTexture());
    EXPECT_EQ(second->DirtMaskTexture()->GetPixel8(1, 1)[1], 255);
    EXPECT_EQ(second->DirtAmountTotal(), surface->DirtAmountTotal());
    surface->CleanAllDirt();
    EXPECT_EQ(surface->DirtAmount(), 0.0f);
    // Cleaning everything zeroes all four channels, alpha included, on all 4 x 2 texels.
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
    // The renderer's JSON names no material, so this shader can only have come from the one named
    // on the surface.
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
    // The look-only mask goes into a different texture slot, and the usual one must stay unset.
    EXPECT_EQ(drawn.GetTexture("Texture2D_2"), look->DirtMaskTexture());
    EXPECT_FALSE(drawn.HasTexture("_DirtMask"));
    const float total = look->DirtAmountTotal();
    look->CleanAllDirt();
    // CleanAllDirt is called on purpose to show that it changes neither the amount nor the pixels
    // here.
    EXPECT_EQ(look->DirtAmount(), total);
    EXPECT_EQ(look->DirtMaskTexture()->GetPixels(), FileMask().GetPixels());
}

// A base mask set in code is the caller's: copied, never taken over or dropped.
TEST_F(SurfaceTest, ABaseMaskSetInCodeIsCopiedAndKept) {
    auto* go = Make(R"({"components": [{"type": "MeshRenderer"}, {"type": "CleanManager"}]})");
    ASSERT_TRUE(go);
    auto* surface = go->GetComponent<CleanManager>();
    auto base = std::make_shared<engine::Texture>(4, 4, engine::Texture::Rgba8{0, 255, 0, 255});
    surface->DirtMaskTextureBase = base;
    // The object woke before it had a base mask, so the one set in code needs this explicit call
    // to be picked up.
    surface->Prepare();
    // Unlike a base read from a file, which is dropped after the copy, this pointer must still be
    // set.
    EXPECT_EQ(surface->DirtMaskTextureBase, base);
    ASSERT_NE(surface->DirtMaskTexture(), base);
    EXPECT_FLOAT_EQ(surface->DirtAmountTotal(), 16.0f);
    surface->CleanAllDirt();
    EXPECT_EQ(base->GetPixel8(2, 2)[1], 255);
}

// Surfaces that wake while preparing is deferred wait: at the end those still active
// prepare; one deactivated meanwhile reads nothing until it is first shown.
TEST_F(SurfaceTest, DeferredSurfacesPrepareWhenShownAndOnlyThen) {
    WriteMask();
    const std::string json = R"({"children": [{"name": "Dirty", "components": [
        {"type": "MeshRenderer"}, {"type": "CleanManager", "DirtMaskTextureBase": "Textures/Mask"}]}]})";
    // Declared outside the block because the objects are checked again after the guard has gone.
    engine::GameObject *shown = nullptr, *hidden = nullptr;
    const long long loads = engine::Resources::LoadCount();
    {
        // Waiting surfaces prepare when this guard is destroyed at the closing brace, so the
        // checks for an unprepared state have to stay inside the block.
        CleanManager::DeferPreparing defer;
        shown = Make(json);
        hidden = Make(json);
        ASSERT_TRUE(shown && hidden);
        // Deactivated while the guard is still alive, so the pass at its end skips this surface.
        hidden->Child(0)->SetActive(false);
        EXPECT_FALSE(shown->Child(0)->GetComponent<CleanManager>()->Prepared());
        EXPECT_EQ(engine::Resources::LoadCount(), loads) << "no mask read yet";
    }
    auto* shownCm = shown->Child(0)->GetComponent<CleanManager>();
    auto* hiddenCm = hidden->Child(0)->GetComponent<CleanManager>();
    EXPECT_TRUE(shownCm->Prepared());
    EXPECT_EQ(shownCm->DirtMaskTexture()->GetPixels(), FileMask().GetPixels());
    EXPECT_FALSE(hiddenCm->Prepared());
    EXPECT_EQ(hiddenCm->DirtMaskTexture(), nullptr);
    // One read for two surfaces: the hidden one has not touched its file.
    EXPECT_EQ(engine::Resources::LoadCount(), loads + 1);

    // Activation alone prepares the surface, within the call; no frame is run before the checks.
    hidden->Child(0)->SetActive(true);
    EXPECT_TRUE(hiddenCm->Prepared());
    EXPECT_FLOAT_EQ(hiddenCm->DirtAmountTotal(), shownCm->DirtAmountTotal());
    EXPECT_EQ(hiddenCm->GetMaterial()->GetTexture("_DirtMask"), hiddenCm->DirtMaskTexture());
}

TEST_F(SurfaceTest, SetUpFindsTheSurfaceOnTheDirtyChildOrItsFirstChildButNotALookOnlyOne) {
    WriteMask();
    auto* onChild = Make(R"({"children": [
        {"name": "Dirty", "components": [{"type": "MeshRenderer"}, {"type": "CleanManager", "DirtMaskTextureBase": "Textures/Mask"}]},
        {"name": "Clean"}]})");
    // Here the dirty child has no component of its own and the surface sits one level further
    // down.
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
    // A look-only component does not count as a surface to wash, so the search gives null.
    EXPECT_EQ(FindCleanManager(*lookOnly->Child(0)), nullptr);
}

TEST_F(SurfaceTest, ASurfaceWithoutAMaskIsLoggedAndReadsClean) {
    auto* go = Make(R"({"name": "Bare", "components": [{"type": "CleanManager"}]})");
    ASSERT_TRUE(go);
    auto* surface = go->GetComponent<CleanManager>();
    // Even without a base the surface has a working mask, so code that reads it does not meet a
    // null pointer.
    ASSERT_TRUE(surface->DirtMaskTexture());
    EXPECT_EQ(surface->DirtAmountTotal(), 0.0f);
    // With a total of 0 there is nothing to take a share of; the percentage must come out as 0,
    // meaning clean, rather than a division by zero.
    EXPECT_EQ(cleaning::RemainingPercent(surface->DirtAmount(), surface->DirtAmountTotal(), 30), 0);
    // Searches all the captured lines, since others may have been logged before this one.
    EXPECT_NE(std::find_if(logLines.begin(), logLines.end(),
                           [](const std::string& l) {
                               return l.find("has no dirt mask") != std::string::npos;
                           }),
              logLines.end());
}

}  // namespace
}  // namespace game::test
