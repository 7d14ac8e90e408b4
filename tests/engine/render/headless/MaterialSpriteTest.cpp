/*
 * Checks the values that materials and sprites hold, and how they load from JSON and PNG files.
 * Tests that need files write them into a scratch directory made for that test and removed
 * afterwards. The two loaders treat bad input differently: a malformed material yields null, while
 * a malformed sprite sidecar still yields a sprite, with default settings.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/render/Material.h"
#include "engine/render/Sprite.h"
#include "tests/common/ScratchDir.h"

namespace engine {
namespace {

class MaterialSpriteTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Log::SetQuiet(true);
        dir = ::testkit::MakeScratchDir("jw-render-ms");
    }
    void TearDown() override {
        ::testkit::RemoveScratchDir(dir);
        // The quiet flag is static and outlives the fixture, so leaving it set would silence later
        // tests in the same process.
        Log::SetQuiet(false);
    }
    void Write(const std::string& name, const std::string& text) {
        // The temporary stream closes at the end of the statement, so the text is written out
        // before the next load. Opening also truncates, which lets a test reuse one file name.
        std::ofstream(dir / name) << text;
    }

    std::filesystem::path dir;
};

TEST_F(MaterialSpriteTest, ParametersAndDefaults) {
    Material m("dirt");
    // An unset float reads as 0, so only HasFloat tells it apart from one set to 0.
    EXPECT_FALSE(m.HasFloat("_Value"));
    EXPECT_EQ(m.GetFloat("_Value"), 0.0f);
    m.SetFloat("_Value", 1.0f);
    m.SetVector("_Center", {1, 2, 0, 0});
    auto mask = std::make_shared<Texture>(4, 4);
    m.SetTexture("_DirtMask", mask);
    EXPECT_EQ(m.GetFloat("_Value"), 1.0f);
    EXPECT_EQ(m.GetVector("_Center"), glm::vec4(1, 2, 0, 0));
    EXPECT_EQ(m.GetTexture("_DirtMask"), mask);

    // A copy is its own instance; textures stay shared.
    Material copy = m;
    copy.SetFloat("_Value", 6.0f);
    EXPECT_EQ(m.GetFloat("_Value"), 1.0f);
    EXPECT_EQ(copy.GetTexture("_DirtMask"), mask);
    // Setting null removes the entry, and only in the copy: the texture is shared, the parameter
    // table is not.
    copy.SetTexture("_DirtMask", nullptr);
    EXPECT_FALSE(copy.HasTexture("_DirtMask"));
    EXPECT_TRUE(m.HasTexture("_DirtMask"));
}

TEST_F(MaterialSpriteTest, FromJsonReadsEverySection) {
    auto j =
        nlohmann::json::parse(R"({"shader": "guidemask", "floats": {"_SliderX": 110, "_Mode": 0},
        "vectors": {"_Center": [10, 20]}, "colors": {"_Color": [0, 0, 0]}})");
    auto m = Material::FromJson(j, "test");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->Shader(), "guidemask");
    EXPECT_EQ(m->GetFloat("_SliderX"), 110.0f);
    // Two components were given; the missing z and w become 0.
    EXPECT_EQ(m->GetVector("_Center"), glm::vec4(10, 20, 0, 0));
    EXPECT_EQ(m->GetColor("_Color"), glm::vec4(0, 0, 0, 1)) << "a colour's missing alpha is 1";
}

TEST_F(MaterialSpriteTest, MalformedMaterialsLoadAsNothing) {
    // All of these parse as JSON but have the wrong shape: an array at the root, a number for the
    // shader, text for a float, five vector components, a number for a texture.
    const char* bad[] = {R"([1, 2])", R"({"shader": 3})", R"({"floats": {"_Value": "high"}})",
                         R"({"vectors": {"_Center": [1, 2, 3, 4, 5]}})",
                         R"({"textures": {"_MainTex": 7}})"};
    for (const char* text : bad)
        EXPECT_EQ(Material::FromJson(nlohmann::json::parse(text), "test"), nullptr) << text;
    Write("broken.material.json", "{\"shader\": ");
    EXPECT_EQ(Material::LoadFile(dir / "broken.material.json"), nullptr);
    EXPECT_EQ(Material::LoadFile(dir / "absent.material.json"), nullptr);
    Write("ok.material.json", R"({"shader": "standard", "colors": {"_Color": [1, 0, 0, 1]}})");
    auto ok = Material::LoadFile(dir / "ok.material.json");
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->GetColor("_Color"), glm::vec4(1, 0, 0, 1));
}

TEST_F(MaterialSpriteTest, SpriteReadsItsSidecar) {
    Texture(40, 20).SavePng(dir / "Panel.png");
    Write("Panel.sprite.json", R"({"border": [10, 4, 6, 8], "pixelsPerUnit": 2})");
    auto s = Sprite::LoadFile(dir / "Panel.png");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->border, glm::vec4(10, 4, 6, 8));
    EXPECT_TRUE(s->HasBorder());
    // 40 x 20 texels at 2 pixels per unit make 20 x 10 units.
    EXPECT_EQ(s->NativeSize(), glm::vec2(20, 10));
    EXPECT_EQ(s->Uv(), glm::vec4(0, 0, 1, 1));
    EXPECT_EQ(s->rect, (TexelRect{0, 0, 40, 20}));
}

TEST_F(MaterialSpriteTest, BadSidecarIsIgnoredNotFatal) {
    // Covers broken syntax, too few borders, borders of 30 + 30 on an image 40 wide, a negative
    // border and a zero scale.
    const char* bad[] = {"{not json", R"({"border": [1, 2, 3]})", R"({"border": [30, 0, 30, 0]})",
                         R"({"border": [1, -2, 3, 4]})", R"({"pixelsPerUnit": 0})"};
    Texture(40, 20).SavePng(dir / "Icon.png");
    for (const char* text : bad) {
        Write("Icon.sprite.json", text);
        auto s = Sprite::LoadFile(dir / "Icon.png");
        ASSERT_TRUE(s) << text;
        EXPECT_FALSE(s->HasBorder()) << text;
        EXPECT_EQ(s->pixelsPerUnit, 1.0f) << text;
    }
    EXPECT_EQ(Sprite::LoadFile(dir / "Missing.png"), nullptr);
}

TEST_F(MaterialSpriteTest, SubRectSpriteUv) {
    Sprite s;
    s.texture = std::make_shared<Texture>(100, 50);
    s.rect = {25, 10, 50, 20};
    // The result holds two corners, not a corner and a size: 25/100 and 10/50, then (25 + 50)/100
    // and (10 + 20)/50.
    EXPECT_EQ(s.Uv(), glm::vec4(0.25f, 0.2f, 0.75f, 0.6f));
    EXPECT_EQ(Sprite::FromTexture(nullptr), nullptr);
}

}  // namespace
}  // namespace engine
