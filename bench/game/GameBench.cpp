// The whole game headless: 120 s of game time with the first mission's wash script (a bin
// washed to the win, then the win effect and the rest of the two minutes), against wall
// time. Reported as game seconds per wall second.
#include "app/Application.h"
#include "engine/core/Log.h"
#include "engine/render/Font.h"

#include <benchmark/benchmark.h>

#include <filesystem>

namespace {

void BM_ScriptedMinutesHeadless(benchmark::State& state) {
    engine::Log::SetQuiet(true);
    app::Options o;
    o.headless = true;
    o.seconds = 120.0;
    o.mission = 0;
    o.seed = 7;
    o.scriptPath = std::string(JW_SOURCE_DIR) + "/examples/wash-first-mission.script";
    o.dataDir = std::filesystem::path(JW_BINARY_DIR) / "bench-game-data";
    for (auto _ : state) {
        std::filesystem::remove_all(o.dataDir);
        int status = app::RunGame(o);
        if (status != 0) state.SkipWithError("the game run failed");
    }
    state.counters["game_s_per_wall_s"] =
        benchmark::Counter(120.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    engine::Fonts::Shutdown();
}
BENCHMARK(BM_ScriptedMinutesHeadless)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
