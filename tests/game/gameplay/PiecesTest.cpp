// The pieces of a mission object: their dirt kept by the stamp the way the whole object's
// is, and the chime, glow and name line when one comes clean.
#include <gtest/gtest.h>

#include "engine/render/Material.h"
#include "game/gameplay/Cleaning.h"
#include "game/gameplay/DirtArrow.h"
#include "game/gameplay/PieceWatch.h"
#include "tests/game/gameplay/GameplayFixture.h"

namespace game::test {
namespace {

// A 64 x 64 quad in four bands of 16 columns: piece "左" fully dirty, piece "中" at green
// 200, piece "净" that was never dirty, and a band that belongs to no piece.
class PiecesTest : public GameplayTest {
  protected:
    static constexpr int Size = 64;

    void SetUp() override {
        GameplayTest::SetUp();
        WriteQuadMission("Rubbish", QuadCentre, Size, Size, {0, 0, 0, 255});
        engine::Texture mask(Size, Size), parts(Size, Size, {0, 0, 0, 255});
        for (int y = 0; y < Size; ++y)
            for (int x = 0; x < Size; ++x) {
                const int band = x / 16;
                const std::uint8_t green[] = {255, 200, 0, 255};
                const std::uint8_t piece[] = {1, 2, 3, 0};
                mask.SetPixel8(x, y, {0, green[band], 0, 255});
                parts.SetPixel8(x, y, {piece[band], 0, 0, 255});
            }
        ASSERT_TRUE(mask.SavePng(root / "Textures/RubbishMask.png"));
        ASSERT_TRUE(parts.SavePng(root / "Textures/RubbishParts.png"));
        // The pieces, as the generated templates list them.
        auto text = nlohmann::json::parse(
            std::ifstream(root / "Prefab/CleanPrefab/0_Rubbish.prefab.json"));
        auto& surface = text["children"][0]["components"][2];
        surface["DirtPartMap"] = "Textures/RubbishParts";
        surface["parts"] = {{{"name", "左"}, {"centre", {-0.75, 0, 0}}, {"normal", {0, 0, -1}}},
                            {{"name", "中"}, {"centre", {-0.25, 0, 0}}, {"normal", {0, 0, -1}}},
                            {{"name", "净"}, {"centre", {0.25, 0, 0}}, {"normal", {0, 0, -1}}}};
        Write("Prefab/CleanPrefab/0_Rubbish.prefab.json", text.dump());
        editScene = [](nlohmann::json& scene) {
            scene["roots"][0]["components"].push_back(
                {{"type", "PieceWatch"},
                 {"_line", "MissionCanvas/PieceLine"},
                 {"_lineText", "MissionCanvas/PieceLine/Text"}});
            scene["roots"][0]["children"][0]["components"] = {{{"type", "Camera"}}};
            scene["roots"][1]["children"].push_back(
                {{"name", "DirtArrow"},
                 {"components", {{{"type", "DirtArrow"}}}},
                 {"children",
                  {{{"name", "Image"}, {"active", false}, {"components", {{{"type", "Image"}}}}}}}});
            scene["roots"][1]["children"].push_back(
                {{"name", "PieceLine"},
                 {"active", false},
                 {"children", {{{"name", "Text"}, {"components", {{{"type", "Text"}}}}}}}});
        };
    }

    std::vector<int> Announced() {
        auto* w = player->GetComponent<PieceWatch>();
        EXPECT_TRUE(w) << "the player carries the piece watch";
        return w ? w->Announced() : std::vector<int>{-1};
    }
    engine::GameObject* Line() { return player->GetScene()->Find("MissionCanvas")->FindChild("PieceLine"); }

    // The brush (8 x 8, washes all) over every texel of columns x0 .. x0 + 15, as hits
    // far enough apart to be accepted one after another.
    void WashBand(int x0) {
        for (int px : {x0 + 4, x0 + 12})
            for (int py = 4; py < Size; py += 8) HitTexel(px, py);
    }

    // What the mask says each piece holds now, texel by texel as the totals are made.
    std::vector<float> Recount() {
        return cleaning::SumGreenByPiece(Mask(), cm->PieceOfTexel(), cm->Pieces().size());
    }
};

TEST_F(PiecesTest, EachPieceStartsWithTheDirtOfItsTexels) {
    Mission();
    ASSERT_EQ(cm->Pieces().size(), 3u);
    EXPECT_FLOAT_EQ(cm->Pieces()[0].total, 16.0f * Size);
    EXPECT_NEAR(cm->Pieces()[1].total, 16.0f * Size * 200.0f / 255.0f, 1e-2);
    EXPECT_FLOAT_EQ(cm->Pieces()[2].total, 0.0f);
    // The band outside every piece counts for the whole object only.
    EXPECT_NEAR(cm->DirtAmountTotal, cm->Pieces()[0].total + cm->Pieces()[1].total + 16.0f * Size,
                1e-2);
}

TEST_F(PiecesTest, TheArrowFollowsTheHintAndPointsAtDirtOutOfSight) {
    Mission();
    auto* holder = player->GetScene()->Find("MissionCanvas")->FindChild("DirtArrow");
    ASSERT_TRUE(holder);
    auto* arrow = holder->GetComponent<DirtArrow>();
    auto* image = holder->FindChild("Image");
    ASSERT_TRUE(arrow && image);
    auto& eye = player->GetTransform();
    Steps(1);
    EXPECT_FALSE(arrow->Shown()) << "no arrow without the hint";

    eye.SetEulerAngles({0.0f, 150.0f, 0.0f});  // the quad behind the left shoulder
    Steps(1);
    EXPECT_FALSE(arrow->Shown());
    const float value = cm->GetMaterial()->GetFloat("_Value");
    pc->OnHintBtnClick();
    Steps(1);
    ASSERT_TRUE(arrow->Shown());
    EXPECT_TRUE(image->ActiveSelf());
    EXPECT_LT(arrow->Direction().x, -0.9f) << "turn left";
    EXPECT_EQ(arrow->Piece(), 0) << "the piece with the most dirt";

    eye.SetEulerAngles({0.0f, 0.0f, 0.0f});  // facing it again
    Steps(1);
    EXPECT_FALSE(arrow->Shown()) << "hidden once the dirt is in view";
    EXPECT_FALSE(image->ActiveSelf());

    // The hint's three pulses, then a few seconds more, then it goes.
    eye.SetEulerAngles({0.0f, -150.0f, 0.0f});
    while (pc->IsShowingHint()) Steps(1);
    Steps(static_cast<int>((DirtArrow::LingerSeconds - 0.2f) / Step));
    EXPECT_TRUE(arrow->Shown());
    EXPECT_GT(arrow->Direction().x, 0.9f) << "behind the right shoulder: turn right";
    Steps(static_cast<int>(0.4f / Step));
    EXPECT_FALSE(arrow->Shown());
    EXPECT_FLOAT_EQ(cm->GetMaterial()->GetFloat("_Value"), value)
        << "the hint's own level is back where it was";
}

}  // namespace
}  // namespace game::test
