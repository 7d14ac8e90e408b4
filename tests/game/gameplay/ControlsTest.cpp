// The mission canvas as the scene wires it, driven through the event system and the
// keyboard: two thumbs at once, and the desktop's keys and mouse on the same handlers.

#include <SDL.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

#include "GameplayFixture.h"
#include "engine/assets/SceneFile.h"
#include "engine/platform/SdlEvents.h"
#include "engine/platform/SyntheticInput.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ModalLayer.h"
#include "engine/ui/UiSystem.h"
#include "game/data/Settings.h"
#include "game/gameplay/DesktopControls.h"
#include "game/ui/TipPanel.h"
#include "game/ui/UiComponents.h"

namespace game::test {
namespace {

// The mission scene's player and canvas, laid out on the 1920 x 1080 reference canvas.
constexpr const char* MissionScene = R"({
  "roots": [
    {"name": "Player", "transform": {"position": [0, 1, 0]},
     "components": [
       {"type": "CharacterController", "radius": 0.3, "height": 1.8, "center": [0, -0.1, 0],
        "skinWidth": 0.02},
       {"type": "PlayerController", "_joystick": "MissionCanvas", "_characterController": "Player",
        "_victoryParticle": "Player/Main Camera/VictoryParticle", "_canvas": "MissionCanvas",
        "_timer": "MissionCanvas/Timer", "_nozzleBtnsTrans": "MissionCanvas/NozzleBtns",
        "_cleanRateImg": "MissionCanvas/Fill", "_missionNameTxt": "MissionCanvas/MissionName",
        "_missionProgressTxt": "MissionCanvas/ProgressText", "_dirtBrush": {"asset": "Textures/Brush"},
        "sprayButton": "MissionCanvas/SprayButton", "rotateButton": "MissionCanvas/RotateButton",
        "hintButton": "MissionCanvas/HintButton"}],
     "children": [{"name": "Main Camera", "children": [
       {"name": "GunPos"},
       {"name": "VictoryParticle", "components": [
         {"type": "ParticleSystem", "playOnAwake": false, "duration": 0.2, "lifetime": 0.3},
         {"type": "VictoryParticle"}]}]}]},
    {"name": "MissionCanvas", "active": false, "rectTransform": {},
     "components": [
       {"type": "Canvas", "referenceResolution": [1920, 1080]},
       {"type": "JoystickManager", "_playerController": "Player",
        "dot": "MissionCanvas/WalkArea/JoystickBase/Knob", "walkArea": "MissionCanvas/WalkArea",
        "lookArea": "MissionCanvas/LookArea"},
       {"type": "DesktopControls", "player": "Player", "joystick": "MissionCanvas",
        "lookArea": "MissionCanvas/LookArea"}],
     "children": [
       {"name": "LookArea", "rectTransform": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
        "components": [{"type": "Image"}]},
       {"name": "WalkArea",
        "rectTransform": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "sizeDelta": [720, 640]},
        "components": [{"type": "Image"}],
        "children": [{"name": "JoystickBase",
          "rectTransform": {"anchorMin": [0, 0], "anchorMax": [0, 0], "anchoredPosition": [270, 260],
                            "sizeDelta": [320, 320]},
          "components": [{"type": "Image"}],
          "children": [{"name": "Knob", "rectTransform": {"sizeDelta": [144, 144]},
                        "components": [{"type": "Image", "raycastTarget": false}]}]}]},
       {"name": "SprayButton",
        "rectTransform": {"anchorMin": [1, 0], "anchorMax": [1, 0], "anchoredPosition": [-250, 250],
                          "sizeDelta": [260, 260]},
        "components": [{"type": "Image"}, {"type": "Button"}]},
       {"name": "RotateButton",
        "rectTransform": {"anchorMin": [1, 0], "anchorMax": [1, 0], "anchoredPosition": [-250, 520],
                          "sizeDelta": [150, 150]},
        "components": [{"type": "Image"}, {"type": "Button"}]},
       {"name": "HintButton",
        "rectTransform": {"anchorMin": [1, 1], "anchorMax": [1, 1], "anchoredPosition": [-100, -110],
                          "sizeDelta": [130, 130]},
        "components": [{"type": "Image"}, {"type": "Button"}]},
       {"name": "NozzleBtns",
        "rectTransform": {"anchorMin": [0.5, 0], "anchorMax": [0.5, 0], "pivot": [0.5, 0],
                          "anchoredPosition": [0, 40], "sizeDelta": [700, 170]},
        "components": [{"type": "HorizontalLayoutGroup", "spacing": 20}]},
       {"name": "Timer", "rectTransform": {}, "components": [{"type": "Text", "raycastTarget": false}]},
       {"name": "MissionName", "rectTransform": {}, "components": [{"type": "Text", "raycastTarget": false}]},
       {"name": "ProgressText", "rectTransform": {}, "components": [{"type": "Text", "raycastTarget": false}]},
       {"name": "Fill", "rectTransform": {}, "components": [{"type": "Image", "raycastTarget": false}]}
     ]}
  ]
})";

// Fixture that loads the mission scene with its canvas and drives it as a device would. Open must
// run first, because canvas, pc, joystick and knob are only set there. After that a test queues
// pointer events or sets keys, runs frames with Steps so the event system and DesktopControls see
// them, and reads the result from the player controller, the joystick's angles and the knob.
// Positions are screen pixels with y pointing up. Mouse pointers have a negative id, fingers have
// ids from 0.
class ControlsTest : public GameplayTest {
  protected:
    // Built in Open, once the screen size is set. As a member of the derived class it is destroyed
    // before any member of GameplayTest.
    std::unique_ptr<engine::ui::UiSystem> ui;
    // Not owned: it points into the loaded scene and is null until Open has found the object.
    engine::GameObject* canvas = nullptr;

