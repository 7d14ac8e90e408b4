// The gun in hand, the four nozzle buttons, the nozzle turn and the spray button.

#include <algorithm>
#include <cmath>
#include <glm/gtx/quaternion.hpp>

#include "GameplayFixture.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "game/data/Constants.h"

namespace game::test {
namespace {

// Helpers for reaching the gun and the buttons. They dereference what they look up, so Mission()
// or another set-up has to build the scene first. Nozzles can be chosen in two ways: Press() goes
// through the button and its lock, while calling OnNozzleBtnClick on the controller chooses even a
// locked one.
class NozzleTest : public GameplayTest {
  protected:
    // Looked up again on each call instead of being stored, since a test may replace the gun.
    WaterGun& Gun() { return *GunInHand(); }
    engine::Transform& SprayPoint() { return *Gun()._sprayPos.Get(); }
    // The clip the spray plays with the nozzle chosen now.
    std::string SprayClip() {
        // Finds the clip by really pressing and releasing the spray button. That leaves entries in
        // the audio history and ends a spray in progress, so call it outside any counting of
        // sounds.
        pc->OnSprayButtonDown(Pointer({1500, 300}));
        auto clip = Channel("AudioSource")->Clip();
        pc->OnSprayButtonUp();
        return clip ? clip->Path() : "";
    }
    engine::GameObject& Jet() { return *Gun()._spray_0.Get(); }
    engine::GameObject& Fan() { return *Gun()._spray_1.Get(); }
    NozzleBtn& Button(int i) {
        return *nozzleParent->Child(static_cast<std::size_t>(i))->GetComponent<NozzleBtn>();
    }
    engine::GameObject* Part(int i, const char* child) {
        return nozzleParent->Child(static_cast<std::size_t>(i))->FindChild(child);
    }
    // Presses the UI button itself, so a locked nozzle asks for its video here and is not chosen
    // directly.
    void Press(int i) {
        nozzleParent->Child(static_cast<std::size_t>(i))
            ->GetComponent<engine::ui::Button>()
            ->Press();
    }
    // One entry per button, true where the lock picture is showing.
    std::vector<bool> Locks() {
        std::vector<bool> out;
        for (int i = 0; i < 4; ++i) out.push_back(Part(i, "Lock")->ActiveSelf());
        return out;
    }
    std::vector<bool> Selected() {
        std::vector<bool> out;
        for (int i = 0; i < 4; ++i) out.push_back(Part(i, "SelectImg")->ActiveSelf());
        return out;
    }
    // The widest fan with its plane turned upright or flat and the turn done; returns the
    // spray point's resting angles.
    glm::vec3 FanInPlane(bool vertical) {
        pc->OnNozzleBtnClick(3);
        // The plane carries over from an earlier fan, so a turn is made only when it differs from
        // the one wanted. Turning without looking would flip a plane that is already right.
        if (pc->IsVertical() != vertical) pc->RotateNozzle();
        // 15 steps are 0.3 s, past the end of the 0.2 s turn.
        Steps(15);
        return {0, 0, vertical ? 90.0f : 0.0f};
    }
    // Degrees between the spray point's local rotation and `euler`.
    float AngleFrom(glm::vec3 euler) {
        // The rotation left over after undoing `euler`; its angle is the distance between the two.
        // This avoids comparing Euler angles, where one rotation can be written in several ways.
        glm::quat d = glm::inverse(engine::QuatFromEuler(euler)) * SprayPoint().LocalRotation();
        return glm::degrees(glm::angle(glm::normalize(d)));
    }
    // The expected highlight when just nozzle `i` is chosen; `i` must be 0 to 3.
    static constexpr std::array<bool, 4> Only(int i) {
        std::array<bool, 4> a{};
        a[static_cast<std::size_t>(i)] = true;
        return a;
    }
    // Turns the array into the vector type that Locks() and Selected() return, so that they can be
    // compared.
    static std::vector<bool> V(std::array<bool, 4> a) {
        return std::vector<bool>(a.begin(), a.end());
    }
};

TEST_F(NozzleTest, SetUpBuildsTheGunAndFourButtonsWithTheLastTwoLocked) {
    Mission();
    auto* gunPos = player->FindChild("Main Camera/GunPos");
    ASSERT_EQ(gunPos->ChildCount(), 1u);
    auto* gun = gunPos->Child(0);
    EXPECT_EQ(gun->Name(), "WaterGun_0") << "the copy suffix is cut off";
    EXPECT_EQ(gun->GetTransform().LocalPosition(), glm::vec3(0.0f));
    EXPECT_EQ(gm->State().WaterGunIndex(), 0);
    EXPECT_EQ(pc->SprayAngle(), 0.0f);
    EXPECT_EQ(SprayClip(), Constants::PathAudio_A);
    EXPECT_EQ(Gun()._sprayAngle, WaterGun::SprayAngle::Angle_0);
    // SprayClip() above pressed and released the button, so these also show that a release leaves
    // both spray effects off.
    EXPECT_FALSE(Jet().ActiveSelf());
    EXPECT_FALSE(Fan().ActiveSelf());

    ASSERT_EQ(nozzleParent->ChildCount(), 4u);
    ASSERT_EQ(pc->NozzleBtns().size(), 4u);
    EXPECT_EQ(Locks(), (std::vector<bool>{false, false, true, true}));
    EXPECT_EQ(Selected(), V(Only(0)));
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Button(i).Index(), i);
        EXPECT_EQ(Button(i).IsUnlocked(), i < 2);
        auto* img = Part(i, "NozzleImg")->GetComponent<engine::ui::Image>();
        ASSERT_TRUE(img->sprite) << "Sprites/WaterGun/Nozzle_" << i;
        // The picture takes its size from the sprite: 40 by 30 for the first nozzle, up to 70 by
        // 30 for the last.
        EXPECT_EQ(img->Rect()->SizeDelta(), glm::vec2(40 + 10 * i, 30)) << "the sprite's own size";
    }
}

