// The brush stamp alone on a 512 or 1024 mask, the game's kernel against the per-texel
// accessors (reported in texels a second and as a ratio of the two).
// One spray tick of the widest fan (8 rays, each a ray cast, two pooled smokes, a stamp
// and an upload) on a 512 x 512 mask over a mission-sized mesh, as the controller does
// it, against the naive tick: every brush texel read and written through GetPixel and
// SetPixel and the whole mask uploaded after every stamp. Without a display both run
// headless (uploads are bookkeeping only); the "Gl" variants need an X display:
//   xvfb-run -a -s "-screen 0 1280x720x24" <build>/bench/gameplay/bench_gameplay
// A last case runs two minutes of game time of the hand-built mission, spraying and
// walking, and reports wall time against game time.

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/common/HiddenGl.h"
#include "bench/common/Ratios.h"
#include "engine/assets/AssetLoaders.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/MeshData.h"
#include "engine/assets/MeshFile.h"
#include "engine/assets/Prefab.h"
#include "engine/assets/Resources.h"
#include "engine/assets/SceneFile.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRegistry.h"
#include "game/data/Constants.h"
#include "game/gameplay/CleanManager.h"
#include "game/gameplay/Cleaning.h"
#include "game/gameplay/GameplayComponents.h"
#include "game/gameplay/PlayerController.h"
#include "game/services/ObjectPool.h"
#include "tests/common/ScratchDir.h"
#include "tests/game/data/FakeShell.h"

namespace {

using namespace engine;
namespace fs = std::filesystem;

// A hidden 640 x 360 window with a GL 3.3 core context and a renderer, made on first use.
using Gl = bench::HiddenGl<640, 360>;

// The dirty object: a half cylinder 1.2 wide and 1.4 tall, open toward the player, 64 x 24
// cells (3072 triangles), its grid laid over the mask as one atlas piece.
MeshData Bin() {
    constexpr int Around = 64, Rows = 24;
    MeshData m;
    for (int r = 0; r <= Rows; ++r)
        for (int a = 0; a <= Around; ++a) {
            float u = static_cast<float>(a) / Around, v = static_cast<float>(r) / Rows;
            float phi = 3.14159265f * u;
            m.positions.push_back(
                {-0.6f * std::cos(phi), 1.4f * v - 0.7f, -0.6f * std::sin(phi) + 0.6f});
            m.normals.push_back({std::cos(phi), 0.0f, std::sin(phi)});
            m.uvs.push_back({u, v});
        }
    auto at = [](int a, int r) { return static_cast<std::uint32_t>(r * (Around + 1) + a); };
    for (int r = 0; r < Rows; ++r)
        for (int a = 0; a < Around; ++a)
            m.indices.insert(m.indices.end(), {at(a, r), at(a + 1, r), at(a + 1, r + 1), at(a, r),
                                               at(a + 1, r + 1), at(a, r + 1)});
    return m;
}

// 32 x 32, washing at the core and less toward the rim.
std::shared_ptr<Texture> RoundBrush() {
    auto brush = std::make_shared<Texture>(32, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            float r =
                std::hypot(static_cast<float>(x) - 15.5f, static_cast<float>(y) - 15.5f) / 16.0f;
            float keep = std::clamp((r - 0.2f) / 0.8f, 0.0f, 1.0f);
            brush->SetPixel(x, y, {0.0f, keep, 0.0f, 1.0f});
        }
    return brush;
}

// The shell the mission scene asks for its templates; the rest of the game stays away.
class BenchShell : public Component, public game::testkit::FakeShell {
  public:
    GameObject* LoadPrefab(std::string_view path, bool) override {
        auto prefab = Resources::Load<Prefab>(path);
        return prefab ? prefab->Instantiate() : nullptr;
    }

