// Per-frame cost of the extras on mission 0's real bin: the pieces' bookkeeping in the stamp
// (against the stamp without it), the piece watch (the chime's check,
// the glow and the name line), the edge arrow while the hint runs, the pictures' idle check,
// and, with GL, one picture drawn off-screen and the frame with a piece glowing against the
// plain frame. Each prints its ratio to the plain frame of the same scene where one applies.
//   xvfb-run -a -s "-screen 0 1280x720x24" <build>/bench/extras/bench_extras

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "bench/common/HiddenGl.h"
#include "engine/assets/AssetLoaders.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/Prefab.h"
#include "engine/assets/Resources.h"
#include "engine/assets/SceneFile.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/render/GpuMesh.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/ui/UiRegistry.h"
#include "game/gameplay/CleanManager.h"
#include "game/gameplay/Cleaning.h"
#include "game/gameplay/DirtArrow.h"
#include "game/gameplay/GameplayComponents.h"
#include "game/gameplay/MissionPictures.h"
#include "game/gameplay/PieceWatch.h"
#include "game/gameplay/PlayerController.h"
#include "tests/game/data/FakeShell.h"

namespace {

using namespace engine;
namespace fs = std::filesystem;

using Gl = bench::HiddenGl<1280, 720>;
const fs::path Assets = JW_ASSETS_DIR;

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

// Mission 0's generated template in front of a player with a camera, the piece watch, the
// arrow and the pictures, as the mission scene has them.
struct Scene {
    fs::path root = fs::temp_directory_path() / "jw_bench_extras";
    Engine engine;
    std::unique_ptr<PhysicsWorld> world;
    game::PlayerController* pc = nullptr;
    game::CleanManager* cm = nullptr;
    game::PieceWatch* watch = nullptr;
    game::DirtArrow* arrow = nullptr;
    game::MissionPictures* pictures = nullptr;
    Camera* eye = nullptr;

    Scene() {
        Log::SetQuiet(true);
        fs::remove_all(root);
        for (const char* f : {"Models/Clean/0_Rubbish.mesh", "Textures/Dirt/0_Rubbish.png",
                              "Textures/Dirt/0_Rubbish_Parts.png", "Textures/Brush.png",
                              "Textures/Grime.png", "Prefab/CleanPrefab/0_Rubbish.prefab.json"}) {
            fs::create_directories((root / f).parent_path());
            fs::copy_file(Assets / f, root / f);
        }
        fs::create_directories(root / "Scenes");
        std::ofstream(root / "Scenes/Mission.scene.json") << R"({"roots": [
            {"name": "Shell", "components": [{"type": "BenchShell"}]},
            {"name": "Player", "components": [
               {"type": "PlayerController", "_dirtBrush": {"asset": "Textures/Brush"}},
               {"type": "PieceWatch", "_line": "Canvas/PieceLine", "_lineText": "Canvas/PieceLine/Text"},
               {"type": "MissionPictures"}],
             "children": [{"name": "Main Camera", "components": [{"type": "Camera"}],
                           "children": [{"name": "GunPos"}]}]},
            {"name": "Canvas", "children": [
               {"name": "PieceLine", "active": false, "children": [
                  {"name": "Text", "components": [{"type": "Text"}]}]},
               {"name": "DirtArrow", "components": [{"type": "DirtArrow"}],
                "children": [{"name": "Image", "active": false, "components": [{"type": "Image"}]}]}]}]})";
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
        world = std::make_unique<PhysicsWorld>();
        engine.GetInput().SetScreenSize({1280.0f, 720.0f});
        UseSceneFiles(engine.Scenes());
        engine.Scenes().LoadScene("Mission");
        engine.Frame(0.02f);  // swapped in
        engine.Frame(0.02f);  // the set-up: the mission objects, the player before the bin
        auto* scene = engine.Scenes().ActiveScene();
        auto* player = scene->Find("Player");
        pc = player->GetComponent<game::PlayerController>();
        watch = player->GetComponent<game::PieceWatch>();
        pictures = player->GetComponent<game::MissionPictures>();
        arrow = scene->Find("Canvas")->FindChild("DirtArrow")->GetComponent<game::DirtArrow>();
        eye = player->FindChild("Main Camera")->GetComponent<Camera>();
        cm = pc->Surface();
    }
    ~Scene() {
        world.reset();
        Resources::Reset();
        fs::remove_all(root);
    }
};