// A straight jet has no plane to turn. The rotate button still gives its sound, but the flags, the
// tween and the spray point's rotation stay as they were.
TEST_F(NozzleTest, RotatingTheStraightJetOnlyPlaysTheNozzleSound) {
    Mission();
    audio->ClearHistory();
    pc->RotateNozzle();
    EXPECT_EQ(Plays("UiAudio", "Audios/Nozzle"), 1);
    EXPECT_FALSE(pc->IsVertical());
    EXPECT_FALSE(Gun()._isVertical);
    Steps(15);
    EXPECT_FALSE(engine::Tweens::IsTweening(&SprayPoint()));
    EXPECT_NEAR(AngleFrom({0, 0, 0}), 0.0f, 1e-3f);
}

// One choice after another, each row the state it leaves once the nozzle's turn is over.
struct NozzleStep {
    const char* action;  // "0".."3": a nozzle's action; "R": the rotate button
    float angle;
    bool vertical;
    WaterGun::SprayAngle kind;
    float fanScale;  // _spray_1's x scale
    float roll;      // the spray point's local roll after the turn
};

// The plane belongs to the fans: it passes from one fan to the next, and choosing the straight jet
// resets it to horizontal. The fan's width is its x scale, 0.3, 0.6 or 1.0 for 10, 20 or 30
// degrees.
TEST_F(NozzleTest, NozzleChoicesAndTurnsCarryThePlaneBetweenFansOnly) {
    using A = WaterGun::SprayAngle;
    const NozzleStep steps[] = {
        {"1", 10, false, A::Angle_10, 0.3f, 0},
        {"R", 10, true, A::Angle_10, 0.3f, 90},
        {"3", 30, true, A::Angle_30, 1.0f, 90},  // vertical carried over
        {"2", 20, true, A::Angle_20, 0.6f, 90},
        {"R", 20, false, A::Angle_20, 0.6f, 0},
        {"R", 20, true, A::Angle_20, 0.6f, 90},
        {"0", 0, false, A::Angle_0, 0.6f, 0},  // the straight jet makes it horizontal
        {"R", 0, false, A::Angle_0, 0.6f, 0},
        {"1", 10, false, A::Angle_10, 0.3f, 0},  // and the next fan starts horizontal
    };
    Mission();
    // Kept outside the loop because a turn does not change the choice: after an "R" row the index
    // of the last chosen nozzle is still expected.
    int index = 0;
    for (const auto& s : steps) {
        SCOPED_TRACE(testing::Message() << "after " << s.action);
        audio->ClearHistory();
        if (s.action[0] == 'R') {
            pc->RotateNozzle();
            EXPECT_EQ(Plays("UiAudio", "Audios/Nozzle"), 1);
        } else {
            // The digit character becomes its number, so "3" gives 3.
            index = s.action[0] - '0';
            pc->OnNozzleBtnClick(index);
            EXPECT_EQ(Plays("UiAudio", "Audios/ButtonClick_1"), 1);
        }
        Steps(15);  // the 0.2 s turn
        EXPECT_EQ(pc->SprayAngle(), s.angle);
        EXPECT_EQ(pc->IsVertical(), s.vertical);
        EXPECT_EQ(Gun()._sprayAngle, s.kind);
        // The gun's own flag is compared for fans only; on the straight jet the plane is checked
        // through the controller.
        if (s.kind != A::Angle_0) {
            EXPECT_EQ(Gun()._isVertical, s.vertical);
        }
        // The straight jet leaves the fan's scale untouched, which is why its rows still expect
        // the 0.6 of the 20 degree fan before them.
        EXPECT_FLOAT_EQ(Fan().GetTransform().LocalScale().x, s.fanScale);
        EXPECT_NEAR(AngleFrom({0, 0, s.roll}), 0.0f, 0.01f);
        EXPECT_EQ(pc->NozzleIndex(), index);
        EXPECT_EQ(Selected(), V(Only(index)));
    }
    const std::string sounds[] = {"Audios/Audio_A", "Audios/Audio_B", "Audios/Audio_C",
                                  "Audios/Audio_D"};
    for (int i = 0; i < 4; ++i) {
        pc->OnNozzleBtnClick(i);
        EXPECT_EQ(SprayClip(), sounds[i]);
    }
    pc->OnNozzleBtnClick(7);  // not a nozzle: only the choice moves
    EXPECT_EQ(pc->NozzleIndex(), 7);
    // The angle is still that of nozzle 3, the last one chosen in the loop above. With no button
    // at index 7, nothing is highlighted.
    EXPECT_EQ(pc->SprayAngle(), 30.0f);
    EXPECT_EQ(Selected(), (std::vector<bool>{false, false, false, false}));
}