  protected:
    void Awake() override {
        Register(*this);
        state.InitMissionData();
    }
};

void WriteText(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

// The player spraying at the bin from 1.6 units, the smoke templates on disk, a warm pool.
// The mission is built as the game builds it: the bin is mission 0's template, the gun
// and its spray point come from the gun template, the labels and the brush from the scene.
struct Scene {
    fs::path root;
    Engine engine;
    std::unique_ptr<PhysicsWorld> world;
    game::PlayerController* pc = nullptr;
    game::CleanManager* cm = nullptr;
    GameObject* player = nullptr;
    // What the naive tick works with: the same objects the controller uses.
    Transform* sprayPos = nullptr;
    ui::Image* fill = nullptr;
    ui::Text* progress = nullptr;
    std::shared_ptr<Texture> brush = RoundBrush();
    // The naive tick's own last accepted texel, kept by the same rule as the controller's.
    glm::ivec2 lastPaint{0, 0};

    explicit Scene(bool walker = false) {
        Log::SetQuiet(true);
        root = ::testkit::MakeScratchDir("jw-bench-gameplay");
        for (const char* name : {"SpraySmoke", "SpraySmoke_2"})
            WriteText(
                root / "Prefab/ParticlePrefab" / (std::string(name) + ".prefab.json"),
                R"({"components": [{"type": "ParticleSystem", "duration": 0.1, "burstCount": 6,
                     "lifetime": 0.45}, {"type": "ParticleManager"}]})");
        WriteText(
            root / "Prefab/GunPrefab/WaterGun_0.prefab.json",
            R"({"name": "WaterGun_0", "components": [{"type": "WaterGun", "_spray_0": "SprayPos/Spray0",
                      "_spray_1": "SprayPos/Spray1", "_sprayPos": "SprayPos"}],
                      "children": [{"name": "SprayPos", "children": [
                        {"name": "Spray0", "active": false}, {"name": "Spray1", "active": false}]}]})");
        fs::create_directories(root / "Meshes");
        fs::create_directories(root / "Textures");
        WriteMeshFile(root / "Meshes/Bin.mesh", Bin(), nullptr);
        Texture(512, 512, Texture::Rgba8{0, 255, 0, 255}).SavePng(root / "Textures/BinMask.png");
        brush->SavePng(root / "Textures/Brush.png");
        WriteText(
            root / "Prefab/CleanPrefab/0_Rubbish.prefab.json",
            R"({"name": "0_Rubbish", "tag": "Dumpmoor", "transform": {"position": [0, 1, 1.6]},
                      "children": [
                        {"name": "Bin", "tag": "Dumpmoor", "components": [
                          {"type": "MeshRenderer", "mesh": "Meshes/Bin"},
                          {"type": "MeshCollider", "mesh": "Meshes/Bin"},
                          {"type": "CleanManager", "DirtMaskTextureBase": "Textures/BinMask"}]},
                        {"name": "Clean"}]})");
        const std::string walking =
            walker ? R"({"type": "CharacterController", "radius": 0.3, "height": 1.8,
                         "center": [0, -0.1, 0]},)"
                   : "";
        WriteText(root / "Scenes/Mission.scene.json", R"({"roots": [
            {"name": "Shell", "components": [{"type": "BenchShell"}]},
            {"name": "Player", "components": [)" + walking +
                                                          R"(
               {"type": "PlayerController", "_characterController": "Player",
                "_dirtBrush": {"asset": "Textures/Brush"}, "_cleanRateImg": "Canvas/Fill",
                "_missionProgressTxt": "Canvas/Progress"}],
             "children": [{"name": "Main Camera", "children": [{"name": "GunPos"}]}]},
            {"name": "Canvas", "children": [
               {"name": "Fill", "components": [{"type": "Image"}]},
               {"name": "Progress", "components": [{"type": "Text"}]}]}]})");
        Resources::Reset();
        Resources::SetRoot(root);
        RegisterAssetLoaders();
        RegisterRenderLoaders();
        ComponentRegistry::Reset();
        RegisterRenderComponents();
        RegisterPhysicsComponents();
        ui::RegisterUiComponents();
        game::RegisterGameplayComponents();
        ComponentRegistry::Register<BenchShell>("BenchShell");
        game::ObjectPool::ResetInstanceForTests();
        world = std::make_unique<PhysicsWorld>();
        UseSceneFiles(engine.Scenes());
        engine.Scenes().LoadScene("Mission");
        engine.Frame(0.02f);  // swapped in
        engine.Frame(0.02f);  // the set-up: gun, nozzles, mission objects

        auto* scene = engine.Scenes().ActiveScene();
        player = scene->Find("Player");
        pc = player->GetComponent<game::PlayerController>();
        cm = pc->Surface();
        auto* gunPos = player->FindChild("Main Camera/GunPos");
        sprayPos = &gunPos->Child(0)->FindChild("SprayPos")->GetTransform();
        fill = scene->Find("Canvas")->FindChild("Fill")->GetComponent<ui::Image>();
        progress = scene->Find("Canvas")->FindChild("Progress")->GetComponent<ui::Text>();
        player->GetTransform().SetPosition({0.0f, 1.0f, 0.0f});
        pc->OnNozzleBtnClick(3);  // the widest fan, 30 degrees
        Aim(0);
        // Warm the pool: one tick's smoke made, then handed back.
        pc->DrawRay(pc->SprayAngle());
        RecycleSmoke();
    }
    ~Scene() {
        world.reset();
        Resources::Reset();
        ::testkit::RemoveScratchDir(root);
    }

    // Sweeps the aim over the bin from tick to tick, so stamps land on fresh texels.
    void Aim(int tick) {
        float yaw = static_cast<float>(tick % 17) * 1.5f - 12.0f;
        float pitch = static_cast<float>((tick / 17) % 9) * 2.0f - 8.0f;
        player->GetTransform().SetEulerAngles({pitch, yaw, 0.0f});
        cm->RestartTotals();  // never reaches the win
    }

    // What the effects' end would do between ticks.
    void RecycleSmoke() {
        std::vector<GameObject*> live;
        for (auto& r : engine.Scenes().ActiveScene()->Roots())
            if (r->ActiveSelf() && (r->Name() == game::Constants::PathSmokeParticlePrefab ||
                                    r->Name() == game::Constants::PathSmokeParticlePrefab_2))
                live.push_back(r.get());
        game::ObjectPool::GetInstance().RecycleGo(live);
    }
};