// Eight stamps of the real brush on the bin's real mask at dirty texels (one spray tick's
// worth), without and with the pieces' bookkeeping; the mask is put back between ticks.
void StampTick(benchmark::State& state, bool pieces) {
    Scene s;
    if (!s.cm) return state.SkipWithError("the bin did not load");
    auto brush = Resources::Load<Texture>("Textures/Brush");
    auto& mask = *s.cm->DirtMaskTexture();
    const Texture pristine = mask;
    std::vector<glm::ivec2> spots;
    for (int y = 0; y < mask.Height(); y += 37)
        for (int x = 0; x < mask.Width(); x += 41)
            if (mask.GetPixel8(x, y)[1] > 0) spots.push_back({x, y});
    if (spots.size() < 8 || !brush) return state.SkipWithError("no dirt to stamp");
    // The bench keeps its own counts, as the surface keeps its.
    const std::size_t pieceCount = s.cm->Pieces().size();
    const std::vector<std::int64_t> startGreen = game::cleaning::SumGreenByPiece(
        pristine, s.cm->PieceOfTexel(), pieceCount);
    std::vector<std::int64_t> green = startGreen;
    game::cleaning::PieceLedger ledger;
    if (pieces && !s.cm->PieceOfTexel().empty())
        ledger = {s.cm->PieceOfTexel().data(), green.data(), pieceCount};
    std::int64_t washed = 0;
    std::size_t next = 0;
    for (auto _ : state) {
        for (int k = 0; k < 8; ++k, next = (next + 1) % spots.size()) {
            const glm::ivec2 at = spots[next];
            washed += game::cleaning::Stamp(mask, *brush, at.x, at.y, ledger);
        }
        benchmark::DoNotOptimize(washed);
        state.PauseTiming();
        mask.CopyPixelsFrom(pristine);
        green = startGreen;
        state.ResumeTiming();
    }
}
void BM_StampTick(benchmark::State& state) {
    StampTick(state, false);
}
void BM_StampTickWithPieces(benchmark::State& state) {
    StampTick(state, true);
}
BENCHMARK(BM_StampTick)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StampTickWithPieces)->Unit(benchmark::kMicrosecond);

// The piece watch's frame: every piece's dirt against its threshold, the glow and line.
void BM_PieceWatchFrame(benchmark::State& state) {
    Scene s;
    if (!s.cm) return state.SkipWithError("the bin did not load");
    for (auto _ : state) s.watch->Tick(0.02f);
    state.counters["pieces"] = static_cast<double>(s.cm->Pieces().size());
}
BENCHMARK(BM_PieceWatchFrame)->Unit(benchmark::kNanosecond);

// The arrow's frame while the hint runs, the dirt behind the player: every piece to the
// world, the view test, the pick and the placing.
void BM_DirtArrowFrame(benchmark::State& state) {
    Scene s;
    if (!s.cm) return state.SkipWithError("the bin did not load");
    s.pc->OnHintBtnClick();
    s.pc->GetTransform().SetEulerAngles({0.0f, 180.0f, 0.0f});
    s.arrow->Tick(0.02f);
    if (!s.arrow->Shown()) return state.SkipWithError("the arrow did not show");
    for (auto _ : state) s.arrow->Tick(0.0f);
}
BENCHMARK(BM_DirtArrowFrame)->Unit(benchmark::kNanosecond);

// The pictures' frame between the start and the win (the start's picture already taken).
void BM_PicturesIdleFrame(benchmark::State& state) {
    if (!Gl::Get().Ok()) return state.SkipWithError("no GL context (run under xvfb-run)");
    Scene s;
    if (!s.cm) return state.SkipWithError("the bin did not load");
    s.pictures->Tick();
    s.pictures->Tick();
    if (!s.pictures->Before()) return state.SkipWithError("no start picture");
    for (auto _ : state) s.pictures->Tick();
}
BENCHMARK(BM_PicturesIdleFrame)->Unit(benchmark::kNanosecond);

// One picture, 640 wide, drawn off-screen and read back (twice a mission).
void BM_TakePictureGl(benchmark::State& state) {
    if (!Gl::Get().Ok()) return state.SkipWithError("no GL context (run under xvfb-run)");
    Scene s;
    if (!s.cm) return state.SkipWithError("the bin did not load");
    auto& r = *Gl::Get().renderer;
    for (auto _ : state) {
        auto picture =
            r.RenderPicture(*s.eye, game::MissionPictures::Width, 360, s.eye->GetGameObject());
        benchmark::DoNotOptimize(picture.GetPixels().data());
    }
}
BENCHMARK(BM_TakePictureGl)->Unit(benchmark::kMillisecond);

// A whole 3D frame of the bin, plain and with a piece glowing through the dirt shader.
void Frame(benchmark::State& state, bool glowing) {
    if (!Gl::Get().Ok()) return state.SkipWithError("no GL context (run under xvfb-run)");
    Scene s;
    if (!s.cm) return state.SkipWithError("the bin did not load");
    auto* m = s.cm->GetMaterial();
    m->SetFloat("_FlashPart", 2.0f);
    m->SetFloat("_FlashLevel", glowing ? 0.8f : 0.0f);
    auto& r = *Gl::Get().renderer;
    for (auto _ : state) {
        r.RenderScene();
        glFinish();
    }
}
void BM_FramePlainGl(benchmark::State& state) {
    Frame(state, false);
}
void BM_FrameGlowingGl(benchmark::State& state) {
    Frame(state, true);
}
BENCHMARK(BM_FramePlainGl)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameGlowingGl)->Unit(benchmark::kMillisecond);

}  // namespace
