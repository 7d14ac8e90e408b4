// Walks a new player's road through every panel at six screen shapes and checks each stop:
// every visible rect inside the screen, labels that fit, no two reachable controls on top
// of each other. In a window (under Xvfb) each stop is also saved as a screenshot in
// build/screens/<shape>/ to look at.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "LayoutCheck.h"
#include "app/Application.h"
#include "app/script/Script.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/platform/SyntheticInput.h"
#include "game/data/Enums.h"
#include "game/shell/GameManager.h"

namespace fs = std::filesystem;

namespace {

struct Shape {
    const char* name;
    int width, height;
    // What a phone's notch, rounded corners and home bar keep clear: left, top, right, bottom.
    std::array<int, 4> insets;
};

// The wide and the tall phones have a notch (on the left when held sideways) and a home
// bar; the others are desktop windows and tablets with every pixel usable.
const Shape Shapes[] = {
    {"Wide21x9", 1680, 720, {72, 0, 36, 28}},
    {"Hd16x9", 1280, 720, {}},
    {"Tv4x3", 960, 720, {}},
    {"Square1x1", 720, 720, {}},
    {"Portrait9x16", 720, 1280, {0, 40, 0, 30}},
    {"Phone9x19_5", 600, 1300, {0, 64, 0, 34}},
    // Windows that broke before the canvas followed the screen's shape.
    {"Tall800x1280", 800, 1280, {}},
    {"Small400x700", 400, 700, {}},
    {"Square900x900", 900, 900, {}},
};

class ScreenShapes : public ::testing::TestWithParam<Shape> {
  protected:
    void SetUp() override {
        const Shape& s = GetParam();
        windowed = std::getenv("DISPLAY") != nullptr;
        shots = fs::path(JW_BINARY_DIR) / "screens" / s.name;
        fs::remove_all(shots);
        fs::create_directories(shots);
        data = fs::temp_directory_path() /
               ("jw-screens-" + std::string(s.name) + "-" + std::to_string(getpid()));
        fs::remove_all(data);
        app::Options o;
        o.headless = !windowed;
        o.width = s.width;
        o.height = s.height;
        o.sizeGiven = true;
        o.safeInsets = s.insets;
        o.dataDir = data;
        o.host = "scripted";
        o.seed = 7;
        run = std::make_unique<app::GameRun>(o);
        ASSERT_TRUE(run->Ok()) << "the game must start at " << s.width << "x" << s.height;
        run->UseVirtualClock();
        run->SetDrawing(false);  // only the stops are drawn
        input = std::make_unique<engine::SyntheticInput>(run->GetEngine().GetInput());
    }
    void TearDown() override {
        input.reset();
        run.reset();
        fs::remove_all(data);
    }

    double Now() { return run->GetEngine().GetTime().time; }
    void Wait(double seconds) {
        const double until = Now() + seconds;
        while (Now() + 1e-6 < until) ASSERT_TRUE(run->Frame());
    }
    // Runs frames until `ready` holds, at most `seconds` of game time.
    bool WaitFor(const std::function<bool()>& ready, double seconds) {
        const double until = Now() + seconds;
        while (!ready()) {
            if (Now() > until || !run->Frame()) return false;
        }
        return true;
    }
    static bool Exists(const std::string& path) {
        return app::ScriptRunner::FindByPathSuffix(path) != nullptr;
    }
    void Tap(const std::string& path) {
        auto* go = app::ScriptRunner::FindByPathSuffix(path);
        ASSERT_TRUE(go) << "nothing on screen is called " << path;
        auto at = app::ScriptRunner::ScreenCentre(*go);
        ASSERT_TRUE(at);
        TapAt(*at);
    }
    void TapAt(glm::vec2 at) {
        ASSERT_TRUE(input->PointerDown(0, at));
        ASSERT_TRUE(run->Frame());
        ASSERT_TRUE(input->PointerUp(0, at));
        ASSERT_TRUE(run->Frame());
    }
    // Checks the screen as it is now and saves it as <stop>.png (and the rects as .txt).
    void Stop(const std::string& stop) {
        SCOPED_TRACE(stop);
        const Shape& s = GetParam();
        engine::ui::Rect screen{0, 0, float(s.width), float(s.height)};
        const auto& in = s.insets;  // left, top, right, bottom
        engine::ui::Rect safe{float(in[0]), float(in[3]), float(s.width - in[0] - in[2]),
                              float(s.height - in[1] - in[3])};
        auto found = layoutcheck::Check(screen, safe);
        std::ofstream(shots / (stop + ".txt")) << layoutcheck::Describe(found);
        if (windowed) {
            run->SetDrawing(true);
            run->Screenshot(shots / (stop + ".png"));
            ASSERT_TRUE(run->Frame());
            run->SetDrawing(false);
        }
        EXPECT_FALSE(found.visible.empty()) << "something to see";
        for (const auto& p : found.problems) ADD_FAILURE() << s.name << ", " << stop << ": " << p;
    }

    bool windowed = false;
    fs::path shots, data;
    std::unique_ptr<app::GameRun> run;
    std::unique_ptr<engine::SyntheticInput> input;
};

TEST_P(ScreenShapes, EveryPanelFitsTheScreen) {
    Wait(1.0);
    Stop("01-health");
    ASSERT_TRUE(WaitFor([] { return Exists("Buttons/AgreeButton"); }, 5.0));
    Wait(0.8);  // the terms pop in
    Stop("02-privacy");
    Tap("Buttons/AgreeButton");
    Wait(0.8);
    Stop("03-main-menu");

    Tap("StartPanel/SettingsButton");
    Wait(0.8);
    Stop("03b-settings");
    Tap("Buttons/DoneButton");
    Wait(0.8);

    Tap("MoneyPanel/ReturnButton");  // the quit question
    Wait(0.8);
    Stop("04-tip-dialog");
    Tap("TipPanel/Panel/Buttons/Button2");
    Wait(0.8);

    Tap("StartPanel/StartButton");
    Wait(1.0);
    Stop("05-shop");
    Tap("Equips/Gun0");
    Tap("SelectEquipPanel/EquipButton");
    Wait(1.0);
    Stop("06-mission-list");

    Tap("SelectMissionPanel/PlayButton");
    Stop("07-loading");  // the bar is up only while the mission loads: a frame or two
    ASSERT_TRUE(WaitFor([] { return Exists("MissionCanvas/SprayButton"); }, 10.0));
    Wait(1.0);
    Stop("08-guide");
    for (int i = 0; i < 8; ++i) {
        Tap("TopBar/Timer");
        Wait(0.5);
    }
    Wait(3.0);
    Stop("09-customer-dialog");
    ASSERT_TRUE(WaitFor([] { return Exists("FreeUsePanel(Clone)/Panel/Button"); }, 30.0));
    Wait(0.8);
    Stop("10-free-trial");
    TapAt({4, 4});  // beside the offer: declined
    Wait(1.0);
    Stop("11-mission");
    Tap("MissionCanvas/PauseButton");
    Wait(0.8);
    Stop("12-pause");
    Tap("TipPanel/Panel/Buttons/Button1");
    Wait(0.5);

    game::GameManager::Instance->SetPanelState(game::PanelState::Win);
    Wait(4.0);  // the stars and the reward rows
    Stop("13-win");
}

INSTANTIATE_TEST_SUITE_P(Screens, ScreenShapes, ::testing::ValuesIn(Shapes),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