TEST_F(NozzleTest, TheTurnMovesOverAFifthOfASecond) {
    Mission();
    pc->OnNozzleBtnClick(1);
    pc->RotateNozzle();
    Steps(5);  // 0.1 s in
    float midway = AngleFrom({0, 0, 0});
    // Halfway through the turn the roll must be clearly between 0 and 90. The bounds are wide so
    // that the test does not depend on the exact curve of the motion.
    EXPECT_GT(midway, 10.0f);
    EXPECT_LT(midway, 80.0f);
    // 5 + 8 steps make 0.26 s, so the 0.2 s turn is over.
    Steps(8);
    EXPECT_NEAR(AngleFrom({0, 0, 90}), 0.0f, 0.01f);
    // Rolling about the forward axis leaves the rays' direction alone.
    EXPECT_NEAR(glm::dot(SprayPoint().Forward(), player->GetTransform().Forward()), 1.0f, 1e-5f);
}

// The shake swings the jet along the fan it sprays: sideways in a flat fan, up and down in
// an upright one, never across it.
TEST_F(NozzleTest, SprayingAFanShakesTheJetAlongTheFanUntilReleased) {
    Mission();
    for (bool vertical : {false, true}) {
        SCOPED_TRACE(vertical ? "vertical" : "horizontal");
        FanInPlane(vertical);
        pc->OnSprayButtonDown(Pointer({1500, 300}));
        EXPECT_TRUE(Fan().ActiveSelf());
        EXPECT_FALSE(Jet().ActiveSelf());
        // The largest swing seen in either direction, started again for each plane.
        float along = 0.0f, across = 0.0f;
        // Frames of a 60 Hz display: a 0.01 s cycle seen at 0.02 s steps is always at its end.
        for (int i = 0; i < 30; ++i) {
            engine.Frame(1.0f / 60.0f);
            // The jet's direction in the gun's frame: x is sideways, y up.
            glm::vec3 jet = SprayPoint().LocalRotation() * glm::vec3(0, 0, 1);
            // For a unit vector the arcsine of a component is its angle away from straight ahead.
            // The clamp keeps a value that rounding pushed just over 1 from giving NaN.
            float sideways = glm::degrees(std::asin(std::clamp(jet.x, -1.0f, 1.0f)));
            float upDown = glm::degrees(std::asin(std::clamp(jet.y, -1.0f, 1.0f)));
            // Which component lies along the fan depends on its plane: up and down in an upright
            // fan, sideways in a flat one.
            along = std::max(along, std::abs(vertical ? upDown : sideways));
            across = std::max(across, std::abs(vertical ? sideways : upDown));
        }
        EXPECT_GT(along, 0.5f) << "the jet swings along the fan";
        EXPECT_LE(along, 3.0f + 1e-3f) << "by at most 3 degrees";
        EXPECT_LT(across, 1e-3f) << "and never across it";
        EXPECT_TRUE(engine::Tweens::IsTweening(&SprayPoint())) << "without end";
        pc->OnSprayButtonUp();
        EXPECT_FALSE(engine::Tweens::IsTweening(&SprayPoint()));
        EXPECT_FALSE(Fan().ActiveSelf());
    }
}

