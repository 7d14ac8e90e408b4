// The bot inside a run driven frame by frame, where a test can do to it what a window does
// to a player: take every finger away at once (the window lost focus).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "app/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "game/gameplay/PlayerController.h"

namespace fs = std::filesystem;

namespace {

TEST(AutoplayRunTest, FingersTakenAwayMidWashArePutBackAndTheMissionIsWon) {
    engine::Log::SetQuiet(true);
    const fs::path data = fs::temp_directory_path() /
                          ("jw_autoplay_focus_" + std::to_string(getpid()));
    fs::remove_all(data);
    app::Options o;
    o.headless = true;
    o.mission = 0;
    o.autoplay = 1;
    o.autoplayLimit = 200.0;
    o.seed = 5;
    o.dataDir = data;
    int cancels = 0;
    bool won = false;
    int status = -1;
    {
        app::GameRun run(o);
        ASSERT_TRUE(run.Ok());
        auto& engine = run.GetEngine();
        double nextCancel = 0.0;
        while (run.Frame()) {
            auto* pc = game::PlayerController::Instance.Get();
            if (!pc) continue;
            won = pc->Won();
            // Three times while it sprays, a few seconds apart.
            const double now = engine.GetTime().time;
            if (cancels < 3 && pc->IsSpraying() && now >= nextCancel) {
                engine.GetInput().ReleaseAll();
                ++cancels;
                nextCancel = now + 5.0;
            }
        }
        status = run.Status();
    }
    fs::remove_all(data);
    EXPECT_EQ(cancels, 3);
    EXPECT_TRUE(won);
    EXPECT_EQ(status, 0);
}

}  // namespace
