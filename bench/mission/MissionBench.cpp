// The spray tick and its ray casts in the game's own mission scenes: the shipped content,
// started as `jetwash --mission N` starts it, the player at the mission's start point with
// the widest fan, the aim swept over the object from tick to tick so stamps land on fresh
// texels. Between two ticks the game runs the five frames (0.1 s) that separate them, so
// the smoke comes and goes through the pool as in play; only the tick itself is timed.
//
// The "Window" cases open the game's window (an X display is needed) and time the tick
// with its real texture upload, glFinish included:
//   xvfb-run -a -s "-screen 0 1280x720x24" <build>/bench/mission/bench_mission
// Arguments are mission indices; missions 0, 1, 3, 5 have 512 x 512 masks, 2, 4, 6, 7 1024.

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <memory>
#include <string>
#include <vector>

#include "app/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Font.h"
#include "engine/render/Texture.h"
#include "game/gameplay/CleanManager.h"
#include "game/gameplay/Cleaning.h"
#include "game/gameplay/PlayerController.h"

namespace {

namespace fs = std::filesystem;

// One mission started from the command line, headless or in a window, on the virtual clock.
struct Mission {
    fs::path dataDir;
    std::unique_ptr<app::GameRun> run;
    game::PlayerController* pc = nullptr;
    game::CleanManager* cm = nullptr;
    glm::vec3 facing{0.0f};
    bool ok = false;

    Mission(int mission, bool window) {
        engine::Log::SetQuiet(true);
        dataDir = fs::path(JW_BINARY_DIR) /
                  ("bench-mission-data-" + std::to_string(mission) + (window ? "w" : "h"));
        fs::remove_all(dataDir);
        fs::create_directories(dataDir);
        app::Options o;
        o.headless = !window;
        o.mission = mission;
        o.seed = 7;
        o.host = "free";
        o.dataDir = dataDir;
        // A script that only waits keeps the window's loop on the virtual clock.
        o.scriptPath = dataDir / "wait.script";
        std::ofstream(o.scriptPath) << "wait 3600\n";
        run = std::make_unique<app::GameRun>(o);
        if (!run->Ok()) return;
        for (int i = 0; i < 10; ++i) run->Frame();  // loaded, set up, first frames drawn
        pc = game::PlayerController::Instance.Get();
        if (!pc || !(cm = pc->Surface()) || !cm->DirtMaskTexture()) return;
        pc->OnNozzleBtnClick(3);  // the widest fan
        StepUp(mission);
        facing = pc->GetTransform().EulerAngles();
        ok = true;
    }

    // From the mission's start point the player walks straight toward the object until it
    // is 2 units away (within the jet's reach of 5 wherever the fan lands), and faces the
    // middle of its collision bounds, as a player does before spraying.
    void StepUp(int mission) {
        const auto& objects = pc->MissionObjects();
        auto* target = static_cast<std::size_t>(mission) < objects.size()
                           ? objects[static_cast<std::size_t>(mission)].Get()
                           : nullptr;
        auto* dirty = target ? target->Child(0) : nullptr;
        if (!dirty) return;
        if (auto* world = engine::PhysicsWorld::TryCurrent()) world->SyncColliders();
        glm::vec3 lo(1e30f), hi(-1e30f);
        for (auto* c : dirty->GetComponentsInChildren<engine::Collider>()) {
            lo = glm::min(lo, c->BoundsMin());
            hi = glm::max(hi, c->BoundsMax());
        }
        if (!(lo.x <= hi.x)) return;
        auto& t = pc->GetTransform();
        const glm::vec3 centre = 0.5f * (lo + hi);
        auto away = [&](glm::vec3 p) {  // across the ground, from the bounds
            glm::vec2 d = glm::max(glm::max(glm::vec2(lo.x, lo.z) - glm::vec2(p.x, p.z),
                                            glm::vec2(p.x, p.z) - glm::vec2(hi.x, hi.z)),
                                   glm::vec2(0.0f));
            return glm::length(d);
        };
        glm::vec3 p = t.Position();
        glm::vec3 to = centre - p;
        to.y = 0.0f;
        if (glm::length(to) > 1e-3f) {
            to = glm::normalize(to);
            for (int i = 0; i < 400 && away(p) > 2.0f; ++i) p += 0.05f * to;
        }
        t.SetPosition(p);
        glm::vec3 look = centre - t.Position();
        if (glm::length(look) > 1e-3f) {
            glm::vec3 e = engine::EulerFromQuat(engine::LookRotation(glm::normalize(look)));
            t.SetEulerAngles({e.x, e.y, 0.0f});
        }
    }
    ~Mission() {
        run.reset();
        engine::Fonts::Shutdown();
        fs::remove_all(dataDir);
    }

