// The whole game headless, as a process runs it: start-up, then the first mission's wash
// script (a bin washed to the win, then the win effect until the script's `quit`), against
// wall time. Reported as game seconds per wall second, counting the game time that really
// ran (the script ends the run well before the 120 s budget).
#include "app/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/Font.h"

#include <benchmark/benchmark.h>

#include <filesystem>

namespace {

void BM_ScriptedMissionHeadless(benchmark::State& state) {
    engine::Log::SetQuiet(true);
    app::Options o;
    o.headless = true;
    o.seconds = 120.0;
    o.mission = 0;
    o.seed = 7;
    o.scriptPath = std::string(JW_SOURCE_DIR) + "/examples/wash-first-mission.script";
    o.dataDir = std::filesystem::path(JW_BINARY_DIR) / "bench-game-data";
    double gameSeconds = 0.0;
    for (auto _ : state) {
        std::filesystem::remove_all(o.dataDir);
        app::GameRun run(o);
        while (run.Frame()) {
        }
        if (run.Status() != 0) state.SkipWithError("the game run failed");
        // The engine lives as long as the run; what its clock reached is what was played.
        if (auto* engine = engine::Engine::TryCurrent()) gameSeconds += engine->GetTime().time;
    }
    state.counters["game s"] = gameSeconds / static_cast<double>(state.iterations());
    state.counters["game_s_per_wall_s"] =
        benchmark::Counter(gameSeconds, benchmark::Counter::kIsRate);
    engine::Fonts::Shutdown();
    std::filesystem::remove_all(o.dataDir);
}
BENCHMARK(BM_ScriptedMissionHeadless)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