// A small error at one release would add up, as the next shake would start from the wrong angle.
// Sixty presses in a row, compared with the same resting angles after each, would make such a
// drift visible.
TEST_F(NozzleTest, ReleasingTheSprayPutsTheShakenNozzleBackWhereItRested) {
    Mission();
    for (bool vertical : {false, true}) {
        SCOPED_TRACE(vertical ? "vertical" : "horizontal");
        const glm::vec3 rest = FanInPlane(vertical);
        // Presses of uneven length end the shake anywhere in its cycle.
        float worst = 0.0f;
        for (int press = 0; press < 60; ++press) {
            pc->OnSprayButtonDown(Pointer({1500, 300}));
            // Runs 1 to 5 frames, in the order 1, 3, 5, 2, 4, and lengthens the frames by up to
            // 0.0039 s depending on the press. Together the two patterns repeat only after 20
            // presses.
            for (int k = 0; k < 1 + (press * 7) % 5; ++k)
                engine.Frame(1.0f / 60.0f + 0.0013f * float(press % 4));
            pc->OnSprayButtonUp();
            worst = std::max(worst, AngleFrom(rest));
        }
        EXPECT_LT(worst, 0.01f) << "the jet would drift off the view";
    }
}

// A turn and a shake both move the spray point, so one has to give way when the other starts. In
// these cases the nozzle must still end at the resting angle of the plane it was turned to, not
// where the turn was cut off.
TEST_F(NozzleTest, PressingOrReleasingTheSprayDuringATurnFinishesTheTurn) {
    Mission();
    pc->OnNozzleBtnClick(1);
    pc->RotateNozzle();
    Steps(2);  // a fifth of the way round
    ASSERT_GT(AngleFrom({0, 0, 90}), 30.0f);
    pc->OnSprayButtonDown(Pointer({1500, 300}));
    Steps(3);
    pc->OnSprayButtonUp();
    // Only 5 steps, 0.1 s, have passed since the turn began. Left to itself it would still be
    // under way, so arriving at 90 shows that it was completed early.
    EXPECT_NEAR(AngleFrom({0, 0, 90}), 0.0f, 0.01f) << "the fan stands as the rays spread";

    pc->OnSprayButtonDown(Pointer({1500, 300}));
    pc->RotateNozzle();  // turning while spraying ends the shake and turns from there
    // Again too short for the turn: 0.04 s of 0.2 s. It is the release that brings the nozzle
    // flat.
    Steps(2);
    pc->OnSprayButtonUp();
    EXPECT_NEAR(AngleFrom({0, 0, 0}), 0.0f, 0.01f);
    EXPECT_FALSE(pc->IsVertical());

    // Two quick turns: the second takes over from wherever the first one was.
    pc->RotateNozzle();
    Steps(2);
    pc->RotateNozzle();
    Steps(15);
    EXPECT_NEAR(AngleFrom({0, 0, 0}), 0.0f, 0.01f);
}

// Going back to the straight jet sets the roll to 0 at once, unlike the rotate button, which moves
// there over 0.2 s.
TEST_F(NozzleTest, TheStraightJetTakesAVerticalFanBackWithoutASwing) {
    Mission();
    pc->OnNozzleBtnClick(2);
    pc->RotateNozzle();
    Steps(15);
    ASSERT_NEAR(AngleFrom({0, 0, 90}), 0.0f, 0.01f);
    pc->OnNozzleBtnClick(0);
    for (int i = 0; i < 15; ++i) {
        // Checked before the frame runs, so frame 0 looks at the nozzle straight after the click.
        EXPECT_NEAR(AngleFrom({0, 0, 0}), 0.0f, 0.01f) << "frame " << i;
        engine.Frame(1.0f / 60.0f);
    }
}

