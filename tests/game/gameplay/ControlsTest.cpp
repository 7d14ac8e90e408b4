// The mission canvas as the scene wires it, driven through the event system and the
// keyboard: two thumbs at once, and the desktop's keys and mouse on the same handlers.

#include <cmath>
#include <limits>

#include "GameplayFixture.h"
#include "engine/assets/SceneFile.h"
#include "engine/platform/SyntheticInput.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiSystem.h"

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

class ControlsTest : public GameplayTest {
  protected:
    std::unique_ptr<engine::ui::UiSystem> ui;
    engine::GameObject* canvas = nullptr;

    void Open(glm::vec2 screen = {1920, 1080}) {
        engine.GetInput().SetScreenSize(screen);
        ui = std::make_unique<engine::ui::UiSystem>(engine);
        Write("Scenes/Mission.scene.json", MissionScene);
        WriteQuadMission("Rubbish", QuadCentre, 64, 64, MaskFill);
        std::filesystem::create_directories(root / "Textures");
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
        knob = &canvas->FindChild("WalkArea/JoystickBase/Knob")->GetTransform();
        nozzleParent = canvas->FindChild("NozzleBtns");
        StartMission();
        engine.Frame(Step);  // the canvas's own start-up, now that it is shown
        ASSERT_TRUE(canvas->ActiveSelf());
        joystick->rotX = 0.0f;
        joystick->rotY = 0.0f;
    }

    glm::vec2 Centre(const std::string& path) {
        auto r = canvas->FindChild(path)->GetComponent<engine::ui::Graphic>()->ScreenRect();
        return {r.x + r.w / 2.0f, r.y + r.h / 2.0f};
    }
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
    glm::vec2 KnobAt() const { return glm::vec2(knob->Position()); }
};

TEST_F(ControlsTest, TwoThumbsWalkWithTheStickAndSprayWhileTurning) {
    Open();
    AddFloor();
    const glm::vec2 rest = KnobAt();
    EXPECT_EQ(rest, glm::vec2(270, 260));
    const glm::vec2 spray = Centre("SprayButton");

    Down(0, rest);
    Down(1, spray);
    Steps(1);
    EXPECT_TRUE(pc->IsSpraying());
    EXPECT_FALSE(pc->IsWalking());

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
    EXPECT_NEAR(pc->Dir().x, std::sqrt(0.5f), 1e-5f);
    EXPECT_NEAR(glm::length(KnobAt() - rest), radius, 1e-3f);
    Key("w", false);
    Key("d", false);
    Steps(1);
    EXPECT_FALSE(pc->IsWalking());
    EXPECT_EQ(KnobAt(), rest);
}

INSTANTIATE_TEST_SUITE_P(ScreenHeights, KeyStickTest, ::testing::Values(1080.0f, 720.0f));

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

TEST_F(ControlsTest, LeftMouseOrSpaceOverTheLookAreaHoldsSpray) {
    Open();
    const glm::vec2 look{1000, 600};
    Down(-1, look);
    Steps(1);
    EXPECT_TRUE(pc->IsSpraying());
    Up(-1, look);
    Steps(1);
    EXPECT_FALSE(pc->IsSpraying());

    engine.GetInput().SetMousePosition(look);
    Key("space", true);
    Steps(1);
    EXPECT_TRUE(pc->IsSpraying());
    Key("space", false);
    Steps(1);
    EXPECT_FALSE(pc->IsSpraying());

    // Not over the look area: the walk area takes the pointer.
    engine.GetInput().SetMousePosition(KnobAt());
    Key("space", true);
    Steps(1);
    EXPECT_FALSE(pc->IsSpraying());
    Key("space", false);
    Steps(1);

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
        EXPECT_GT(joystick->rotY, 5.0f) << "dragged right: turned right";
        EXPECT_FALSE(pc->IsWalking());
        EXPECT_EQ(KnobAt(), rest);
        EXPECT_FALSE(pc->IsSpraying());
        Up(-1, c.from + glm::vec2(200, 0), 1);
        Steps(1);
    }
}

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
    for (int i = 0; i < 50; ++i) drag({x += 1e6f, 600});
    EXPECT_TRUE(std::isfinite(joystick->rotY));
    EXPECT_LT(std::abs(joystick->rotY), 36000.0f) << "the yaw wraps instead of growing";

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (glm::vec2 bad : {glm::vec2(nan, 600), glm::vec2(inf, 600), glm::vec2(1000, -inf)}) {
        drag(bad);
        drag({1000, 600});
        const glm::quat r = player->GetTransform().Rotation();
        EXPECT_TRUE(std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.w));
        EXPECT_TRUE(std::isfinite(joystick->rotX) && std::isfinite(joystick->rotY));
    }
    const float before = joystick->rotY;
    drag({1100, 600});
    EXPECT_GT(joystick->rotY, before) << "a good drag after bad ones still turns";
}

// A lift the game never sees (the window loses focus mid-press) must not leave the player
// walking or spraying: touch thumbs on the stick and the spray button, or the desktop's
// walk key and left mouse button on the view.
struct HeldControls {
    const char* name;
    bool touch;
};

class FocusLossTest : public ControlsTest, public ::testing::WithParamInterface<HeldControls> {};

TEST_P(FocusLossTest, StopsSprayingAndWalking) {
    Open();
    AddFloor();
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
    ASSERT_FALSE(Sounds("AudioSource").empty());
    ASSERT_EQ(Sounds("AudioSource").back().kind, engine::AudioSystem::Event::Kind::Play)
        << "spraying";
    const glm::vec3 walked = player->GetTransform().Position();
    ASSERT_NE(walked, PlayerStart) << "walking";

    audio->ClearHistory();
    input.LoseFocus();
    Steps(2);
    EXPECT_EQ(KnobAt(), rest);
    EXPECT_EQ(Stops("AudioSource"), 1) << "the spray sound stops";
    EXPECT_EQ(Stops("FootAudio"), 1) << "the footsteps stop";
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
                             return std::string(row.param.name);
                         });

}  // namespace
}  // namespace game::test