    // Writes the scene, mission and brush files, loads the scene and starts the mission, leaving
    // the canvas shown and the view at zero. It has to stay void, since the ASSERT macros return
    // from the function they stand in.
    void Open(glm::vec2 screen = {1920, 1080}) {
        // Set before the scene loads, because the joystick's radius in pixels follows the screen
        // height: 90 at 1080, 60 at 720.
        engine.GetInput().SetScreenSize(screen);
        ui = std::make_unique<engine::ui::UiSystem>(engine);
        Write("Scenes/Mission.scene.json", MissionScene);
        // The win loop in KeysAndAFingerOnTheStickWalkTogether sweeps 64 by 64 texels, so a change
        // of size here needs a change there.
        WriteQuadMission("Rubbish", QuadCentre, 64, 64, MaskFill);
        std::filesystem::create_directories(root / "Textures");
        // The scene's _dirtBrush names Textures/Brush, so this file has to be in place before
        // LoadScene.
        ASSERT_TRUE(Brush(8, 8, 0)->SavePng(root / "Textures/Brush.png"));
        engine::UseSceneFiles(engine.Scenes());
        MakeGameManager();
        ASSERT_TRUE(engine.Scenes().LoadScene("Mission"));
        engine.Frame(Step);  // swapped in
        auto* scene = engine.Scenes().ActiveScene();
        player = scene->Find("Player");
        canvas = scene->Find("MissionCanvas");
        ASSERT_TRUE(player && canvas);
        pc = player->GetComponent<PlayerController>();
        joystick = canvas->GetComponent<JoystickManager>();
        // Keeps the transform itself rather than a position, so KnobAt reads where the knob is at
        // the moment of the call.
        knob = &canvas->FindChild("WalkArea/JoystickBase/Knob")->GetTransform();
        nozzleParent = canvas->FindChild("NozzleBtns");
        // The scene file has MissionCanvas inactive. Starting the mission is what shows it, and
        // the check two lines down makes sure that happened before any test sends input.
        StartMission();
        engine.Frame(Step);  // the canvas's own start-up, now that it is shown
        ASSERT_TRUE(canvas->ActiveSelf());
        // With yaw and pitch at zero, tests can compare rotY and rotX with absolute angles instead
        // of differences.
        joystick->rotX = 0.0f;
        joystick->rotY = 0.0f;
    }

    // Middle of a control in screen pixels, taken from its laid-out rectangle so that it holds at
    // any canvas scale. The path is relative to the canvas and must lead to an object with a
    // Graphic, as neither lookup is checked.
    glm::vec2 Centre(const std::string& path) {
        auto r = canvas->FindChild(path)->GetComponent<engine::ui::Graphic>()->ScreenRect();
        return {r.x + r.w / 2.0f, r.y + r.h / 2.0f};
    }
    // Queues one pointer event for the next frame. A mouse event also moves the polled mouse
    // position, so code that reads the position and code that handles events agree; a finger
    // leaves that position alone. Button 0 is the left one, 1 the right one.
    void Pointer(engine::PointerEvent::Type type, int id, glm::vec2 at, int button = 0) {
        if (id < 0) engine.GetInput().SetMousePosition(at);
        engine.GetInput().PushPointer({type, id, at, button});
    }
    void Down(int id, glm::vec2 at, int button = 0) {
        Pointer(engine::PointerEvent::Type::Down, id, at, button);
    }
    void MoveTo(int id, glm::vec2 at, int button = 0) {
        Pointer(engine::PointerEvent::Type::Move, id, at, button);
    }
    void Up(int id, glm::vec2 at, int button = 0) {
        Pointer(engine::PointerEvent::Type::Up, id, at, button);
    }
    void Key(const std::string& key, bool down) { engine.GetInput().SetKey(key, down); }
    // The press and the release each get a frame of their own, so the press is seen as a new one
    // and the key is up again afterwards. Two taps in a row are therefore two presses.
    void Tap(const std::string& key) {
        Key(key, true);
        Steps(1);
        Key(key, false);
        Steps(1);
    }
    glm::vec2 KnobAt() const { return glm::vec2(knob->Position()); }
    DesktopControls& Desktop() { return *canvas->GetComponent<DesktopControls>(); }
    // Settings are shared by the whole process, so a test that changed sensitivity or spray toggle
    // would otherwise pass its values on to the next one.
    void TearDown() override {
        Settings::ResetForTests();
        GameplayTest::TearDown();
    }
};

TEST_F(ControlsTest, TwoThumbsWalkWithTheStickAndSprayWhileTurning) {
    Open();
    AddFloor();
    const glm::vec2 rest = KnobAt();
    // The walk area starts at the screen's corner, the base sits at (270, 260) in it and the knob
    // is centred on the base. At 1920 x 1080 the canvas scale is 1, so layout units equal pixels.
    EXPECT_EQ(rest, glm::vec2(270, 260));
    const glm::vec2 spray = Centre("SprayButton");

    Down(0, rest);
    Down(1, spray);
    Steps(1);
    EXPECT_TRUE(pc->IsSpraying());
    EXPECT_FALSE(pc->IsWalking());

    // 60 px is still inside the stick's 90 px radius and the next move, to 150 px, is beyond it.
    // That is why the walk is checked after the second move, with the knob held at 90.
    MoveTo(0, rest + glm::vec2(0, 60));
    MoveTo(1, spray + glm::vec2(-30, 0));
    Steps(1);
    MoveTo(0, rest + glm::vec2(0, 150));
    MoveTo(1, spray + glm::vec2(-90, 0));
    Steps(1);
    EXPECT_TRUE(pc->IsWalking());
    EXPECT_EQ(pc->Dir(), glm::vec3(0, 0, 1));
    EXPECT_NEAR(glm::length(KnobAt() - rest), 90.0f, 1e-3f);
    EXPECT_LT(joystick->rotY, 0.0f) << "dragging left on the spray button turns left";
    EXPECT_TRUE(pc->IsSpraying());

    // Taken after the direction is known to be set, so the ten frames that follow show the
    // direction really moving the player.
    glm::vec3 from = player->GetTransform().Position();
    Steps(10);
    EXPECT_NE(player->GetTransform().Position(), from);

    Up(0, rest + glm::vec2(0, 150));
    Up(1, spray + glm::vec2(-90, 0));
    Steps(1);
    EXPECT_FALSE(pc->IsWalking());
    EXPECT_FALSE(pc->IsSpraying());
    EXPECT_EQ(KnobAt(), rest);
}

