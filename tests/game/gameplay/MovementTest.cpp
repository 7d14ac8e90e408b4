// The controller's physics step: the clock label, walking and its footsteps; the joystick
// and look controls that feed it.

#include <cmath>
#include <glm/trigonometric.hpp>

#include "GameplayFixture.h"
#include "game/gameplay/Cleaning.h"

namespace game::test {
namespace {

// Adds nothing to the fixture but a name to group these tests under. They begin with Mission(),
// which already runs one physics step of 0.02 s, so later step counts and clock readings start
// from there.
class MovementTest : public GameplayTest {};

// Checks the label twice: first the formatting function alone on picked times, then the timer text
// on the running mission clock.
TEST_F(MovementTest, ClockLabelIsRebuiltOnEveryStep) {
    Mission();
    EXPECT_EQ(timer->GetText(), "00:00");
    // The clock value before a step, and the label after it.
    const std::pair<float, const char*> rows[] = {
        {75.38f, "01:15"}, {59.95f, "00:59"},    {59.98f, "01:00"},  {0.97f, "00:00"},
        {0.98f, "00:01"},  {5999.98f, "100:00"}, {3599.0f, "59:59"},
    };
    // The step is added before formatting, and the seconds are cut off, not rounded: 59.95 + 0.02
    // = 59.97 still reads 00:59, while 59.98 + 0.02 reaches 01:00. Minutes have no hour to roll
    // into, so 5999.98 becomes 100:00.
    for (auto [before, label] : rows)
        EXPECT_EQ(cleaning::ClockLabel(before + Step), label) << before;
    // On the mission's own clock: every step writes the label of the clock it reached, and
    // it turns at the step that crosses a second.
    float before = pc->Seconds();
    // Stops at the first label that is not 00:00. The cap of 100 steps, two seconds of clock, ends
    // the loop if the label never turns, and the check after it then fails.
    for (int steps = 0; steps < 100 && timer->GetText() == "00:00"; ++steps) {
        before = pc->Seconds();
        Steps(1);
        EXPECT_EQ(timer->GetText(), cleaning::ClockLabel(pc->Seconds()));
    }
    EXPECT_EQ(timer->GetText(), "00:01");
    // `before` holds the clock ahead of the last step run, so these two bounds pin the change of
    // label to the single step that passed 1.0.
    EXPECT_LT(before, 1.0f);
    EXPECT_GE(pc->Seconds(), 1.0f);
}

TEST_F(MovementTest, ClockStartsAtTheSetUpAndCountsStepDurations) {
    Mission();
    // One step so far (the set-up frame's); then 49 more make one second.
    EXPECT_FLOAT_EQ(pc->Seconds(), Step);
    // 1 + 49 steps of 0.02 s make 1.0 s. The sum is built up in floats, hence a tolerance where
    // the first step could be compared directly.
    Steps(49);
    EXPECT_NEAR(pc->Seconds(), 1.0f, 1e-5f);
}

// One row of the walking table. The expected velocity has y = 0 because height is checked
// separately against the floor.
struct WalkCase {
    const char* name;
    glm::vec3 euler;     // pitch, yaw, roll of the player
    glm::vec3 dir;       // as the stick writes it
    glm::vec3 velocity;  // expected horizontal velocity, units per second
};

// The direction is turned by the player's full rotation and only its horizontal part moves the
// player. With a pitch of 60 degrees forward walking keeps cos 60 of the speed, 3 * 0.5 = 1.5,
// while sideways lies along the pitch axis and keeps 3.
TEST_F(MovementTest, WalkingFollowsThePlayersWholeRotationAndStaysOnTheFloor) {
    const float c60 = 3.0f * std::cos(glm::radians(60.0f));
    // A diagonal is normalised before the speed is applied, so {1, 0, 1} gives about 2.12 on both
    // axes and not 3 on both.
    const float s45 = 3.0f * std::sin(glm::radians(45.0f));
    const WalkCase cases[] = {
        {"forward", {0, 0, 0}, {0, 0, 1}, {0, 0, 3}},
        {"stick length does not matter", {0, 0, 0}, {0, 0, 90}, {0, 0, 3}},
        {"turned right, forward", {0, 90, 0}, {0, 0, 1}, {3, 0, 0}},
        {"turned right, sideways to the right", {0, 90, 0}, {1, 0, 0}, {0, 0, -3}},
        {"backward", {0, 180, 0}, {0, 0, -1}, {0, 0, 3}},
        {"diagonal", {0, 0, 0}, {1, 0, 1}, {s45, 0, s45}},
        {"looking down slows forward walking", {60, 0, 0}, {0, 0, 1}, {0, 0, c60}},
        {"looking up slows it the same", {-60, 0, 0}, {0, 0, 1}, {0, 0, c60}},
        {"sideways keeps full speed while looking down", {60, 0, 0}, {1, 0, 0}, {3, 0, 0}},
    };
    Mission();
    AddFloor();
    auto& t = player->GetTransform();
    auto* cc = player->GetComponent<engine::CharacterController>();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Position, rotation and direction are set afresh for the row, so a case doesn't inherit
        // where the one before it ended.
        t.SetPosition(PlayerStart);
        t.SetEulerAngles(c.euler);
        pc->SetDir(c.dir);
        Steps(3);  // settle on the floor
        // The measurement needs a player already on the floor; a fall during the ten steps would
        // spoil the height comparison below.
        ASSERT_TRUE(cc->IsGrounded());
        glm::vec3 from = t.Position();
        Steps(10);
        // Average velocity over 10 steps, 0.2 s. At 3 units per second the player covers 0.6
        // units, and the 0.05 tolerance on velocity allows 0.01 units of error in that distance.
        glm::vec3 v = (t.Position() - from) / (10.0f * Step);
        EXPECT_NEAR(v.x, c.velocity.x, 0.05f);
        EXPECT_NEAR(v.z, c.velocity.z, 0.05f);
        EXPECT_NEAR(t.Position().y, from.y, 0.005f) << "the downward push keeps it on the floor";
        EXPECT_TRUE(cc->IsGrounded());
        pc->SetDir({0, 0, 0});
    }
}

// The push is a distance per step, not a speed: a single step of 0.02 s lowers the player by 1
// unit, with no scaling by the step's duration. A change to the step length would therefore change
// how fast a walking player falls.
TEST_F(MovementTest, WithoutAFloorTheDownwardPushIsAWholeUnitPerStep) {
    Mission();
    // AddFloor() is not called here and the quad is switched off as well, so that nothing holds
    // the player up.
    quad->SetActive(false);
    pc->SetDir({0, 0, 1});
    // One step goes by before the height is read, so the comparison covers exactly one later step.
    Steps(1);
    float y = player->GetTransform().Position().y;
    Steps(1);
    EXPECT_NEAR(player->GetTransform().Position().y, y - 1.0f, 1e-3f);
}

// SetDir changes the walking state at once, but the sound follows in the physics step. The test
// looks at both sides of that gap, on starting and on stopping.
TEST_F(MovementTest, FootstepsFollowWalking) {
    Mission();
    AddFloor();
    auto* foot = Channel("FootAudio");
    // Play and stop counts come from the recorded history, so what the set-up played must be
    // cleared before counting from zero.
    audio->ClearHistory();

    pc->SetDir({0, 0, 1});
    Steps(1);
    EXPECT_EQ(Plays("FootAudio", "Audios/Footsteps"), 1);
    EXPECT_TRUE(foot->IsPlaying());
    Steps(5);
    EXPECT_EQ(Plays("FootAudio", "Audios/Footsteps"), 1) << "started once, not every step";

    // A zero direction means stop. It is not stored, as it has no length to normalise, and Dir()
    // goes on returning the last real direction.
    pc->SetDir({0, 0, 0});
    EXPECT_FALSE(pc->IsWalking()) << "at once";
    EXPECT_EQ(pc->Dir(), glm::vec3(0, 0, 1)) << "the last direction is kept";
    EXPECT_TRUE(foot->IsPlaying()) << "until the next step";
    Steps(1);
    EXPECT_FALSE(foot->IsPlaying());
    EXPECT_EQ(Stops("FootAudio"), 1);
    // Read after the step that stopped the sound. From then on the position must be exactly equal,
    // so a standing player isn't moved even slightly.
    glm::vec3 still = player->GetTransform().Position();
    Steps(3);
    EXPECT_EQ(player->GetTransform().Position(), still);
    // Still one stop after three more idle steps: the sound is stopped on the change from walking
    // to standing, not repeatedly.
    EXPECT_EQ(Stops("FootAudio"), 1);

    pc->SetDir({0, 0, -2});
    EXPECT_EQ(pc->Dir(), glm::vec3(0, 0, -1)) << "read back normalised";
    Steps(1);
    // The history was not cleared in between, so 2 is the first start plus this new one.
    EXPECT_EQ(Plays("FootAudio", "Audios/Footsteps"), 2);
}

// --- joystick and look -------------------------------------------------------------

class StickTest : public GameplayTest {
  protected:
    // Drops the z of the knob's position, which lets the tests compare it in screen pixels with
    // KnobRest plus an offset.
    glm::vec2 KnobAt() const { return glm::vec2(knob->Position()); }
};

// The offset (30, 40) is 50 pixels long, inside the 90 pixel radius, so the knob goes exactly
// where the finger is and no direction reaches the controller.
TEST_F(StickTest, TapInsideTheRadiusMovesTheKnobButDoesNotWalk) {
    Mission();
    AddFloor();
    ASSERT_FLOAT_EQ(joystick->pointDis, 90.0f);
    joystick->OnTouchAreaClickDown(Pointer(KnobRest + glm::vec2(30, 40)));
    EXPECT_EQ(KnobAt(), KnobRest + glm::vec2(30, 40)) << "under the finger";
    EXPECT_FALSE(pc->IsWalking());
    // Lets the player come to rest on the floor first; otherwise settling could be mistaken for
    // walking in the comparison at the end.
    Steps(2);
    glm::vec3 at = player->GetTransform().Position();
    joystick->OnTouchAreaClickUp(Pointer(KnobRest + glm::vec2(30, 40)));
    EXPECT_EQ(KnobAt(), KnobRest);
    EXPECT_EQ(knob->LocalPosition(), glm::vec3(0.0f));
    Steps(5);
    EXPECT_EQ(player->GetTransform().Position(), at);
}

// Crossing the radius is what sets a direction. Once walking, a drag back inside moves the knob
// but leaves the direction alone, until the finger crosses again or lifts.
TEST_F(StickTest, DragWalksOnceItCrossesTheRadiusAndKeepsItsDirectionInside) {
    Mission();
    AddFloor();
    joystick->OnTouchAreaClickDown(Pointer(KnobRest + glm::vec2(10, 0)));
    joystick->OnTouchAreaDrag(Pointer(KnobRest + glm::vec2(89, 0)));
    EXPECT_FALSE(pc->IsWalking());
    EXPECT_EQ(KnobAt(), KnobRest + glm::vec2(89, 0));

    joystick->OnTouchAreaDrag(Pointer(KnobRest + glm::vec2(100, 0)));
    EXPECT_TRUE(pc->IsWalking());
    EXPECT_EQ(pc->Dir(), glm::vec3(1, 0, 0)) << "screen x is sideways";
    // The finger is at 100 but the knob stops at 90, pulled back along the same line.
    EXPECT_EQ(KnobAt(), KnobRest + glm::vec2(90, 0));

    joystick->OnTouchAreaDrag(Pointer(KnobRest + glm::vec2(20, 5)));
    EXPECT_TRUE(pc->IsWalking()) << "back inside keeps walking";
    EXPECT_EQ(pc->Dir(), glm::vec3(1, 0, 0));
    EXPECT_EQ(KnobAt(), KnobRest + glm::vec2(20, 5));
    glm::vec3 from = player->GetTransform().Position();
    Steps(10);
    // Ten steps at 3 units per second make about 0.6 units, so 0.5 proves real walking along x
    // with some room to spare.
    EXPECT_GT(player->GetTransform().Position().x - from.x, 0.5f);

    joystick->OnTouchAreaDrag(Pointer(KnobRest + glm::vec2(0, -120)));
    EXPECT_EQ(pc->Dir(), glm::vec3(0, 0, -1)) << "screen y is forward, down walks back";

    joystick->OnTouchAreaClickUp(Pointer(KnobRest + glm::vec2(0, -120)));
    EXPECT_FALSE(pc->IsWalking());
    EXPECT_EQ(KnobAt(), KnobRest);
    // One step passes after the release before the resting position is read, since the controller
    // acts on the stop in its step.
    Steps(1);
    from = player->GetTransform().Position();
    Steps(5);
    EXPECT_EQ(player->GetTransform().Position(), from);
}

// One finger position on one screen height. Both offsets count from KnobRest, and `walks` tells
// whether the finger is beyond the radius.
struct KnobCase {
    float screenHeight;
    float pointDis;
    glm::vec2 finger;  // from the rest point
    glm::vec2 knob;    // expected, from the rest point
    bool walks;
};

// The radius grows with the screen height, one twelfth of it in these rows: 720 gives 60, 1080
// gives 90. Outside it the finger's offset is shortened to the radius: (300, 400) is 500 long, so
// at 1080 the knob stands at 90 * (0.6, 0.8) = (54, 72). Exactly on the radius, as with (0, 90),
// counts as inside and does not walk.
TEST_F(StickTest, KnobStaysWithinItsRadiusOnEveryScreenHeight) {
    const KnobCase cases[] = {
        {1080, 90, {300, 400}, {54, 72}, true}, {1080, 90, {-1000, 0}, {-90, 0}, true},
        {1080, 90, {0, 90}, {0, 90}, false},    {1080, 90, {50, -50}, {50, -50}, false},
        {720, 60, {300, 400}, {36, 48}, true},  {720, 60, {0, 61}, {0, 60}, true},
        {720, 60, {40, 40}, {40, 40}, false},   {1440, 120, {0, -500}, {0, -120}, true},
    };
    Mission();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.screenHeight << " high, finger " << c.finger.x << ", " << c.finger.y);
        engine.GetInput().SetScreenSize({c.screenHeight * 16.0f / 9.0f, c.screenHeight});
        // Must follow the new screen size, since the radius checked next has to be the one for
        // that size.
        joystick->InitJoystick();
        EXPECT_FLOAT_EQ(joystick->pointDis, c.pointDis);
        // As a touch-down and as a drag.
        for (int drag = 0; drag < 2; ++drag) {
            if (drag) {
                joystick->OnTouchAreaClickDown(Pointer(KnobRest));
                joystick->OnTouchAreaDrag(Pointer(KnobRest + c.finger));
            } else {
                joystick->OnTouchAreaClickDown(Pointer(KnobRest + c.finger));
            }
            glm::vec2 k = KnobAt() - KnobRest;
            EXPECT_NEAR(k.x, c.knob.x, 1e-3f);
            EXPECT_NEAR(k.y, c.knob.y, 1e-3f);
            EXPECT_EQ(pc->IsWalking(), c.walks);
            // Lifting the finger ends the walk and returns the knob. Without it a walk from one
            // round would last into the next, because touching inside the radius does not stop it,
            // and the rows expecting no walk would fail.
            joystick->OnTouchAreaClickUp(Pointer(KnobRest));
        }
    }
    // A finger going round far outside never takes the knob past 90 pixels.
    engine.GetInput().SetScreenSize({1920, 1080});
    joystick->InitJoystick();
    joystick->OnTouchAreaClickDown(Pointer(KnobRest));
    // Spirals outwards: the angle goes from 0 to 355 degrees in steps of 5 while the distance
    // grows from 20 to 730 pixels. The finger is past the radius from i = 8 on, at 100 pixels.
    for (int i = 0; i < 72; ++i) {
        float a = glm::radians(5.0f * static_cast<float>(i));
        float r = 20.0f + 10.0f * static_cast<float>(i);
        joystick->OnTouchAreaDrag(Pointer(KnobRest + r * glm::vec2(std::cos(a), std::sin(a))));
        EXPECT_LE(glm::length(KnobAt() - KnobRest), 90.0f + 1e-3f) << i;
    }
}