// A fan shakes while it sprays and the straight jet does not. Changing between fans must leave the
// shake running, and changing to the straight jet must end it with the nozzle back at 0, without
// ending the spray itself.
TEST_F(NozzleTest, TheStraightJetStopsAShakeAnotherFanKeepsIt) {
    Mission();
    pc->OnNozzleBtnClick(1);
    pc->OnSprayButtonDown(Pointer({1500, 300}));
    Steps(5);
    pc->OnNozzleBtnClick(2);
    Steps(25);
    EXPECT_TRUE(engine::Tweens::IsTweening(&SprayPoint())) << "another fan keeps shaking";
    pc->OnNozzleBtnClick(0);
    Steps(15);
    EXPECT_FALSE(engine::Tweens::IsTweening(&SprayPoint()));
    EXPECT_NEAR(AngleFrom({0, 0, 0}), 0.0f, 1e-3f);
    EXPECT_TRUE(pc->IsSpraying());
}

// A choice made while spraying takes effect in two parts. The rays use the new nozzle from the
// next tick, while the effect, the sound and the shake stay as they were at the press and change
// only with the next one.
TEST_F(NozzleTest, ChoosingWhileSprayingWidensTheNextFanButKeepsTheJetAndSound) {
    // Set before Mission(), which builds the scene the mask belongs to.
    maskSize = 512;
    Mission(Brush(1, 1, 0));
    audio->ClearHistory();
    pc->OnSprayButtonDown(Pointer({1500, 300}));
    EXPECT_TRUE(Jet().ActiveSelf());
    EXPECT_EQ(Plays("AudioSource", "Audios/Audio_A"), 1);
    EXPECT_TRUE(Channel("AudioSource")->loop);
    Steps(7);  // a straight tick
    EXPECT_EQ(CountGreen(Mask(), 0), 1);

    pc->OnNozzleBtnClick(1);
    // Wipes out the straight tick's mark, so the next count covers only what the fan paints.
    Mask().Fill(MaskFill);
    Steps(7);
    EXPECT_EQ(CountGreen(Mask(), 0), 8) << "the next tick is already a fan 1 degree apart";
    EXPECT_TRUE(Jet().ActiveSelf()) << "the jet effect stays";
    EXPECT_FALSE(Fan().ActiveSelf());
    // The two entries are the spray's start and the button click, so the change of nozzle did not
    // restart the spray sound.
    EXPECT_EQ(audio->History().size(), 2u) << "the click only";
    EXPECT_EQ(Channel("AudioSource")->Clip()->Path(), "Audios/Audio_A");
    EXPECT_TRUE(Channel("AudioSource")->IsPlaying());
    EXPECT_FALSE(engine::Tweens::IsTweening(&SprayPoint())) << "no shake until pressed again";

    pc->OnSprayButtonUp();
    EXPECT_FALSE(Channel("AudioSource")->IsPlaying());
    EXPECT_FALSE(pc->IsSpraying());
    pc->OnSprayButtonDown(Pointer({1500, 300}));
    EXPECT_FALSE(Jet().ActiveSelf());
    EXPECT_TRUE(Fan().ActiveSelf());
    EXPECT_EQ(Plays("AudioSource", "Audios/Audio_B"), 1);
    EXPECT_TRUE(engine::Tweens::IsTweening(&SprayPoint()));
}

// The request remembers which nozzle asked. The answer arrives after nozzle 1 has been chosen, and
// still opens and chooses nozzle 2.
TEST_F(NozzleTest, ALockedNozzleOpensAfterTheVideoAndIsChosenEvenIfAnotherWasMeanwhile) {
    Mission();
    host->ClearCalls();
    Press(2);
    ASSERT_EQ(host->Calls().size(), 1u);
    EXPECT_EQ(host->Calls()[0].method, "GameVideo1");
    EXPECT_EQ(host->Calls()[0].args, std::vector<std::string>{"1"});
    EXPECT_EQ(Locks(), (std::vector<bool>{false, false, true, true}));
    EXPECT_EQ(pc->NozzleIndex(), 0) << "nothing chosen before the video";

    Press(1);
    EXPECT_EQ(pc->NozzleIndex(), 1);
    EXPECT_EQ(host->Calls().size(), 1u) << "an open nozzle asks for nothing";

    // Plays the part of the host platform reporting a watched video. The results are read after
    // one more frame has run.
    ASSERT_TRUE(host->Send("AndroidObj", "AdSuccessCallBack", "1"));
    engine.Frame(Step);
    EXPECT_TRUE(Button(2).IsUnlocked());
    EXPECT_EQ(Locks(), (std::vector<bool>{false, false, false, true}));
    EXPECT_EQ(pc->NozzleIndex(), 2);
    EXPECT_EQ(pc->SprayAngle(), 20.0f);
    EXPECT_EQ(Selected(), V(Only(2)));

    // Open for the rest of the scene: no more videos for it.
    host->ClearCalls();
    // Moves the choice away first; otherwise nozzle 2 would still be chosen from before and
    // pressing it would prove nothing.
    Press(0);
    Press(2);
    EXPECT_TRUE(host->Calls().empty());
    EXPECT_EQ(pc->NozzleIndex(), 2);
}