// The naive stamp's writes: texel by texel through the per-pixel accessors.
void NaiveStampTexels(Texture& mask, const Texture& brush, int px, int py, float& dirt) {
    const int ox = px - brush.Width() / 2, oy = py - brush.Height() / 2;
    for (int i = 0; i < brush.Width(); ++i)
        for (int j = 0; j < brush.Height(); ++j) {
            int x = ox + i, y = oy + j;
            if (x < 0 || y < 0 || x >= mask.Width() || y >= mask.Height()) continue;
            float keep = brush.GetPixel(i, j).g;
            float a = mask.GetPixel(x, y).g;
            dirt -= a - keep * a;
            mask.SetPixel(x, y, {0.0f, keep * a, 0.0f, 1.0f});
        }
}

// The naive stamp: its writes, then the whole mask uploaded.
void NaiveStamp(Texture& mask, const Texture& brush, int px, int py, float& dirt) {
    NaiveStampTexels(mask, brush, px, py, dirt);
    mask.MarkChanged({0, 0, mask.Width(), mask.Height()});
    mask.Upload();
}

// The same fan, with the naive stamp and upload in place of the controller's.
void NaiveTick(Scene& s) {
    auto* sp = s.sprayPos;
    auto& me = s.player->GetTransform();
    auto& pool = game::ObjectPool::GetInstance();
    auto& rng = s.engine.GetRandom();
    auto& mask = *s.cm->DirtMaskTexture();
    float dirt = s.cm->DirtAmount();  // the naive tick keeps its own running total
    for (glm::vec3 d :
         game::cleaning::FanDirections(sp->Forward(), me.Up(), s.pc->SprayAngle(), 8)) {
        auto hit = s.world->Raycast(sp->Position(), d, 5.0f);
        if (!hit) continue;
        float rx = rng.Range(0.0f, 0.1f), ry = rng.Range(0.0f, 0.1f), rz = rng.Range(0.0f, 0.1f);
        glm::vec3 at = hit->point + 0.02f * hit->normal + glm::vec3(rx, ry, rz);
        glm::quat facing = LookRotation(hit->normal);
        pool.SpawnObject(game::Constants::PathSmokeParticlePrefab, at, facing);
        pool.SpawnObject(game::Constants::PathSmokeParticlePrefab_2, at, facing);
        glm::ivec2 texel = game::cleaning::TexelOf(hit->textureCoord, mask.Width(), mask.Height());
        if (!game::cleaning::FarEnough(texel, s.lastPaint)) continue;
        s.lastPaint = texel;
        int remaining = game::cleaning::RemainingPercent(dirt, s.cm->DirtAmountTotal(), 30);
        s.fill->SetFillAmount(static_cast<float>(remaining) / 100.0f);
        s.progress->SetText(std::to_string(remaining) + "%");
        NaiveStamp(mask, *s.brush, texel.x, texel.y, dirt);
    }
}