// The start pitch is 360 minus the scene's pitch, held to at most 80: 350 gives 10, while 45 gives
// 315 and so 80. A pitch of 0 counts as a full 360 and also ends at 80.
TEST_F(StickTest, StartAngleMirrorsTheScenePitchAndKeepsTheYaw) {
    // Scene pitch -> start pitch; yaw is kept, roll dropped.
    const std::pair<float, float> rows[] = {
        {350, 10}, {300, 60}, {285, 75}, {359, 1}, {0, 80}, {45, 80}, {80, 80},
    };
    Mission();
    for (auto [p, want] : rows) {
        SCOPED_TRACE(p);
        player->GetTransform().SetEulerAngles({p, 40.0f, 15.0f});
        joystick->InitJoystick();
        EXPECT_NEAR(joystick->rotX, want, 1e-3f);
        EXPECT_NEAR(joystick->rotY, 40.0f, 1e-3f);
        glm::vec3 e = player->GetTransform().EulerAngles();
        EXPECT_NEAR(e.x, want, 1e-3f);
        EXPECT_NEAR(e.y, 40.0f, 1e-3f);
        // Brings the roll into the range around zero first, so that a tiny negative roll read back
        // as 359.9999 still counts as none.
        EXPECT_NEAR(std::fmod(e.z + 180.0f, 360.0f) - 180.0f, 0.0f, 1e-3f);
    }
}