TEST_F(NozzleTest, AVideoNotWatchedLeavesTheNozzleLockedAndUnchosen) {
    Mission();
    host->ClearCalls();
    Press(3);
    // One second passes with no answer from the host, and the nozzle stays as it was. The request
    // does not block later ones: the second press asks again.
    Steps(50);
    EXPECT_EQ(Locks(), (std::vector<bool>{false, false, true, true}));
    EXPECT_EQ(pc->NozzleIndex(), 0);
    Press(3);
    EXPECT_EQ(host->Methods(), (std::vector<std::string>{"GameVideo1", "GameVideo1"}));
}

// A new gun starts with the straight jet lying flat, but the chosen index is left alone. The
// highlight therefore stays on nozzle 3 while the spray angle is 0, until a nozzle is chosen
// again.
TEST_F(NozzleTest, ATrialGunReplacesTheGunWithTheStraightJetAndKeepsTheHighlight) {
    Mission();
    pc->OnNozzleBtnClick(3);
    pc->RotateNozzle();
    Steps(15);
    pc->InitWaterGun(1);
    // The old gun is counted as gone only after a frame has run.
    engine.Frame(Step);
    auto* gunPos = player->FindChild("Main Camera/GunPos");
    ASSERT_EQ(gunPos->ChildCount(), 1u) << "the old gun is gone";
    EXPECT_EQ(gunPos->Child(0)->Name(), "WaterGun_1");
    EXPECT_EQ(gm->State().WaterGunIndex(), 1);
    EXPECT_EQ(pc->SprayAngle(), 0.0f);
    EXPECT_FALSE(pc->IsVertical());
    EXPECT_EQ(pc->NozzleIndex(), 3);
    EXPECT_EQ(Selected(), V(Only(3)));
}

// The mission scene loaded again builds the buttons again: what a video opened is not
// kept, and the pool's idle smoke from the old scene does not get in the way.
TEST_F(NozzleTest, EnteringTheMissionAgainShowsTheLastTwoLockedAgain) {
    // Made once, outside `enter`, because the game manager outlives the scene; only the mission is
    // built a second time.
    MakeGameManager();
    auto enter = [&] {
        BuildMission();  // the mission scene loaded (again), replacing the one before
        StartMission();
        ASSERT_EQ(PlayerController::Instance.Get(), pc);
    };
    enter();
    Press(2);
    host->Send("AndroidObj", "AdSuccessCallBack", "1");
    engine.Frame(Step);
    ASSERT_EQ(Locks(), (std::vector<bool>{false, false, false, true}));
    pc->DrawRay(0.0f);
    // 0.8 s is enough for the smoke to finish and return to the pool. The 8 idle pieces are then
    // destroyed with the old scene, the case the second half is about.
    Steps(40);
    ASSERT_EQ(ObjectPool::GetInstance().IdleCount(Constants::PathSmokeParticlePrefab), 8u);

    enter();
    EXPECT_EQ(Locks(), (std::vector<bool>{false, false, true, true}));
    EXPECT_EQ(Selected(), V(Only(0)));
    EXPECT_EQ(gm, GameManager::Instance.Get()) << "the game manager lives on";
    // The counter runs on across scenes, so the second draw is measured from its value here.
    const int spawns = SpawnCounter::spawns;
    pc->DrawRay(0.0f);
    // 16 new objects, 8 of them smoke as the next check shows, so the smoke was made new and not
    // taken from the pieces destroyed with the old scene.
    EXPECT_EQ(SpawnCounter::spawns, spawns + 16);
    EXPECT_EQ(ActiveRoots(std::string(Constants::PathSmokeParticlePrefab)), 8);
    EXPECT_EQ(ObjectPool::GetInstance().IdleCount(Constants::PathSmokeParticlePrefab), 0u)
        << "the destroyed idle smoke was dropped, not kept";
}

}  // namespace
}  // namespace game::test
