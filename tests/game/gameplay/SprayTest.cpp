// Washing through the controller: the fan, the distance rule, the progress shown, the win
// and the spray tick, in a hand-built scene on the virtual clock.

#include <cmath>
#include <glm/trigonometric.hpp>

#include "GameplayFixture.h"
#include "game/data/Constants.h"
#include "game/gameplay/Cleaning.h"

namespace game::test {
namespace {

const std::string Smoke(Constants::PathSmokeParticlePrefab);
const std::string Smoke2(Constants::PathSmokeParticlePrefab_2);

class SprayTest : public GameplayTest {};

TEST_F(SprayTest, StraightJetStampsOnceAndEveryRaySpawnsTwoSmokes) {
    Mission();
    ASSERT_EQ(pc->SprayAngle(), 0.0f);
    const long long uploads = Mask().UploadCount();

    pc->DrawRay(pc->SprayAngle());
    // Eight rays on one texel: the first stamps, the other seven are too close to it.
    EXPECT_EQ(Mask().UploadCount(), uploads + 1);
    EXPECT_EQ(CountGreen(Mask(), 0), 64) << "one 8 x 8 stamp";
    // Centred on texel (32, 32): x and y 28 .. 35.
    EXPECT_EQ(GreenAt(28, 28), 0);
    EXPECT_EQ(GreenAt(35, 35), 0);
    EXPECT_NE(GreenAt(27, 32), 0);
    EXPECT_NE(GreenAt(36, 32), 0);
    EXPECT_EQ(SpawnCounter::spawns, 16);
    EXPECT_EQ(ActiveRoots(Smoke), 8);
    EXPECT_EQ(ActiveRoots(Smoke2), 8);

    // The smoke hands itself back when its effect ends.
    Steps(40);
    EXPECT_EQ(ActiveRoots(Smoke), 0);
    EXPECT_EQ(ObjectPool::GetInstance().IdleCount(Smoke), 8u);
    EXPECT_EQ(ObjectPool::GetInstance().IdleCount(Smoke2), 8u);

    // The same aim again: no stamp at all (the last accepted texel is the same), but the
    // smoke still comes, all of it from the pool.
    pc->DrawRay(pc->SprayAngle());
    EXPECT_EQ(Mask().UploadCount(), uploads + 1);
    EXPECT_EQ(SpawnCounter::spawns, 32);
    EXPECT_EQ(Roots(Smoke).size(), 8u);
    EXPECT_EQ(Roots(Smoke2).size(), 8u);
    EXPECT_EQ(ObjectPool::GetInstance().IdleCount(Smoke), 0u);
}

// The widest fan held still on one spot: every stamp of a tick goes up in one upload; the
// first ticks wash the spot as far as the brush goes, later ones find nothing left to take
// and the total stays where the mask is, however long the button is held.
TEST_F(SprayTest, HoldingStillOnAWashedSpotDoesNotLowerTheTotal) {
    Mission(Brush(8, 8, 128));
    pc->OnNozzleBtnClick(3);
    const long long uploads = Mask().UploadCount();
    pc->DrawRay(pc->SprayAngle());
    EXPECT_GT(CountGreen(Mask(), 128), 64) << "more than one stamp in the tick";
    EXPECT_EQ(Mask().UploadCount(), uploads + 1) << "and one upload for all of them";
    EXPECT_TRUE(Mask().Dirty().Empty());
    for (int tick = 1; tick < 12; ++tick) pc->DrawRay(pc->SprayAngle());
    EXPECT_EQ(Mask().UploadCount(), uploads + 12);
    ASSERT_LT(cm->DirtAmount(), cm->DirtAmountTotal());
    EXPECT_EQ(cm->GreenLeft(), cleaning::SumGreen(Mask()));

    const float settled = cm->DirtAmount();
    const auto pixels = Mask().GetPixels();
    for (int tick = 0; tick < 300; ++tick) pc->DrawRay(pc->SprayAngle());
    ASSERT_EQ(Mask().GetPixels(), pixels) << "nothing left that this brush washes";
    EXPECT_EQ(cm->DirtAmount(), settled);
    EXPECT_EQ(cm->GreenLeft(), cleaning::SumGreen(Mask()));
}

TEST_F(SprayTest, SmokeSitsJustOffTheHitFacingAlongTheNormal) {
    Mission();
    HitTexel(20, 40);
    auto smokes = Roots(Smoke);
    auto smokes2 = Roots(Smoke2);
    ASSERT_EQ(smokes.size(), 1u);
    ASSERT_EQ(smokes2.size(), 1u);
    glm::vec3 hit = TexelPoint(quad, 20, 40);
    glm::vec3 at = smokes[0]->GetTransform().Position();
    // hit + 0.02 * normal (toward the player, -Z) + three draws from [0, 0.1]
    glm::vec3 offset = at - (hit + glm::vec3(0, 0, -0.02f));
    for (int i = 0; i < 3; ++i) {
        EXPECT_GE(offset[i], -1e-4f) << i;
        EXPECT_LE(offset[i], 0.1f + 1e-4f) << i;
    }
    EXPECT_EQ(smokes2[0]->GetTransform().Position(), at);
    glm::vec3 facing = smokes[0]->GetTransform().Forward();
    EXPECT_NEAR(facing.z, -1.0f, 1e-4f);
    EXPECT_NEAR(smokes2[0]->GetTransform().Forward().z, -1.0f, 1e-4f);
}

TEST_F(SprayTest, AMissFiresNothingAndSpawnsNothing) {
    Mission();
    const long long uploads = Mask().UploadCount();
    pc->CheckRay(PlayerStart, {0, 0, -1});                       // behind the player
    pc->CheckRay(PlayerStart + glm::vec3(0, 0, -4), {0, 0, 1});  // 6 units away: out of reach
    EXPECT_EQ(SpawnCounter::spawns, 0);
    EXPECT_EQ(Mask().UploadCount(), uploads);
}

// The fan is spread about the player's own up (horizontal) or right (vertical) axis, with
// the player turned and the gun's spray point rolled: neither the world's axes nor the
// gun's may be used.
struct FanCase {
    const char* name;
    float angle;
    bool vertical;
    std::vector<float> degrees;  // ray k's turn, in ray order
};

TEST_F(SprayTest, FanDirectionsForEveryNozzleAndPlaneFollowThePlayer) {
    const FanCase cases[] = {
        {"straight jet", 0.0f, false, {0}},
        {"10, horizontal", 10.0f, false, {-4, -3, -2, -1, 0, 1, 2, 3}},
        {"20, horizontal (2.5 truncated to 2)", 20.0f, false, {-8, -6, -4, -2, 0, 2, 4, 6}},
        {"30, horizontal: 12 left, 9 right", 30.0f, false, {-12, -9, -6, -3, 0, 3, 6, 9}},
        {"straight jet, vertical flag", 0.0f, true, {0}},
        {"10, vertical", 10.0f, true, {-4, -3, -2, -1, 0, 1, 2, 3}},
        {"20, vertical", 20.0f, true, {-8, -6, -4, -2, 0, 2, 4, 6}},
        {"30, vertical: 12 up, 9 down", 30.0f, true, {-12, -9, -6, -3, 0, 3, 6, 9}},
    };
    // The mission's board two units in front of the turned player; off-centre by a
    // fraction of a texel so no hit lands on a texel border.
    const glm::vec2 shift{0.002f, 0.002f};
    const glm::vec3 turn{20.0f, 35.0f, 0.0f};
    const glm::quat facing = engine::QuatFromEuler(turn);
    WriteQuadMission("Board", PlayerStart + facing * glm::vec3(shift.x, shift.y, 2.0f), 512, 512,
                     {0, 255, 0, 255}, turn);
    Mission(Brush(1, 1, 0));
    player->GetTransform().SetEulerAngles(turn);
    auto& mask = *cm->DirtMaskTexture();
    pc->OnNozzleBtnClick(1);  // a fan nozzle, so the plane can be turned

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (pc->IsVertical() != c.vertical) pc->RotateNozzle();
        ASSERT_EQ(pc->IsVertical(), c.vertical);
        // The spray point's own roll plays no part: the plane is the player's.
        GunInHand()->_sprayPos->SetLocalEulerAngles({0.0f, 0.0f, 90.0f});
        // The last accepted texel far off in a corner, then a fresh mask.
        HitTexel(500, 500);
        mask.Fill({0, 255, 0, 255});
        pc->DrawRay(c.angle);

        // Every washed texel, in ray order (rays run left to right, or top to bottom).
        std::vector<glm::ivec2> washed;
        for (int y = 0; y < 512; ++y)
            for (int x = 0; x < 512; ++x)
                if (mask.GetPixel8(x, y)[1] == 0) washed.push_back({x, y});
        if (c.vertical)
            std::sort(washed.begin(), washed.end(), [](auto a, auto b) { return a.y > b.y; });
        else
            std::sort(washed.begin(), washed.end(), [](auto a, auto b) { return a.x < b.x; });
        ASSERT_EQ(washed.size(), c.degrees.size());
        for (std::size_t k = 0; k < washed.size(); ++k) {
            // Back from the texel to the board's point in the player's frame.
            float x = 2.0f * (static_cast<float>(washed[k].x) + 0.5f) / 512.0f - 1.0f + shift.x;
            float y = 2.0f * (static_cast<float>(washed[k].y) + 0.5f) / 512.0f - 1.0f + shift.y;
            if (c.vertical) {
                EXPECT_NEAR(std::abs(x), 0.0f, 0.01f)
                    << "ray " << k << " stays in the vertical plane";
                EXPECT_NEAR(glm::degrees(std::atan(-y / 2.0f)), c.degrees[k], 0.25f) << "ray " << k;
            } else {
                EXPECT_NEAR(std::abs(y), 0.0f, 0.01f)
                    << "ray " << k << " stays in the horizontal plane";
                EXPECT_NEAR(glm::degrees(std::atan(x / 2.0f)), c.degrees[k], 0.25f) << "ray " << k;
            }
        }
    }
}

// Hits in order, each with whether the distance rule lets it through.
TEST_F(SprayTest, DistanceRuleAgainstTheLastAcceptedTexelStartingAtTexelZero) {
    Mission();
    struct Hit {
        glm::ivec2 texel;
        bool accepted;
    };
    const Hit hits[] = {
        {{3, 3}, false},   // 6 from the start value (0, 0): the mission's first hit is dropped
        {{6, 0}, false},   // 6
        {{0, 6}, false},   // 6
        {{4, 3}, true},    // 7
        {{10, 3}, false},  // 6 from (4, 3)
        {{11, 3}, true},   // 7
        {{11, 3}, false},  // the same texel
        {{8, 7}, true},    // 3 + 4
        {{40, 40}, true},  // far away
        {{37, 44}, true},  // 3 + 4 from (40, 40), not compared with older hits
    };
    long long uploads = Mask().UploadCount();
    int spawns = 0;
    for (const auto& h : hits) {
        SCOPED_TRACE(testing::Message() << "texel " << h.texel.x << ", " << h.texel.y);
        const float dirtBefore = cm->DirtAmount();
        HitTexel(h.texel.x, h.texel.y);
        spawns += 2;
        EXPECT_EQ(SpawnCounter::spawns, spawns) << "smoke comes whether or not it paints";
        EXPECT_EQ(Mask().UploadCount(), uploads + (h.accepted ? 1 : 0));
        if (h.accepted) {
            EXPECT_LT(cm->DirtAmount(), dirtBefore);
        } else {
            EXPECT_EQ(cm->DirtAmount(), dirtBefore);
        }
        uploads = Mask().UploadCount();
    }
}

TEST_F(SprayTest, DroppedFirstHitShowsNoProgressAndPaintsNothing) {
    Mission();
    progressText->SetText("100%");
    progressFill->SetFillAmount(1.0f);
    const auto before = Mask().GetPixels();
    HitTexel(2, 1);
    EXPECT_EQ(Mask().GetPixels(), before);
    EXPECT_EQ(progressText->GetText(), "100%");
    EXPECT_EQ(pc->Remaining(), 100);
    EXPECT_EQ(SpawnCounter::spawns, 2);
}

TEST_F(SprayTest, StampNearTheEdgeWashesOnlyTexelsOnTheMask) {
    Mission();
    const float total = cm->DirtAmountTotal();
    ASSERT_FLOAT_EQ(total, 64.0f * 64.0f);
    HitTexel(62, 62);  // the 8 x 8 brush covers 58..65 on both axes: 6 x 6 on the mask
    EXPECT_FLOAT_EQ(cm->DirtAmount(), total - 36.0f);
    EXPECT_EQ(cm->GreenLeft(), cm->GreenTotal() - 36 * 255);
    EXPECT_EQ(CountGreen(Mask(), 0), 36);
    EXPECT_EQ(GreenAt(57, 63), 255);
    EXPECT_EQ(Mask().GetPixel8(63, 63), (engine::Texture::Rgba8{0, 0, 0, 255}));
    EXPECT_EQ(Mask().GetPixel8(57, 57), MaskFill) << "outside the stamp every channel stays";
    EXPECT_TRUE(Mask().Dirty().Empty()) << "the stamp was uploaded";
    EXPECT_EQ(Mask().LastUpload(), (engine::TexelRect{58, 58, 6, 6}))
        << "only the changed rectangle";
}

// Rate 30 (mission 0): the left half washed reads 29 % on the next hit, the rest washed
// reads 0 % and wins only on the hit after the one whose stamp took the dirt away.
TEST_F(SprayTest, BarAndLabelLagOneStampBehindAndTheWinComesInOrder) {
    Mission(Brush(32, 64, 0));
    // 37.9 s on the mission clock before the washing starts.
    while (pc->Seconds() < 37.9f) Steps(1);
    auto trace = OpenTrace();
    ASSERT_EQ(Constants::MissonRate[0], 30);
    ASSERT_EQ(gm->State().MissionIndex(), 0);
    pc->SetDir({0, 0, 1});
    ASSERT_TRUE(pc->IsWalking());
    audio->ClearHistory();

    HitTexel(16, 32);  // washes x 0..31 after showing the dirt it found
    EXPECT_EQ(progressText->GetText(), "100%");
    EXPECT_FLOAT_EQ(progressFill->FillAmount(), 1.0f);
    EXPECT_FLOAT_EQ(cm->DirtAmount(), 2048.0f);

    HitTexel(48, 32);  // shows half cleaned, then washes x 32..63
    EXPECT_EQ(progressText->GetText(), "29%");
    EXPECT_FLOAT_EQ(progressFill->FillAmount(), 0.29f);
    EXPECT_FLOAT_EQ(cm->DirtAmount(), 0.0f);
    EXPECT_FALSE(pc->Won()) << "the washed-off dirt is only seen by the next hit";

    HitTexel(48, 50);
    EXPECT_EQ(progressText->GetText(), "0%");
    EXPECT_FLOAT_EQ(progressFill->FillAmount(), 0.0f);
    EXPECT_TRUE(pc->Won());
    EXPECT_EQ(CountGreen(Mask(), 0), 64 * 64) << "the mask is cleared";
    EXPECT_EQ(cm->DirtAmount(), 0.0f);
    EXPECT_EQ(gm->State().MissionTime(), 37);
    EXPECT_TRUE(victory->IsPlaying());
    EXPECT_FALSE(pc->IsWalking()) << "the win stops walking";
    EXPECT_EQ(Plays("WinAudio", "Audios/Win"), 1);
    EXPECT_TRUE(Mask().Dirty().Empty()) << "the cleared mask went up with the win's stamp";

    // After the win: smoke and 0 %, but no texel changes and no second win.
    const auto cleared = Mask().GetPixels();
    const long long uploads = Mask().UploadCount();
    HitTexel(10, 10);
    HitTexel(30, 10);
    EXPECT_EQ(progressText->GetText(), "0%");
    EXPECT_EQ(Mask().GetPixels(), cleared);
    EXPECT_EQ(Mask().UploadCount(), uploads);
    EXPECT_EQ(Plays("WinAudio", "Audios/Win"), 1);
    EXPECT_EQ(SpawnCounter::spawns, 10);

    // The victory effect's end opens the win panel.
    EXPECT_NE(gm->GetPanelState(), PanelState::Win);
    Steps(30);
    EXPECT_FALSE(victory->IsPlaying());
    EXPECT_EQ(gm->GetPanelState(), PanelState::Win);

    auto wins = TraceEvents(trace, "win");
    ASSERT_EQ(wins.size(), 1u);
    EXPECT_EQ(wins[0]["mission"], 0);
    EXPECT_EQ(wins[0]["seconds"], 37);
    std::vector<int> shown;
    for (auto& e : TraceEvents(trace, "progress")) shown.push_back(e["remaining"].get<int>());
    EXPECT_EQ(shown, (std::vector<int>{29, 0}));
}

TEST_F(SprayTest, WalkingAgainAfterTheWinNeedsTheStickAgain) {
    Mission(Brush(64, 64, 0));
    pc->SetDir({1, 0, 0});
    HitTexel(32, 32);
    HitTexel(10, 10);
    ASSERT_TRUE(pc->Won());
    EXPECT_FALSE(pc->IsWalking());
    joystick->InitJoystick();
    joystick->OnTouchAreaClickDown(Pointer(KnobRest));
    joystick->OnTouchAreaDrag(Pointer(KnobRest + glm::vec2(0, 120)));
    EXPECT_TRUE(pc->IsWalking());
}

TEST_F(SprayTest, AMaskWithoutDirtReadsCleanAtTheFirstHit) {
    WriteQuadMission("Empty", {0.0f, 1.0f, 1.5f}, 16, 16, {0, 0, 0, 255});
    Mission();
    ASSERT_EQ(cm->DirtAmountTotal(), 0.0f);
    pc->CheckRay(PlayerStart, {0, 0, 1});
    EXPECT_EQ(progressText->GetText(), "0%");
    EXPECT_EQ(progressFill->FillAmount(), 0.0f);
    EXPECT_TRUE(pc->Won());
}

// --- the spray tick ----------------------------------------------------------------

// Button held from after step `press` to after step `release` (0: never); the steps at
// which a fan fires. Step 1 is the set-up frame's; a held button fires on every seventh.
struct CadenceCase {
    const char* name;
    int press, release;
    std::vector<int> fans;
};

class SprayCadenceTest : public GameplayTest, public ::testing::WithParamInterface<CadenceCase> {};

TEST_P(SprayCadenceTest, FansFireOnTicksThatFindTheButtonHeld) {
    const auto& c = GetParam();
    Mission();
    std::vector<int> fans;
    for (int step = 1; step <= 30; ++step) {
        if (step > 1) {
            int before = SpawnCounter::spawns;
            engine.Frame(Step);
            if (SpawnCounter::spawns != before) {
                EXPECT_EQ(SpawnCounter::spawns - before, 16) << "step " << step;
                fans.push_back(step);
            }
        }
        if (step == c.press) pc->OnSprayButtonDown(Pointer({1500, 300}));
        if (step == c.release) pc->OnSprayButtonUp();
    }
    EXPECT_EQ(fans, c.fans);
}

INSTANTIATE_TEST_SUITE_P(
    Ticks, SprayCadenceTest,
    ::testing::Values(CadenceCase{"held from the start", 1, 0, {7, 14, 21, 28}},
                      CadenceCase{
                          "pressed after the first tick waits for the next", 7, 0, {14, 21, 28}},
                      CadenceCase{"pressed one step before a tick", 13, 0, {14, 21, 28}},
                      CadenceCase{"released between ticks fires nothing more", 3, 10, {7}},
                      CadenceCase{"pressed and released between ticks fires nothing", 8, 12, {}},
                      CadenceCase{"never pressed", 0, 0, {}}),
    [](const ::testing::TestParamInfo<CadenceCase>& row) {
        std::string n = row.param.name;
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

}  // namespace
}  // namespace game::test