// A drag turns the view by pixels * 5 * frame duration, in degrees, counted from the finger's last
// position. rotX and rotY hold the running angles and the player's rotation is written from them,
// so both are checked.
TEST_F(StickTest, LookDragTurnsByFivePixelsPerSecondOfFrameAndClampsPitch) {
    Mission();
    player->GetTransform().SetEulerAngles({350.0f, 40.0f, 0.0f});
    joystick->InitJoystick();
    ASSERT_NEAR(joystick->rotX, 10.0f, 1e-3f);
    // Set by hand, and no frame runs in this test, so the duration stays put until the test
    // changes it.
    engine.GetTime().deltaTime = 1.0f / 60.0f;
    auto euler = [&] { return player->GetTransform().EulerAngles(); };

    joystick->OnLookClickDown(Pointer({1000, 500}, 1));
    joystick->OnLookAreaDrag(Pointer({1012, 500}, 1));  // 12 px at 60 fps: 1 degree right
    EXPECT_NEAR(joystick->rotY, 41.0f, 1e-4f);
    EXPECT_NEAR(euler().y, 41.0f, 1e-3f);
    joystick->OnLookAreaDrag(Pointer({1012, 512}, 1));  // up: looks up
    EXPECT_NEAR(joystick->rotX, 9.0f, 1e-4f);
    EXPECT_NEAR(euler().x, 9.0f, 1e-3f);

    // 4488 pixels up would be 374 degrees; the pitch stops at -80, which the transform reads back
    // as 360 - 80 = 280.
    joystick->OnLookAreaDrag(Pointer({1012, 5000}, 1));
    EXPECT_FLOAT_EQ(joystick->rotX, -80.0f);
    EXPECT_NEAR(euler().x, 280.0f, 1e-3f);
    joystick->OnLookAreaDrag(Pointer({1012, -8000}, 1));
    EXPECT_FLOAT_EQ(joystick->rotX, 80.0f);
    EXPECT_NEAR(euler().x, 80.0f, 1e-3f);

    // Yaw is not limited: the angle keeps counting past a whole turn.
    joystick->OnLookAreaDrag(Pointer({1012 + 10000, -8000}, 1));
    // 10000 pixels make 833.33 degrees, so rotY reaches 874.33. The transform shows the same
    // direction within one turn, 154.33.
    EXPECT_NEAR(joystick->rotY, 41.0f + 10000.0f * 5.0f / 60.0f, 1e-2f);
    EXPECT_NEAR(euler().y, std::fmod(41.0f + 10000.0f * 5.0f / 60.0f, 360.0f), 1e-2f);

    // The turn scales with the frame's duration.
    engine.GetTime().deltaTime = 1.0f / 30.0f;
    float yaw = joystick->rotY;
    // Only 6 pixels further than the last drag, but at 30 frames a second: 6 * 5 / 30 = 1 degree.
    // The y stays the same, so the pitch plays no part.
    joystick->OnLookAreaDrag(Pointer({1012 + 10006, -8000}, 1));
    EXPECT_NEAR(joystick->rotY - yaw, 1.0f, 1e-3f);
}