void Tick(benchmark::State& state, bool naive, bool gl) {
    if (gl && !Gl::Get().Ok()) return state.SkipWithError("no GL context (run under xvfb-run)");
    Scene s;
    auto& mask = *s.cm->DirtMaskTexture();
    if (gl) mask.GlHandle();  // the first, full upload is not what is measured
    const long long uploads0 = mask.UploadCount(), texels0 = mask.TexelsSent();
    int tick = 0;
    for (auto _ : state) {
        if (naive)
            NaiveTick(s);
        else
            s.pc->DrawRay(s.pc->SprayAngle());
        if (gl) glFinish();
        state.PauseTiming();
        s.RecycleSmoke();
        s.Aim(++tick);
        state.ResumeTiming();
    }
    const double ticks = static_cast<double>(tick);
    state.counters["stamps/tick"] = static_cast<double>(mask.UploadCount() - uploads0) / ticks;
    if (gl)
        state.counters["texels sent/tick"] =
            static_cast<double>(mask.TexelsSent() - texels0) / ticks;
}

void BM_SprayTick(benchmark::State& state) {
    Tick(state, false, false);
}
void BM_SprayTickNaive(benchmark::State& state) {
    Tick(state, true, false);
}
void BM_SprayTickGl(benchmark::State& state) {
    Tick(state, false, true);
}
void BM_SprayTickNaiveGl(benchmark::State& state) {
    Tick(state, true, true);
}
BENCHMARK(BM_SprayTick)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SprayTickNaive)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SprayTickGl)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SprayTickNaiveGl)->Unit(benchmark::kMicrosecond);

// The brush stamp alone, the game's against the per-texel accessors, on a side x side
// mask: a 32 x 32 brush at a spot that moves across the mask, no upload.
void BrushStamp(benchmark::State& state, bool naive) {
    const int side = static_cast<int>(state.range(0));
    Texture mask(side, side, {0, 255, 0, 255});
    auto brush = RoundBrush();
    float dirt = game::cleaning::DirtOf(game::cleaning::SumGreen(mask));  // the naive total
    std::int64_t green = game::cleaning::SumGreen(mask);                  // the game's count
    int i = 0;
    for (auto _ : state) {
        const int px = 16 + (i * 37) % (side - 32), py = 16 + (i * 91) % (side - 32);
        ++i;
        if (naive)
            NaiveStampTexels(mask, *brush, px, py, dirt);
        else
            green -= game::cleaning::Stamp(mask, *brush, px, py);
        benchmark::DoNotOptimize(dirt);
        benchmark::DoNotOptimize(green);
        if (i % 4096 == 0) mask.Fill({0, 255, 0, 255});  // dirty again, now and then
    }
    const auto texels = static_cast<double>(state.iterations()) * brush->Width() * brush->Height();
    state.counters["texels/s"] = benchmark::Counter(texels, benchmark::Counter::kIsRate);
}
void BM_BrushStamp(benchmark::State& state) {
    BrushStamp(state, false);
}
void BM_BrushStampNaive(benchmark::State& state) {
    BrushStamp(state, true);
}
BENCHMARK(BM_BrushStamp)->Arg(512)->Arg(1024)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BrushStampNaive)->Arg(512)->Arg(1024)->Unit(benchmark::kMicrosecond);
JW_BENCH_RATIO("brush stamp vs per-texel get/set, 512", "BM_BrushStampNaive/512", "BM_BrushStamp/512");
JW_BENCH_RATIO("brush stamp vs per-texel get/set, 1024", "BM_BrushStampNaive/1024",
               "BM_BrushStamp/1024");
JW_BENCH_RATIO("spray tick vs the naive tick, headless", "BM_SprayTickNaive", "BM_SprayTick");
JW_BENCH_RATIO("spray tick vs the naive tick, GL", "BM_SprayTickNaiveGl", "BM_SprayTickGl");

// Two minutes of game time at 50 frames a second: walking in a slow circle on a floor,
// spraying the widest fan at the bin, smoke coming and going through the pool.
void BM_TwoMinutesOfPlay(benchmark::State& state) {
    Scene s(/*walker=*/true);
    auto* floor = GameObject::Create("Floor");
    floor->GetTransform().SetPosition({0.0f, -0.5f, 0.0f});
    floor->AddComponent<BoxCollider>()->size = {100.0f, 1.0f, 100.0f};
    s.pc->OnSprayButtonDown(ui::PointerEventData{});  // held for the whole run
    double seconds = 0.0;
    for (auto _ : state) {
        for (int frame = 0; frame < 6000; ++frame) {
            if (frame % 50 == 0) {
                float a = static_cast<float>(frame) * 0.0005f;
                s.pc->SetDir({std::sin(a), 0.0f, std::cos(a)});
                s.Aim(frame / 50);
            }
            s.engine.Frame(0.02f);
        }
        seconds += 120.0;
    }
    state.counters["game s per wall s"] = benchmark::Counter(seconds, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TwoMinutesOfPlay)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

JW_BENCH_MAIN()