TEST_F(ControlsTest, RotateAndHintButtonsAndTheNozzleButtonsTakeTaps) {
    Open();
    // The nozzle index starts at 0. Moving to 1 first means the last check, for index 0, can only
    // pass if the tap on the first button worked.
    pc->OnNozzleBtnClick(1);
    auto tap = [&](glm::vec2 at) {
        Down(0, at);
        Steps(1);
        Up(0, at);
        Steps(1);
    };
    tap(Centre("RotateButton"));
    EXPECT_TRUE(pc->IsVertical());
    tap(Centre("HintButton"));
    EXPECT_TRUE(pc->IsShowingHint());
    // The nozzle buttons sit in a row; the third is locked and asks for a video.
    host->ClearCalls();
    // The layout group places these buttons and the scene gives them no names, so they are reached
    // by child index and their rectangles read directly rather than through Centre.
    auto* third = nozzleParent->Child(2)->GetComponent<engine::ui::Graphic>();
    auto r = third->ScreenRect();
    tap({r.x + r.w / 2.0f, r.y + r.h / 2.0f});
    EXPECT_EQ(host->Methods(), std::vector<std::string>{"GameVideo1"});
    auto* first = nozzleParent->Child(0)->GetComponent<engine::ui::Graphic>();
    r = first->ScreenRect();
    tap({r.x + r.w / 2.0f, r.y + r.h / 2.0f});
    EXPECT_EQ(pc->NozzleIndex(), 0);
}

// W and D as a finger would push: the stick's direction, the knob at its radius.
class KeyStickTest : public ControlsTest, public ::testing::WithParamInterface<float> {};

// Runs once per screen height. The width keeps 16:9, like the reference canvas, so 720 gives a
// 1280 x 720 screen with a canvas scale of 2/3 and a radius of 720 / 1080 * 90 = 60 pixels.
TEST_P(KeyStickTest, KeysPushTheStickAndShowTheKnobAtItsRadius) {
    const float height = GetParam();
    Open({height * 16.0f / 9.0f, height});
    const glm::vec2 rest = KnobAt();
    const float radius = height / 1080.0f * 90.0f;
    ASSERT_FLOAT_EQ(joystick->pointDis, radius);

    Key("w", true);
    Steps(1);
    EXPECT_TRUE(pc->IsWalking());
    EXPECT_EQ(pc->Dir(), glm::vec3(0, 0, 1));
    EXPECT_NEAR(KnobAt().y - rest.y, radius, 1e-3f)
        << "in screen pixels, whatever the canvas scale";
    EXPECT_NEAR(KnobAt().x, rest.x, 1e-3f);
    Key("d", true);
    Steps(1);
    // W and D together give (1, 1), which is normalised to 0.7071 on each axis, so a diagonal is
    // no faster than a straight walk. The knob likewise stays on the circle instead of going out
    // to 1.41 times the radius.
    EXPECT_NEAR(pc->Dir().x, std::sqrt(0.5f), 1e-5f);
    EXPECT_NEAR(glm::length(KnobAt() - rest), radius, 1e-3f);
    Key("w", false);
    Key("d", false);
    Steps(1);
    EXPECT_FALSE(pc->IsWalking());
    EXPECT_EQ(KnobAt(), rest);
}

INSTANTIATE_TEST_SUITE_P(ScreenHeights, KeyStickTest, ::testing::Values(1080.0f, 720.0f));

// Number keys count from 1 while NozzleIndex counts from 0, so "2" selects index 1. The "4" key
// asks for a locked nozzle, which must request the video and leave the index as it was.
TEST_F(ControlsTest, NumberKeysRAndHServeTheButtonsHandlers) {
    Open();
    Key("2", true);
    Steps(1);
    EXPECT_EQ(pc->NozzleIndex(), 1);
    Key("2", false);
    Key("r", true);
    Steps(1);
    EXPECT_TRUE(pc->IsVertical());
    Steps(1);
    EXPECT_TRUE(pc->IsVertical()) << "a held key turns once";
    Key("r", false);
    // Methods lists the calls since the last clear, so the list compared below holds only what the
    // "4" key caused.
    host->ClearCalls();
    Key("4", true);
    Steps(1);
    EXPECT_EQ(host->Methods(), std::vector<std::string>{"GameVideo1"})
        << "locked: the video, as a tap";
    EXPECT_EQ(pc->NozzleIndex(), 1);
    Key("h", true);
    Steps(1);
    EXPECT_TRUE(pc->IsShowingHint());
}