TEST_F(StickTest, ADragOnTheSprayButtonTurnsTheViewWhileSpraying) {
    Mission();
    player->GetTransform().SetEulerAngles({0.0f, 0.0f, 0.0f});
    // The drag adds to these running angles, so they are zeroed together with the transform to
    // give the result a known start.
    joystick->rotX = 0.0f;
    joystick->rotY = 0.0f;
    engine.GetTime().deltaTime = 1.0f / 60.0f;
    pc->OnSprayButtonDown(Pointer({1500, 300}, 2));
    // 24 pixels at 60 frames a second: 24 * 5 / 60 = 2 degrees, the same rate as on the look area.
    pc->OnSprayButtonDrag(Pointer({1524, 300}, 2));
    EXPECT_TRUE(pc->IsSpraying());
    EXPECT_NEAR(joystick->rotY, 2.0f, 1e-4f);
    EXPECT_NEAR(player->GetTransform().EulerAngles().y, 2.0f, 1e-3f);
}

// The two fingers carry different pointer ids, 0 on the stick and 1 on the look area, and their
// events are interleaved to show that neither control disturbs the other. The look drag is 60
// pixels, so 60 * 5 / 60 = 5 degrees.
TEST_F(StickTest, TwoThumbsWalkAndLookAtOnce) {
    Mission();
    AddFloor();
    engine.GetTime().deltaTime = 1.0f / 60.0f;
    joystick->rotY = 0.0f;
    joystick->OnTouchAreaClickDown(Pointer(KnobRest, 0));
    joystick->OnLookClickDown(Pointer({1400, 500}, 1));
    joystick->OnTouchAreaDrag(Pointer(KnobRest + glm::vec2(0, 150), 0));
    joystick->OnLookAreaDrag(Pointer({1460, 500}, 1));
    EXPECT_TRUE(pc->IsWalking());
    EXPECT_EQ(pc->Dir(), glm::vec3(0, 0, 1));
    EXPECT_NEAR(joystick->rotY, 5.0f, 1e-3f);
}

}  // namespace
}  // namespace game::test