    // The aim for tick `tick`: a sweep of 17 yaws by 9 pitches over the object.
    void Aim(int tick) {
        float yaw = static_cast<float>(tick % 17) * 1.5f - 12.0f;
        float pitch = static_cast<float>((tick / 17) % 9) * 2.0f - 8.0f;
        pc->GetTransform().SetEulerAngles(facing + glm::vec3(pitch, yaw, 0.0f));
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) run->Frame();
    }
    int MaskSide() const { return cm->DirtMaskTexture()->Width(); }
};

// Headless with every cache swept between two ticks (64 MB written, twice the last level):
// what the window's frames do to the tick, without a GL driver in the way.
void SweepCaches() {
    static std::vector<unsigned char> junk(std::size_t(64) << 20);
    for (std::size_t i = 0; i < junk.size(); i += 64) ++junk[i];
    benchmark::DoNotOptimize(junk.data());
    benchmark::ClobberMemory();
}

enum class Where { Headless, Window, HeadlessCold };

void SprayTick(benchmark::State& state, Where where) {
    const bool window = where == Where::Window;
    const int mission = static_cast<int>(state.range(0));
    if (window && !std::getenv("DISPLAY"))
        return state.SkipWithError("no X display (run under xvfb-run)");
    Mission m(mission, window);
    if (!m.ok) return state.SkipWithError("the mission did not start");
    auto& mask = *m.cm->DirtMaskTexture();
    const long long uploads0 = mask.UploadCount(), texels0 = mask.TexelsSent();
    double washed = 0.0;
    int tick = 0;
    for (auto _ : state) {
        m.Frames(5);
        m.Aim(tick++);
        m.cm->RestartTotals();  // never reaches the win
        if (window) glFinish();  // the frames' drawing is not the tick's
        if (where == Where::HeadlessCold) SweepCaches();
        // Timed by hand, the tick alone: the library's own pause and resume read the
        // process's CPU time, which with the software renderer's threads costs microseconds
        // inside the timing.
        const auto start = std::chrono::steady_clock::now();
        m.pc->DrawRay(m.pc->SprayAngle());
        if (window) glFinish();  // the upload has really happened
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        washed += static_cast<double>(m.cm->DirtAmountTotal() - m.cm->DirtAmount());
    }
    const double ticks = static_cast<double>(tick);
    state.counters["mask"] = m.MaskSide();
    state.counters["uploads/tick"] = static_cast<double>(mask.UploadCount() - uploads0) / ticks;
    state.counters["texels sent/tick"] = static_cast<double>(mask.TexelsSent() - texels0) / ticks;
    state.counters["washed/tick"] = washed / ticks;
}

void BM_SprayTickMission(benchmark::State& state) {
    SprayTick(state, Where::Headless);
}
void BM_SprayTickMissionWindow(benchmark::State& state) {
    SprayTick(state, Where::Window);
}
void BM_SprayTickMissionCold(benchmark::State& state) {
    SprayTick(state, Where::HeadlessCold);
}
BENCHMARK(BM_SprayTickMission)
    ->DenseRange(0, 7)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(3000)
    ->UseManualTime();
BENCHMARK(BM_SprayTickMissionWindow)
    ->DenseRange(0, 7)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(400)
    ->UseManualTime();
BENCHMARK(BM_SprayTickMissionCold)
    ->DenseRange(0, 7)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(400)
    ->UseManualTime();

// The fan's rays of the whole sweep, cast one after another in the mission's own world.
void BM_RaycastMission(benchmark::State& state) {
    const int mission = static_cast<int>(state.range(0));
    Mission m(mission, false);
    if (!m.ok) return state.SkipWithError("the mission did not start");
    auto* world = engine::PhysicsWorld::TryCurrent();
    if (!world) return state.SkipWithError("no physics world");
    struct Ray {
        glm::vec3 origin, direction;
    };
    std::vector<Ray> rays;
    // The spray point is the gun's; found through the fan the controller builds.
    auto* gunPos = m.pc->GetGameObject()->FindChild("Main Camera/GunPos");
    auto* gun = gunPos && gunPos->ChildCount() > 0 ? gunPos->Child(0) : nullptr;
    auto* spray = gun ? gun->FindChild("SprayPos") : nullptr;
    if (!spray) return state.SkipWithError("no spray point");
    for (int tick = 0; tick < 17 * 9; ++tick) {
        m.Aim(tick);
        auto& sp = spray->GetTransform();
        for (glm::vec3 d : game::cleaning::FanDirections(sp.Forward(), m.pc->GetTransform().Up(),
                                                         m.pc->SprayAngle(), 8))
            rays.push_back({sp.Position(), d});
    }
    std::size_t i = 0, hits = 0;
    for (auto _ : state) {
        const Ray& r = rays[i++ % rays.size()];
        auto hit = world->Raycast(r.origin, r.direction, 5.0f);
        hits += hit.has_value();
        benchmark::DoNotOptimize(hit);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["mask"] = m.MaskSide();
    state.counters["colliders"] = static_cast<double>(world->ColliderCount());
    state.counters["hit share"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_RaycastMission)->DenseRange(0, 7)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