TEST_F(ControlsTest, LeftMouseOnTheViewOrSpaceAnywhereHoldsSpray) {
    Open();
    const glm::vec2 look{1000, 600};
    Down(-1, look);
    Steps(1);
    EXPECT_TRUE(pc->IsSpraying());
    Up(-1, look);
    Steps(1);
    EXPECT_FALSE(pc->IsSpraying());

    // Only the polled position moves here and no pointer event is sent, so the spray below can
    // come from Space alone.
    engine.GetInput().SetMousePosition(look);
    Key("space", true);
    Steps(1);
    EXPECT_TRUE(pc->IsSpraying());
    Key("space", false);
    Steps(1);
    EXPECT_FALSE(pc->IsSpraying());

    // Space sprays wherever the pointer is: over the walk area, or at a headless run's
    // (0, 0), a script plays as in a window.
    for (glm::vec2 at : {KnobAt(), glm::vec2(0.0f)}) {
        engine.GetInput().SetMousePosition(at);
        Key("space", true);
        Steps(1);
        EXPECT_TRUE(pc->IsSpraying());
        EXPECT_FALSE(pc->IsWalking()) << "and pushes no stick";
        Key("space", false);
        Steps(1);
        EXPECT_FALSE(pc->IsSpraying());
    }

    // Mouse and Space together: the spray lasts until both let go.
    Down(-1, look);
    Steps(1);
    engine.GetInput().SetMousePosition(look);
    Key("space", true);
    Steps(1);
    Up(-1, look);
    Steps(1);
    EXPECT_TRUE(pc->IsSpraying());
    Key("space", false);
    Steps(1);
    EXPECT_FALSE(pc->IsSpraying());
}

TEST_F(ControlsTest, RightDragTurnsTheViewAnywhereWithoutPushingTheStickOrSpraying) {
    Open();
    engine.GetTime().deltaTime = Step;
    const glm::vec2 rest = KnobAt();
    // The three starting points are covered by different controls, each with its own reaction to a
    // left press. The right button has to turn the view from all of them.
    struct Case {
        const char* name;
        glm::vec2 from;
    } cases[] = {
        {"look area", {1000, 600}}, {"walk area", rest}, {"spray button", Centre("SprayButton")}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        joystick->rotY = 0.0f;
        Down(-1, c.from, 1);
        Steps(1);
        MoveTo(-1, c.from + glm::vec2(100, 0), 1);
        Steps(1);
        MoveTo(-1, c.from + glm::vec2(200, 0), 1);
        Steps(1);
        // The whole 200 px would be 30 degrees at the mouse's rate, so the limit of 5 asks for a
        // clear turn to the right without fixing how much of the drag counts.
        EXPECT_GT(joystick->rotY, 5.0f) << "dragged right: turned right";
        EXPECT_FALSE(pc->IsWalking());
        EXPECT_EQ(KnobAt(), rest);
        EXPECT_FALSE(pc->IsSpraying());
        Up(-1, c.from + glm::vec2(200, 0), 1);
        Steps(1);
    }
}

// Calls the look handlers directly and runs no frames, so the frame time set here stays in force
// for every drag.
TEST_F(ControlsTest, LookDragsKeepTheViewFiniteAndTheYawWrapped) {
    Open();
    engine.GetTime().deltaTime = Step;
    auto drag = [&](glm::vec2 at) {
        engine::ui::PointerEventData e;
        e.position = at;
        joystick->OnLookAreaDrag(e);
    };
    engine::ui::PointerEventData down;
    down.position = {1000, 600};
    joystick->OnLookClickDown(down);
    float x = 1000;
    // x is a running position, so each drag is 1e6 pixels further on. At the mouse's 0.15 degrees
    // per pixel that is 150000 degrees, far above the limit of 36000 checked below unless the yaw
    // is wrapped.
    for (int i = 0; i < 50; ++i) drag({x += 1e6f, 600});
    EXPECT_TRUE(std::isfinite(joystick->rotY));
    EXPECT_LT(std::abs(joystick->rotY), 36000.0f) << "the yaw wraps instead of growing";

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // A good position follows each bad one because a drag is measured from the position before it.
    // If NaN or infinity were remembered, the next difference would carry it into the angles and
    // the player's rotation.
    for (glm::vec2 bad : {glm::vec2(nan, 600), glm::vec2(inf, 600), glm::vec2(1000, -inf)}) {
        drag(bad);
        drag({1000, 600});
        const glm::quat r = player->GetTransform().Rotation();
        EXPECT_TRUE(std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.w));
        EXPECT_TRUE(std::isfinite(joystick->rotX) && std::isfinite(joystick->rotY));
    }
    // The loop ended on a good drag to (1000, 600), so the next one is a plain 100 px to the
    // right.
    const float before = joystick->rotY;
    drag({1100, 600});
    EXPECT_GT(joystick->rotY, before) << "a good drag after bad ones still turns";
}

// A lift the game never sees (the window loses focus mid-press) must not leave the player
// walking or spraying: touch thumbs on the stick and the spray button, or the desktop's
// walk key and left mouse button on the view.
struct HeldControls {
    // Used as the suffix of the test's name, so it has to be unique and made of letters, digits or
    // underscores.
    const char* name;
    bool touch;
};

class FocusLossTest : public ControlsTest, public ::testing::WithParamInterface<HeldControls> {};

