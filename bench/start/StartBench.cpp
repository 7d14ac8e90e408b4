// Start to the first frame a player sees, as `jetwash --mission N` runs it: saves, content,
// the back-ends (a window, or none headless), the menus' scene, the mission's load and
// set-up, up to the first frame presented, which shows the mission object and its
// interface complete. Each iteration is a whole fresh run; the time stops at that frame
// (what the run frees afterwards is not counted).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>

#include "app/Application.h"
#include "engine/assets/Resources.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/Font.h"

namespace {

void FirstCompleteFrame(benchmark::State& state, bool headless) {
    engine::Log::SetQuiet(true);
    app::Options o;
    o.headless = headless;
    o.mission = static_cast<int>(state.range(0));
    o.seconds = 30.0;  // a start that never shows a frame ends here, as a failure
    o.seed = 7;
    o.windowMode = app::Options::WindowMode::Windowed;
    o.dataDir = std::filesystem::path(JW_BINARY_DIR) /
                ("bench-start-data-" + std::to_string(o.mission.value_or(0)));
    long long frames = 0;
    for (auto _ : state) {
        std::filesystem::remove_all(o.dataDir);
        auto begun = std::chrono::steady_clock::now();
        {
            app::GameRun run(o);
            if (!run.Ok()) {
                state.SkipWithError("the game did not start (no display for a window?)");
                break;
            }
            while (!run.FirstFrameShown() && run.Frame()) ++frames;
            std::chrono::duration<double> took = std::chrono::steady_clock::now() - begun;
            state.SetIterationTime(took.count());
            if (!run.FirstFrameShown()) {
                state.SkipWithError("no frame was shown");
                break;
            }
        }
        // As a fresh process would: nothing decoded or opened by the last run is kept.
        engine::Resources::UnloadUnused();
        engine::Fonts::Shutdown();
    }
    state.counters["frames"] = static_cast<double>(frames) /
                               static_cast<double>(std::max<long long>(state.iterations(), 1));
    engine::Fonts::Shutdown();
    std::filesystem::remove_all(o.dataDir);
}

void BM_FirstCompleteFrameHeadless(benchmark::State& state) {
    FirstCompleteFrame(state, true);
}
void BM_FirstCompleteFrameWindow(benchmark::State& state) {
    FirstCompleteFrame(state, false);
}
BENCHMARK(BM_FirstCompleteFrameHeadless)
    ->Arg(0)
    ->Arg(7)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseManualTime();
BENCHMARK(BM_FirstCompleteFrameWindow)
    ->Arg(0)
    ->Arg(7)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
