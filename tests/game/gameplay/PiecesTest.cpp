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
        auto text =
            nlohmann::json::parse(std::ifstream(root / "Prefab/CleanPrefab/0_Rubbish.prefab.json"));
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
            scene["roots"][1]["children"].push_back({{"name", "DirtArrow"},
                                                     {"components", {{{"type", "DirtArrow"}}}},
                                                     {"children",
                                                      {{{"name", "Image"},
                                                        {"active", false},
                                                        {"components", {{{"type", "Image"}}}}}}}});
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
    engine::GameObject* Line() {
        return player->GetScene()->Find("MissionCanvas")->FindChild("PieceLine");
    }

    // The brush (8 x 8, washes all) over every texel of columns x0 .. x0 + 15, as hits
    // far enough apart to be accepted one after another.
    void WashBand(int x0) {
        for (int px : {x0 + 4, x0 + 12})
            for (int py = 4; py < Size; py += 8) HitTexel(px, py);
    }

    // What the mask says each piece holds now, texel by texel as the totals are made.
    std::vector<std::int64_t> Recount() {
        return cleaning::SumGreenByPiece(Mask(), cm->PieceOfTexel(), cm->Pieces().size());
    }
};

TEST_F(PiecesTest, EachPieceStartsWithTheDirtOfItsTexels) {
    Mission();
    ASSERT_EQ(cm->Pieces().size(), 3u);
    EXPECT_FLOAT_EQ(cm->Pieces()[0].total, 16.0f * Size);
    EXPECT_NEAR(cm->Pieces()[1].total, 16.0f * Size * 200.0f / 255.0f, 1e-2);
    EXPECT_FLOAT_EQ(cm->Pieces()[2].total, 0.0f);
    // The map was read into the pieces: its decoded copy is given up and reads the same again.
    ASSERT_TRUE(cm->DirtPartMap);
    EXPECT_TRUE(cm->DirtPartMap->DecodePending());
    EXPECT_EQ(cm->DirtPartMap->GetPixel8(20, 5), (engine::Texture::Rgba8{2, 0, 0, 255}));
    EXPECT_FALSE(Mask().DecodePending()) << "the working mask keeps what gets washed";
    // The band outside every piece counts for the whole object only.
    EXPECT_NEAR(cm->DirtAmountTotal(), cm->Pieces()[0].total + cm->Pieces()[1].total + 16.0f * Size,
                1e-2);
}

TEST_F(PiecesTest, PieceTotalsMatchARecountOfTheMaskAfterAScriptedWash) {
    Mission(Brush(8, 8, 128));  // a half-washing brush leaves uneven dirt to count
    for (int round = 0; round < 3; ++round)
        for (int px = 3; px < Size; px += 9)
            for (int py = 2 + round; py < Size; py += 9) HitTexel(px, py);
    ASSERT_LT(cm->DirtAmount(), 0.9f * cm->DirtAmountTotal()) << "the wash reached the quad";
    ASSERT_FALSE(pc->Won());
    const auto recount = Recount();
    for (std::size_t i = 0; i < recount.size(); ++i) {
        SCOPED_TRACE(cm->Pieces()[i].name);
        // Each piece's amount is exactly what the mask holds of it, as the whole object's is.
        EXPECT_EQ(cm->PieceAmount(i), cleaning::DirtOf(recount[i]));
        EXPECT_LE(cm->PieceAmount(i), cm->Pieces()[i].total);
    }
    EXPECT_LT(cm->PieceAmount(0), 0.9f * cm->Pieces()[0].total) << "the wash reached piece 1";
    EXPECT_GT(cm->PieceAmount(1), 0.0f);
    EXPECT_EQ(cm->GreenLeft(), cleaning::SumGreen(Mask()));
}

TEST_F(PiecesTest, APieceWashedAloneChimesOnceAndShowsItsName) {
    Mission();
    auto trace = OpenTrace();
    WashBand(0);
    Steps(1);
    EXPECT_EQ(Plays("UiAudio", "Audios/PartClean"), 1);
    ASSERT_EQ(Announced(), std::vector<int>{0});
    ASSERT_TRUE(Line() && Line()->ActiveSelf());
    EXPECT_EQ(Line()->FindChild("Text")->GetComponent<engine::ui::Text>()->GetText(),
              std::string("左") + PieceWatch::CleanSuffix);
    // The glow runs through the dirt shader's piece parameters, then fades.
    auto* m = cm->GetMaterial();
    EXPECT_FLOAT_EQ(m->GetFloat("_FlashPart"), 1.0f);
    EXPECT_GT(m->GetFloat("_FlashLevel"), 0.9f);
    Steps(static_cast<int>(PieceWatch::LineSeconds / Step) + 2);
    EXPECT_FLOAT_EQ(m->GetFloat("_FlashLevel"), 0.0f);
    EXPECT_FALSE(Line()->ActiveSelf()) << "the line goes after a moment";

    // Washing it again: nothing more.
    WashBand(0);
    Steps(5);
    EXPECT_EQ(Plays("UiAudio", "Audios/PartClean"), 1);
    auto events = TraceEvents(trace, "part_clean");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["mission"], 0);
    EXPECT_EQ(events[0]["part"], "左");
}

TEST_F(PiecesTest, APieceThatWasNeverDirtyNeverChimes) {
    Mission();
    WashBand(32);
    Steps(3);
    WashBand(32);
    Steps(3);
    EXPECT_EQ(Plays("UiAudio", "Audios/PartClean"), 0);
    EXPECT_TRUE(Announced().empty());
    WashBand(16);  // while the piece beside it does
    Steps(2);
    EXPECT_EQ(Announced(), std::vector<int>{1});
}

TEST_F(PiecesTest, APieceHalfWashedDoesNotChimeYet) {
    Mission(Brush(8, 8, 128));
    WashBand(16);
    Steps(2);
    EXPECT_GT(cm->PieceShareLeft(1), cleaning::PieceCleanShare);
    EXPECT_LT(cm->PieceShareLeft(1), 0.6f);
    EXPECT_EQ(Plays("UiAudio", "Audios/PartClean"), 0);
}

TEST_F(PiecesTest, PiecesTheWinWipesAreLeftToTheWinsFanfare) {
    Mission();
    WashBand(0);
    Steps(1);
    WashBand(48);  // the band of no piece: the object is now far past its rate
    WashBand(16);
    HitTexel(60, 60);  // the next accepted hit sees the dirt gone and wins
    ASSERT_TRUE(pc->Won());
    Steps(3);
    EXPECT_EQ(Plays("UiAudio", "Audios/PartClean"), 1) << "only the piece washed before the win";
    for (std::size_t i = 0; i < cm->Pieces().size(); ++i)
        EXPECT_EQ(cm->PieceAmount(i), 0.0f) << "the win wipes every piece";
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