TEST_P(FocusLossTest, StopsSprayingAndWalking) {
    Open();
    AddFloor();
    // Sends the input through the same helper that later reports the lost focus, so LoseFocus acts
    // on presses that were really made. No matching release is ever sent.
    engine::SyntheticInput input(engine.GetInput());
    const glm::vec2 rest = KnobAt();
    if (GetParam().touch) {
        ASSERT_TRUE(input.PointerDown(0, rest));
        ASSERT_TRUE(input.PointerDown(1, Centre("SprayButton")));
        Steps(1);
        ASSERT_TRUE(input.PointerMove(0, rest + glm::vec2(0, 60)));
        Steps(1);
        ASSERT_TRUE(input.PointerMove(0, rest + glm::vec2(0, 150)));
    } else {
        ASSERT_TRUE(input.PointerDown(-1, {1000, 600}));  // the view, away from the controls
        ASSERT_TRUE(input.Key("w", true));
    }
    Steps(5);
    ASSERT_EQ(pc->Dir(), glm::vec3(0, 0, 1));
    // Checked on its own first, because back() on an empty list is undefined.
    ASSERT_FALSE(Sounds("AudioSource").empty());
    ASSERT_EQ(Sounds("AudioSource").back().kind, engine::AudioSystem::Event::Kind::Play)
        << "spraying";
    const glm::vec3 walked = player->GetTransform().Position();
    ASSERT_NE(walked, PlayerStart) << "walking";

    // Forgets the sounds of the walk and the spray, so the counts of exactly one stop each cover
    // only what the lost focus caused.
    audio->ClearHistory();
    input.LoseFocus();
    Steps(2);
    EXPECT_EQ(KnobAt(), rest);
    EXPECT_EQ(Stops("AudioSource"), 1) << "the spray sound stops";
    EXPECT_EQ(Stops("FootAudio"), 1) << "the footsteps stop";
    // Read once the two frames after the focus loss have run. From here twenty more frames must
    // leave the position exactly equal.
    const glm::vec3 stopped = player->GetTransform().Position();
    Steps(20);
    EXPECT_EQ(player->GetTransform().Position(), stopped) << "no more walking";
    for (auto& e : Sounds("AudioSource"))
        EXPECT_NE(e.kind, engine::AudioSystem::Event::Kind::Play) << "no more spraying";
}

INSTANTIATE_TEST_SUITE_P(Hands, FocusLossTest,
                         ::testing::Values(HeldControls{"Thumbs", true},
                                           HeldControls{"KeyAndMouse", false}),
                         [](const ::testing::TestParamInfo<HeldControls>& row) {
                             // Names the rows Thumbs and KeyAndMouse instead of 0 and 1, so a
                             // failure tells which kind of input it came from.
                             return std::string(row.param.name);
                         });

// The keys and a finger on the stick add up: letting go of a key leaves the finger
// walking, and a key still held after the win walks on, as a finger still held does.
TEST_F(ControlsTest, KeysAndAFingerOnTheStickWalkTogether) {
    Open();
    const glm::vec2 rest = KnobAt();
    Down(0, rest);
    Steps(1);
    MoveTo(0, rest + glm::vec2(0, 150));
    Steps(1);
    ASSERT_EQ(pc->Dir(), glm::vec3(0, 0, 1));
    Key("d", true);
    Steps(1);
    // The finger's (0, 1) and the key's (1, 0) add up to (1, 1) and are normalised to 0.7071 each.
    // Only the direction changes: the knob keeps showing the finger alone.
    EXPECT_NEAR(pc->Dir().x, std::sqrt(0.5f), 1e-5f) << "forward and right";
    EXPECT_NEAR(glm::length(KnobAt() - rest), 90.0f, 1e-3f) << "the knob stays under the finger";
    EXPECT_NEAR(KnobAt().x, rest.x, 1e-3f);
    Key("d", false);
    Steps(1);
    EXPECT_TRUE(pc->IsWalking()) << "the finger still walks";
    EXPECT_EQ(pc->Dir(), glm::vec3(0, 0, 1));
    Key("s", true);
    Steps(1);
    // The finger gives (0, 1) and S gives (0, -1). The sum is zero, which counts as standing
    // although both are still held.
    EXPECT_FALSE(pc->IsWalking()) << "back against forward: standing";
    Key("s", false);
    Steps(1);
    EXPECT_TRUE(pc->IsWalking());
    Up(0, rest + glm::vec2(0, 150));
    Steps(1);
    EXPECT_FALSE(pc->IsWalking());

    // A key held through a win: the win stops the walk, the held key starts it again.
    Key("w", true);
    Steps(1);
    ASSERT_TRUE(pc->IsWalking());
    // Sweeps the 64 x 64 mask with hits 8 texels apart along x, which satisfies the seven-texel
    // spacing of FarEnough. y advances by 2 and wraps at 64, so 32 passes cover the mask once and
    // 96 cover it three times. The limit keeps a mission that is never won from looping for ever.
    for (int i = 0; i < 96 && !pc->Won(); ++i)
        for (int x = 0; x < 64; x += 8) HitTexel(x, (i * 2) % 64);
    ASSERT_TRUE(pc->Won());
    EXPECT_FALSE(pc->IsWalking()) << "the win stops the walk";
    Steps(2);
    EXPECT_TRUE(pc->IsWalking()) << "the held key walks on";
    Key("w", false);
    Steps(1);
    EXPECT_FALSE(pc->IsWalking());
}

// The canvas going (the win panel, the menus over the mission) lets go of what the keys
// held: nothing walks or sprays behind them.
TEST_F(ControlsTest, KeysHeldWhenTheCanvasGoesLetGo) {
    Open();
    Key("w", true);
    Key("space", true);
    Steps(1);
    ASSERT_TRUE(pc->IsWalking());
    ASSERT_TRUE(pc->IsSpraying());
    // W and Space stay down in the input the whole time. Only the canvas comes and goes, so the
    // walk that resumes at the end needs no new key press.
    pc->SetMissonCanvasActive(false);
    Steps(2);
    EXPECT_FALSE(pc->IsWalking());
    EXPECT_FALSE(pc->IsSpraying());
    pc->SetMissonCanvasActive(true);
    Steps(1);
    EXPECT_TRUE(pc->IsWalking()) << "back with the canvas, the held keys play on";
}

// A modal layer (a dialog, the video) takes the keys: nothing walks, sprays or turns
// behind it, and what was held lets go when it opens.
TEST_F(ControlsTest, AModalLayerTakesTheKeys) {
    Open();
    auto* dialog = engine::GameObject::Create("Dialog");
    // Switched off before the layer is added, so the dialog cannot take the keys until the test
    // opens it and the walk and spray can be confirmed first.
    dialog->SetActive(false);
    dialog->AddComponent<engine::ui::ModalLayer>();
    Key("w", true);
    Key("space", true);
    Steps(1);
    ASSERT_TRUE(pc->IsWalking());
    ASSERT_TRUE(pc->IsSpraying());
    dialog->SetActive(true);
    Steps(1);
    EXPECT_FALSE(pc->IsWalking()) << "held W stops behind the dialog";
    EXPECT_FALSE(pc->IsSpraying());
    const float yaw = joystick->rotY;
    engine.GetInput().SetAxis("pad:rightx", 1.0f);
    Tap("r");
    Tap("2");
    Steps(5);
    EXPECT_EQ(joystick->rotY, yaw) << "the pad does not turn behind it";
    EXPECT_EQ(pc->NozzleIndex(), 0);
    EXPECT_FALSE(pc->IsVertical());
    // Centred again before the dialog closes, otherwise the stick would start turning the view as
    // soon as the pad is listened to again.
    engine.GetInput().SetAxis("pad:rightx", 0.0f);
    dialog->SetActive(false);
    Steps(1);
    EXPECT_TRUE(pc->IsWalking()) << "keys still held play on once it closes";
    EXPECT_TRUE(pc->IsSpraying());
}

// The mouse turns the view by degrees per pixel at any frame rate; a finger keeps its
// rule, which scales with the frame's duration.
TEST_F(ControlsTest, TheMouseTurnsByDegreesPerPixelAtAnyFrameRate) {
    Open();
    struct Row {
        const char* name;
        float frame;
    } rows[] = {{"215 fps", 1.0f / 215.0f}, {"60 fps", 1.0f / 60.0f}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        joystick->rotY = 0.0f;
        joystick->rotX = 0.0f;
        engine::ui::PointerEventData e;
        // The negative id makes this the mouse, which picks the rule of degrees per pixel. The
        // finger further down uses id 1.
        e.pointerId = -1;
        e.position = {600, 500};
        joystick->OnLookClickDown(e);
        for (int i = 1; i <= 20; ++i) {
            engine.GetTime().deltaTime = row.frame;
            // Twenty drags of 30 px right and 2 px down make 600 and 40 px. At 0.15 degrees per
            // pixel that is 90 degrees of yaw and 6 of pitch at either frame time.
            e.position = {600.0f + 30.0f * static_cast<float>(i), 500.0f - 2.0f * i};
            joystick->OnLookAreaDrag(e);
        }
        EXPECT_NEAR(joystick->rotY, 600.0f * JoystickManager::MouseDegreesPerPixel, 1e-3f);
        EXPECT_NEAR(joystick->rotX, 40.0f * JoystickManager::MouseDegreesPerPixel, 1e-3f)
            << "dragging down looks down";
    }
    // A finger, 12 pixels in one 60 Hz frame: one degree.
    joystick->rotY = 0.0f;
    engine.GetTime().deltaTime = 1.0f / 60.0f;
    // The class name is needed because ControlsTest has a Pointer of its own, which hides the
    // base's. The base's version builds event data for a direct call instead of queuing an event.
    // The finger's rule works out at 5 degrees per pixel and second: 12 * 5 / 60 = 1.
    joystick->OnLookClickDown(GameplayTest::Pointer({1000, 500}, 1));
    joystick->OnLookAreaDrag(GameplayTest::Pointer({1012, 500}, 1));
    EXPECT_NEAR(joystick->rotY, 1.0f, 1e-5f);
}

// Sensitivity scales every way of turning, inverted look turns the vertical over; the
// defaults leave the finger's rule exactly as it is.
TEST_F(ControlsTest, LookSettingsScaleAndInvertTheTurn) {
    Open();
    engine.GetTime().deltaTime = 1.0f / 60.0f;
    struct Row {
        const char* name;
        float sensitivity;
        bool invert;
        glm::vec2 turn;  // yaw, pitch after 12 px right and 12 px up
    } rows[] = {{"defaults", 1.0f, false, {1.0f, -1.0f}},
                {"double", 2.0f, false, {2.0f, -2.0f}},
                {"inverted", 1.0f, true, {1.0f, 1.0f}},
                {"out of range", 99.0f, false, {3.0f, -3.0f}}};
    // Each row drags 12 px right and 12 px up, one degree each way at the defaults. Inverting
    // flips only the pitch. A sensitivity of 99 turns by 3 degrees, so it acts as 3.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Settings s;
        s.lookSensitivity = row.sensitivity;
        s.invertLook = row.invert;
        Settings::Apply(s);
        joystick->rotY = 0.0f;
        joystick->rotX = 0.0f;
        // Pressing again restarts the drag at (1000, 500). Without it the second row would measure
        // from where the first one ended.
        joystick->OnLookClickDown(GameplayTest::Pointer({1000, 500}, 1));
        joystick->OnLookAreaDrag(GameplayTest::Pointer({1012, 512}, 1));
        EXPECT_NEAR(joystick->rotY, row.turn.x, 1e-4f);
        EXPECT_NEAR(joystick->rotX, row.turn.y, 1e-4f);
    }
}

// The button, Space and a click on the view switch one shared state, so each can stop what another
// started. Every check comes after the release, when spraying by holding would already have ended.
TEST_F(ControlsTest, SprayToggleStartsWithOnePressAndStopsWithTheNext) {
    Open();
    Settings s;
    s.sprayToggle = true;
    Settings::Apply(s);
    const glm::vec2 button = Centre("SprayButton");
    Down(0, button);
    Steps(1);
    Up(0, button);
    Steps(1);
    EXPECT_TRUE(pc->IsSpraying()) << "a tap on the button starts it";
    Tap("space");
    EXPECT_FALSE(pc->IsSpraying()) << "and Space stops it";
    Tap("space");
    EXPECT_TRUE(pc->IsSpraying());
    Down(-1, {1000, 600});
    Steps(1);
    Up(-1, {1000, 600});
    Steps(1);
    EXPECT_FALSE(pc->IsSpraying()) << "a click on the view stops it";
}

// F locks the pointer and the mouse turns the view by its movement alone; Esc or a lost
// focus ends it.
TEST_F(ControlsTest, FreeLookLocksThePointerUntilEscOrFocusLoss) {
    // Copies the real dialog prefab into the test's own asset folder under the same path, so the
    // Esc below can open the dialog. It has to be there before Open.
    auto write = [this] {
        std::ifstream in(std::filesystem::path(JW_TEST_ASSETS) /
                         "Prefab/UIPrefab/TipPanel.prefab.json");
        std::stringstream text;
        text << in.rdbuf();
        Write("Prefab/UIPrefab/TipPanel.prefab.json", text.str());
    };
    write();
    RegisterUiComponents();
    // Instance is static and could still refer to a panel from an earlier test. It is cleared
    // again once this test has finished with the panel.
    TipPanel::Instance = {};
    Open();
    auto& in = engine.GetInput();
    Tap("f");
    EXPECT_TRUE(Desktop().FreeLook());
    EXPECT_TRUE(in.PointerLockRequested());
    // 200 px at 0.15 degrees per pixel is 30 degrees. The movement is used up by one frame, so the
    // second frame, with nothing added, must leave the yaw where it is.
    in.AddMouseDelta({200, 0});
    Steps(1);
    EXPECT_NEAR(joystick->rotY, 200.0f * JoystickManager::MouseDegreesPerPixel, 1e-3f);
    Steps(1);
    EXPECT_NEAR(joystick->rotY, 30.0f, 1e-3f) << "no movement, no turn";

    Tap("escape");
    EXPECT_FALSE(in.PointerLockRequested()) << "Esc lets the pointer go";
    ASSERT_TRUE(TipPanel::Instance);
    EXPECT_TRUE(TipPanel::Instance->IsShowing()) << "and pauses";
    // The title reads "game paused", which shows that Esc opened the pause dialog and not some
    // other message in the same panel.
    EXPECT_EQ(TipPanel::Instance->titleText->GetText(), "游戏暂停");
    // Closed before the second F, since an open dialog keeps the keys from the controls behind it.
    TipPanel::Instance->HidePanel();
    TipPanel::Instance = {};

    Tap("f");
    ASSERT_TRUE(in.PointerLockRequested());
    engine::SyntheticInput(in).LoseFocus();
    Steps(1);
    EXPECT_FALSE(in.PointerLockRequested());
    EXPECT_FALSE(Desktop().FreeLook()) << "focus lost: free look is over";
}

// Esc pauses a mission; with the pause dialog open it closes it again (and does not pause
// anew behind it).
TEST_F(ControlsTest, EscPausesAndClosesThePauseDialog) {
    std::ifstream in(std::filesystem::path(JW_TEST_ASSETS) /
                     "Prefab/UIPrefab/TipPanel.prefab.json");
    std::stringstream text;
    text << in.rdbuf();
    Write("Prefab/UIPrefab/TipPanel.prefab.json", text.str());
    RegisterUiComponents();
    TipPanel::Instance = {};
    Open();
    gm->SetPanelState(PanelState::Mission);
    ASSERT_TRUE(TipPanel::Instance);
    auto& tip = *TipPanel::Instance;
    // Opened before the first Esc so that it records every dialog of the test. Two presses must
    // leave one event: the first opens the dialog, the second only closes it.
    auto trace = OpenTrace();
    Tap("escape");
    EXPECT_TRUE(tip.IsShowing());
    Key("w", true);
    Steps(3);
    EXPECT_FALSE(pc->IsWalking()) << "W does not walk behind the dialog";
    Key("w", false);
    Tap("escape");
    EXPECT_FALSE(tip.IsShowing());
    // Gives the closing press a few more frames, in which it would show up if it were also taken
    // as a request to pause.
    Steps(3);
    EXPECT_FALSE(tip.IsShowing()) << "the same press does not pause again";
    EXPECT_EQ(TraceEvents(trace, "dialog").size(), 1u);
    TipPanel::Instance = {};
}

// A gamepad plays: the left stick walks, the right stick turns by degrees a second, the
// right trigger sprays, the shoulders step through the nozzles, X turns the fan, Y shows
// the hint.
TEST_F(ControlsTest, AGamepadWalksLooksSpraysAndPicksNozzles) {
    Open();
    AddFloor();
    engine::SyntheticInput pad(engine.GetInput());
    // On the engine's axes a positive lefty is forward. SDL reports the opposite sign, as the
    // virtual pad test shows.
    pad.Axis("pad:lefty", 1.0f);
    Steps(2);
    EXPECT_TRUE(pc->IsWalking());
    EXPECT_EQ(pc->Dir(), glm::vec3(0, 0, 1));
    pad.Axis("pad:lefty", 0.0f);
    Steps(1);
    EXPECT_FALSE(pc->IsWalking());

    pad.Axis("pad:rightx", 1.0f);
    // Fifty frames of 0.02 seconds each, so the yaw should equal the rate per second itself.
    Steps(50);  // one second of game time
    EXPECT_NEAR(joystick->rotY, DesktopControls::PadDegreesPerSecond, 0.5f);
    pad.Axis("pad:rightx", 0.0f);
    // The stick's response is squared: 0.5 * 0.5 = 0.25 of the full rate. Pushing up gives a
    // negative pitch, which looks up.
    pad.Axis("pad:righty", 0.5f);
    joystick->rotX = 0.0f;
    Steps(50);
    EXPECT_NEAR(joystick->rotX, -0.25f * DesktopControls::PadDegreesPerSecond, 0.5f)
        << "half way up: a quarter of the rate, looking up";
    pad.Axis("pad:righty", 0.0f);

    // The trigger is an analogue axis used as a button. 0.8 counts as pressed and 0.2 as released,
    // so the switching point lies somewhere between.
    pad.Axis("pad:righttrigger", 0.8f);
    Steps(1);
    EXPECT_TRUE(pc->IsSpraying());
    pad.Axis("pad:righttrigger", 0.2f);
    Steps(1);
    EXPECT_FALSE(pc->IsSpraying());

    auto press = [&](const char* button) {
        pad.Key(button, true);
        Steps(1);
        pad.Key(button, false);
        Steps(1);
    };
    press("pad:rightshoulder");
    EXPECT_EQ(pc->NozzleIndex(), 1);
    press("pad:x");
    EXPECT_TRUE(pc->IsVertical());
    press("pad:leftshoulder");
    EXPECT_EQ(pc->NozzleIndex(), 0);
    press("pad:y");
    EXPECT_TRUE(pc->IsShowingHint());
}

// SDL's own game-controller stack with a virtual pad (no device needed): its sticks,
// trigger and buttons arrive as the pad's axes and keys, and the mission walks, turns and
// sprays with them.
TEST_F(ControlsTest, AVirtualPadThroughSdlWalksLooksAndSprays) {
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        GTEST_SKIP() << "no game controller support: " << SDL_GetError();
    // Shuts the subsystem down on every way out of the test, including a failed ASSERT. It is
    // declared after the check above, so a skipped test does not shut down what never started.
    struct Quit {
        ~Quit() { SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER); }
    } quit;
    SDL_VirtualJoystickDesc desc;
    SDL_zero(desc);
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    // With as many axes and buttons as SDL's controller enums have, the enum values can be used
    // directly as the virtual joystick's axis and button numbers below.
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "Jetwash test pad";
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    ASSERT_GE(index, 0) << SDL_GetError();
    ASSERT_TRUE(SDL_IsGameController(index));
    SDL_GameController* pad = SDL_GameControllerOpen(index);
    ASSERT_NE(pad, nullptr) << SDL_GetError();
    SDL_Joystick* joy = SDL_GameControllerGetJoystick(pad);

    Open();
    AddFloor();
    engine::SdlEventTranslator translator;
    // Virtual axis and button values only take effect at SDL_JoystickUpdate, which turns them into
    // events. These are then translated into the engine's input before the frame that should react
    // to them.
    auto step = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            SDL_JoystickUpdate();
            SDL_Event e;
            while (SDL_PollEvent(&e)) translator.Translate(e, engine.GetInput());
            engine.Frame(Step);
        }
    };
    auto axis = [&](SDL_GameControllerAxis a, Sint16 v) { SDL_JoystickSetVirtualAxis(joy, a, v); };
    // A trigger's raw range runs from -32768, released, to 32767, fully pulled. Left at 0 both
    // would read as half pulled.
    axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, -32768);
    axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768);
    step(2);

    const glm::vec3 from = player->GetTransform().Position();
    axis(SDL_CONTROLLER_AXIS_LEFTY, -32767);  // pushed away: forward
    step(10);
    EXPECT_TRUE(pc->IsWalking());
    EXPECT_NEAR(pc->Dir().z, 1.0f, 1e-4f);
    axis(SDL_CONTROLLER_AXIS_LEFTY, 0);
    step(2);
    EXPECT_FALSE(pc->IsWalking());
    EXPECT_GT(glm::length(player->GetTransform().Position() - from), 0.1f) << "it walked";

    const float yaw = joystick->rotY;
    axis(SDL_CONTROLLER_AXIS_RIGHTX, 32767);
    // 25 frames of 0.02 seconds are half a second. The yaw is compared with its value before the
    // push, as the test does not reset it.
    step(25);
    axis(SDL_CONTROLLER_AXIS_RIGHTX, 0);
    step(1);
    EXPECT_NEAR(joystick->rotY - yaw, 0.5f * DesktopControls::PadDegreesPerSecond, 4.0f)
        << "half a second at full deflection";

    axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    step(2);
    EXPECT_TRUE(pc->IsSpraying());
    axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768);
    step(2);
    EXPECT_FALSE(pc->IsSpraying());

    SDL_JoystickSetVirtualButton(joy, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 1);
    step(1);
    SDL_JoystickSetVirtualButton(joy, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 0);
    step(1);
    EXPECT_EQ(pc->NozzleIndex(), 1) << "the shoulder picks the next nozzle";

    // Unplugged with the stick held: what it held lets go.
    axis(SDL_CONTROLLER_AXIS_LEFTY, -32767);
    step(3);
    ASSERT_TRUE(pc->IsWalking());
    // Removes the device without centring the stick first, so the walk can only end through the
    // handling of the disconnect. The controller handle stays open until it is closed below.
    SDL_JoystickDetachVirtual(index);
    step(3);
    EXPECT_FALSE(pc->IsWalking());
    SDL_GameControllerClose(pad);
}

}  // namespace
}  // namespace game::test
