#include "app/Application.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/VideoOverlay.h"
#include "app/Viewer.h"
#include "app/WindowIcon.h"
#include "app/autoplay/Autoplay.h"
#include "app/cli/Folders.h"
#include "app/script/Script.h"
#include "engine/assets/AssetLoaders.h"
#include "engine/assets/Prefab.h"
#include "engine/assets/Resources.h"
#include "engine/assets/SceneFile.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Memory.h"
#include "engine/core/Trace.h"
#include "engine/host/DesktopHost.h"
#include "engine/host/HostFactory.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Platform.h"
#include "engine/platform/SyntheticInput.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Font.h"
#include "engine/render/Renderer.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/UiRegistry.h"
#include "engine/ui/UiSystem.h"
#include "game/ads/AdConfig.h"
#include "game/ads/AdManager.h"
#include "game/ads/AndroidTool.h"
#include "game/data/Constants.h"
#include "game/gameplay/GameplayComponents.h"
#include "game/gameplay/PlayerController.h"
#include "game/guide/GuideComponents.h"
#include "game/services/ServicesComponents.h"
#include "game/shell/GameManager.h"
#include "game/shell/ShellComponents.h"
#include "game/ui/UiComponents.h"

// A run, step by step:
//
//   1. options      saves and the log where the options say (RunGame's caller parsed them)
//   2. content      the assets folder holds the game's scenes; loaders and components
//   3. back-ends    engine, window or headless platform, renderer, sound, UI, physics
//   4. host         ad settings, the host activity, the bridge object, the video overlay
//   5. first scene  "Health" (then "Start", the menus and the game manager), "Start" for
//                   a mission shortcut, or the viewer or UI demo
//   6. loop         frames until a quit, the time or frame budget, or the script's end;
//                   RunGame loops over them, the browser calls one per display frame
//
// Content comes before the back-ends so a run that cannot start opens no window.
namespace app {

namespace {

namespace fs = std::filesystem;

// Headless frames are one fixed step long, so every frame runs exactly one FixedUpdate.
constexpr float HeadlessFrame = engine::Time::DefaultFixedDeltaTime;
// A window frame never advances the game by more than this (a stall, a breakpoint).
constexpr float LongestFrame = 0.1f;
// The menus' scene, where a mission shortcut starts.
constexpr std::string_view FirstScene = game::Constants::StartScene;
// The health screen, where a player's run starts; it loads the menus after two seconds.
constexpr std::string_view HealthScene = "Health";

// What a run holds, in the order it is built (and the reverse order it is freed).
struct Run {
    engine::Engine engine;
    std::unique_ptr<engine::Platform> platform;
    std::unique_ptr<engine::Renderer> renderer;
    std::optional<engine::AudioSystem> audio;
    std::optional<engine::ui::UiSystem> ui;
    std::optional<engine::PhysicsWorld> physics;
    engine::SyntheticInput synthetic{engine.GetInput()};
    std::unique_ptr<ScriptRunner> script;
    std::unique_ptr<autoplay::Autoplay> bot;
    // Taken once a frame is drawn, before it is shown.
    std::vector<fs::path> pendingShots;
};

// 1. Saves and the log.
bool OpenSaves(const Options& options) {
    auto dataDir = engine::ResolveDataDir(options.dataDir.string());
    if (!dataDir) return false;  // the one line is said
    // In a folder the game may not write to, the store's one line says so, and the log,
    // which could not be made there, goes to standard error only.
    const fs::path logFile = *dataDir / "jetwash.log";
    std::error_code ec;
    if (faccessat(AT_FDCWD, dataDir->c_str(), W_OK | X_OK, AT_EACCESS) == 0 ||
        fs::exists(logFile, ec)) {
        engine::Log::FileOptions log;
        log.runMarker = VersionText() + " started, process " + std::to_string(getpid());
        engine::Log::OpenFile(logFile, log);
    }
    engine::Prefs::Instance().Open(*dataDir);
    return true;
}

// The first of the places that holds the content; nullopt with one line naming every
// place that was tried.
std::optional<fs::path> AssetsFolder(const Options& o) {
    auto places = AssetsPlaces(o);
    for (const auto& place : places)
        if (HoldsContent(place.folder)) return place.folder;
    std::cerr << "jetwash: no game content (Scenes/Start.scene.json) in";
    for (std::size_t i = 0; i < places.size(); ++i)
        std::cerr << (i ? ", " : " ") << places[i].folder << " (" << places[i].why << ")";
    std::cerr << "; build the jw_content target, install the game, or pass --assets DIR\n";
    return std::nullopt;
}

void RegisterEverything() {
    engine::RegisterAssetLoaders();
    engine::RegisterRenderLoaders();
    engine::RegisterAudioLoaders();
    engine::RegisterRenderComponents();
    engine::RegisterAudioComponents();
    engine::RegisterPhysicsComponents();
    engine::ui::RegisterUiComponents();
    game::RegisterServicesComponents();
    game::RegisterUiComponents();
    game::RegisterGuideComponents();
    game::RegisterGameplayComponents();
    game::RegisterShellComponents();
    RegisterAppComponents();
}

// 2. The game's content, or nothing with one line saying what is missing.
std::optional<fs::path> CheckContent(const Options& options) {
    auto found = AssetsFolder(options);
    if (!found) return std::nullopt;
    fs::path assets = *found;
    for (std::string_view scene :
         {HealthScene, game::Constants::StartScene, game::Constants::MainScene}) {
        std::error_code ec;  // a folder on the way that cannot be read is no content either
        const fs::path file = assets / "Scenes" / (std::string(scene) + ".scene.json");
        if (fs::is_regular_file(file, ec)) continue;
        std::cerr << "jetwash: no game content in " << assets << " (no Scenes/" << scene
                  << ".scene.json" << (ec ? ": " + ec.message() : std::string())
                  << "; build the jw_content target, or pass --assets DIR)\n";
        return std::nullopt;
    }
    engine::Resources::SetRoot(assets);
    RegisterEverything();
    // Chinese text needs the Noto CJK font; say so at start rather than at the first label.
    engine::Fonts::Init();
    return assets;
}

// 3. Engine, platform, renderer, sound, interface and physics.
bool StartBackends(Run& run, const Options& options) {
    auto& engine = run.engine;
    engine.GetRandom().Seed(
        options.seed
            ? options.seed
            : static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count()));
    engine::UseSceneFiles(engine.Scenes());

    if (options.headless) {
        run.platform = options.sizeGiven
                           ? engine::Platform::CreateHeadless({options.width, options.height})
                           : engine::Platform::CreateHeadless();
    } else {
        engine::WindowOptions w;
        w.size = {options.width, options.height};
        w.fullscreen = options.windowMode == Options::WindowMode::Fullscreen;
        w.icon = LoadWindowIcon(engine::Resources::Root() / WindowIconPath);
        run.platform = engine::Platform::CreateWindowed(w);
        if (!run.platform) {
            std::cerr
                << "jetwash: cannot open a window with OpenGL 3.3 (no display?); try --headless\n";
            return false;
        }
        run.renderer = std::make_unique<engine::Renderer>();
        if (!run.renderer->Ok()) {
            std::cerr << "jetwash: the renderer could not start; see the log\n";
            return false;
        }
        run.renderer->Install(engine);
        run.platform->SetResizeListener(
            [r = run.renderer.get()](int width, int height) { r->SetViewport(width, height); });
    }
    const auto& safe = options.safeInsets;  // left, top, right, bottom
    run.platform->SetSafeInsets(glm::vec4(safe[0], safe[3], safe[2], safe[1]));
    run.platform->Install(engine);

    run.audio.emplace(options.headless ? engine::AudioSystem::Mode::Silent
                                       : engine::AudioSystem::Mode::Auto);
    run.audio->Install(engine);
    run.ui.emplace(engine);
    if (run.renderer) run.ui->AttachRenderer(*run.renderer);
    engine::InstallTweens(engine);
    run.physics.emplace();
    return true;
}

// 4. The ad settings, the host activity and the bridge object its messages go to.
void StartHost(Run& run, const Options& options, const fs::path& assets) {
    auto config = game::AdConfig::Load(assets / game::AdConfig::AssetsRelativePath);
    game::AdManager::Configure(config);
    auto host = engine::CreateHost(options.HostKind(), config.host);
    if (auto* desktop = dynamic_cast<engine::DesktopHost*>(host.get()))
        desktop->AttachTo(run.engine);
    engine::Host::Install(std::move(host));
    game::AndroidTool::single();
    // The desktop host's simulated video plays on this overlay.
    if (auto overlay = engine::Resources::Load<engine::Prefab>("Prefab/UIPrefab/VideoOverlay")) {
        if (auto* go = overlay->Instantiate()) go->DontDestroyOnLoad();
    }
}

// 5. The first scene. The game starts on "Start", whose game manager shows the menus, or
// with `--mission N` goes on straight into mission N as if chosen in the mission list.
bool LoadFirstScene(Run& run, const Options& options) {
    auto& scenes = run.engine.Scenes();
    if (!options.viewModel.empty()) {
        if (!RegisterViewerScene(scenes, options.viewModel)) return false;
        return scenes.LoadScene("Viewer");
    }
    if (options.uiDemo) {
        RegisterUiDemoScene(scenes);
        return scenes.LoadScene("UiDemo");
    }
    game::GameManager::RequestMissionOnStart(options.mission);
    // A mission picked on the command line starts without its opening unless asked.
    game::PlayerController::SetOpeningEnabled(!options.mission || options.opening);
    // A player's run opens on the health screen; the mission shortcut goes straight on.
    return scenes.LoadScene(std::string(options.mission ? FirstScene : HealthScene));
}

// 6. The loop.
bool LoadScriptFile(Run& run, const Options& options) {
    if (options.scriptPath.empty()) return true;
    auto parsed = LoadScript(options.scriptPath);
    if (!parsed.error.empty()) {
        std::cerr << "jetwash: " << parsed.error << "\n";
        return false;
    }
    run.script = std::make_unique<ScriptRunner>(parsed.commands, run.engine, run.synthetic);
    // The back buffer is undefined after a swap, so shots wait for the drawn frame.
    if (run.renderer)
        run.script->screenshot = [&run](const fs::path& file) {
            run.pendingShots.push_back(file);
            return true;
        };
    return true;
}

// Scripts run on the virtual clock in a window too, so a scripted run plays the same with
// or without one.
class FrameClock {
  public:
    explicit FrameClock(bool realTime) : _realTime(realTime) {}
    float Next() {
        if (!_realTime) return HeadlessFrame;
        auto now = std::chrono::steady_clock::now();
        float dt =
            std::clamp(std::chrono::duration<float>(now - _last).count(), 0.0f, LongestFrame);
        _last = now;
        return dt;
    }

  private:
    bool _realTime;
    std::chrono::steady_clock::time_point _last = std::chrono::steady_clock::now();
};

bool BudgetSpent(const Run& run, const Options& options, long long frames) {
    if (options.frames && frames >= *options.frames) return true;
    return options.seconds && run.engine.GetTime().time + 1e-5 >= *options.seconds;
}

// Writes the shots the script asked for this frame; false when one could not be written.
bool SaveScriptShots(Run& run) {
    bool ok = true;
    for (const auto& file : run.pendingShots)
        if (!run.renderer->SaveScreenshot(file)) {
            std::cerr << "jetwash: cannot write the screenshot " << file << "\n";
            ok = false;
        }
    run.pendingShots.clear();
    return ok;
}

// The loop's own state from one frame to the next.
struct Loop {
    Loop(bool realTime, std::chrono::steady_clock::time_point begun)
        : clock(realTime), started(begun) {}
    FrameClock clock;
    std::chrono::steady_clock::time_point started;  // when the run began
    long long frames = 0;
    int status = 0;
    bool shotTaken = false;  // --screenshot
    bool shown = false;      // a frame has been presented
    bool busy = true;        // scenes were loading or components starting last frame
    long long releaseAt = -1;  // the frame that hands a settled load's free pages back
};

// A load's own garbage is free once it settles, but the frames after it still draw things
// for the first time (pictures decoded as they are first sent, the driver building its
// shader variants), which frees more: the pages go back once that has passed.
constexpr long long FramesBeforeRelease = 30;

// The first frame a player sees is a complete one: while the start-up is still loading
// its scenes or starting what they made (a mission shortcut goes through the menus' scene
// and the mission's load first), frames run as always but are not presented. Bounded, so
// a start that never settles still shows itself.
constexpr long long MostHiddenFrames = 120;

bool StillStarting(Run& run, const Loop& loop) {
    if (loop.shown || loop.frames >= MostHiddenFrames) return false;
    auto& engine = run.engine;
    return engine.Scenes().IsLoading() || engine.Life().HasPendingStarts();
}

// One frame of the loop; false once the run is over (loop.status says how it ended).
bool RunFrame(Run& run, const Options& options, Loop& loop) {
    auto& engine = run.engine;
    if (engine.QuitRequested() || BudgetSpent(run, options, loop.frames)) return false;
    const bool endsWithScript = options.headless && !options.seconds && !options.frames;
    float dt = loop.clock.Next();
    if (run.bot) {
        if (!run.bot->Step(dt)) {
            // The bot logged why, as an error line.
            loop.status = 1;
            return false;
        }
        if (run.bot->Done()) return false;
    }
    if (run.script) {
        if (!run.script->Step(dt)) {
            std::cerr << "jetwash: " << run.script->Error() << "\n";
            loop.status = 1;
            return false;
        }
        if (run.script->Done() && endsWithScript) return false;
    }
    engine.Frame(dt);
    ++loop.frames;
    if (!SaveScriptShots(run)) loop.status = 1;
    const bool busy = engine.Scenes().IsLoading() || engine.Life().HasPendingStarts();
    if (loop.busy && !busy) loop.releaseAt = loop.frames + FramesBeforeRelease;
    loop.busy = busy;
    if (StillStarting(run, loop)) return loop.status == 0;
    const bool first = !loop.shown;
    if (first && run.renderer) {
        // The start-up has settled in this frame: draw it, and every frame from now on.
        run.renderer->Hold(false);
        run.renderer->RenderFrame();
    }
    loop.shown = true;
    // Said once the frame is on the screen (or in the screenshot), so the figure counts it.
    auto sayShown = [&] {
        if (!first) return;
        std::chrono::duration<double> took = std::chrono::steady_clock::now() - loop.started;
        engine::Log::Info("first frame shown after " + std::to_string(took.count()) + " s (frame " +
                          std::to_string(loop.frames) + ")");
    };
    if (run.renderer && !options.screenshotPath.empty() &&
        engine.GetTime().time + 1e-5 >= options.screenshotAfter) {
        if (!run.renderer->SaveScreenshot(options.screenshotPath)) loop.status = 1;
        loop.shotTaken = true;
        sayShown();
        return false;
    }
    run.platform->SwapBuffers();
    sayShown();
    if (loop.frames == loop.releaseAt) engine::memory::ReleaseFreePages();
    return loop.status == 0;
}

}  // namespace

struct GameRun::State {
    explicit State(const Options& o) : options(o) {}
    std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
    Options options;
    std::unique_ptr<Run> run;
    std::optional<Loop> loop;
    bool hostStarted = false;
    bool over = true;
    int status = 1;
};

GameRun::GameRun(const Options& options) : _s(std::make_unique<State>(options)) {
    auto& s = *_s;
    if (!OpenSaves(s.options)) return;
    auto assets = CheckContent(s.options);
    if (!assets) return;
    s.run = std::make_unique<Run>();
    if (!StartBackends(*s.run, s.options)) return;
    StartHost(*s.run, s.options, *assets);
    s.hostStarted = true;
    if (!LoadFirstScene(*s.run, s.options)) {
        s.status = s.options.viewModel.empty() ? 1 : 2;
        return;
    }
    if (!LoadScriptFile(*s.run, s.options)) return;
    if (s.options.autoplay)
        s.run->bot = std::make_unique<autoplay::Autoplay>(
            s.run->engine, s.run->synthetic, *s.options.autoplay,
            autoplay::Autoplay::Choices{
                s.options.autoplayGun, s.options.autoplayFrom,
                s.options.autoplayLimit.value_or(autoplay::Autoplay::MissionLimit)});
    s.loop.emplace(!s.options.headless && !s.run->script, s.started);
    if (s.run->renderer) s.run->renderer->Hold(true);
    s.over = false;
    s.status = 0;
}

GameRun::~GameRun() {
    if (_s->loop) _s->run->synthetic.ReleaseAll();
    if (_s->hostStarted) engine::Host::Install(nullptr);
}

bool GameRun::Ok() const {
    return _s->loop.has_value();
}

int GameRun::Status() const {
    return _s->status;
}

bool GameRun::Frame() {
    auto& s = *_s;
    if (s.over) return false;
    if (RunFrame(*s.run, s.options, *s.loop)) return true;
    s.over = true;
    s.status = s.loop->status;
    // A run that ends before its screenshot was due has not done what it was asked.
    if (s.run->renderer && !s.options.screenshotPath.empty() && !s.loop->shotTaken) {
        std::cerr << "jetwash: the run ended at " << s.run->engine.GetTime().time
                  << " s, before the screenshot due at " << s.options.screenshotAfter
                  << " s; " << s.options.screenshotPath.string() << " was not written\n";
        if (s.status == 0) s.status = 1;
    }
    engine::Log::Info("stopped after " + std::to_string(s.loop->frames) + " frames, " +
                      std::to_string(s.run->engine.GetTime().time) + " s of game time");
    // Read before anything is torn down (bench/run.py takes it as the run's end figure).
    if (auto rss = engine::memory::ResidentSet()) {
        auto mb = [](long long bytes) {
            char text[32];
            std::snprintf(text, sizeof text, "%.1f", double(bytes) / (1024.0 * 1024.0));
            return std::string(text);
        };
        engine::Log::Info("resident memory at the end of the run: " + mb(rss->now) + " MB (peak " +
                          mb(rss->peak) + " MB)");
    }
    return false;
}

engine::Engine& GameRun::GetEngine() {
    return _s->run->engine;
}

void GameRun::UseVirtualClock() {
    if (_s->loop) _s->loop->clock = FrameClock(false);
}

void GameRun::Screenshot(const std::filesystem::path& file) {
    if (_s->run && _s->run->renderer) _s->run->pendingShots.push_back(file);
}

bool GameRun::FirstFrameShown() const {
    return _s->loop && _s->loop->shown;
}

void GameRun::SetDrawing(bool on) {
    if (_s->run && _s->run->renderer) _s->run->renderer->SetDrawing(on);
}

int RunGame(const Options& options) {
    GameRun run(options);
    while (run.Frame()) {
    }
    return run.Status();
}

std::optional<Options> PrepareRun(const std::vector<std::string>& args, int& status) {
    status = 0;
    auto parsed = ParseOptions(args);
    if (!parsed.options) {
        std::cerr << "jetwash: " << parsed.error << "\n" << Usage();
        status = 2;
        return std::nullopt;
    }
    const Options& options = *parsed.options;
    if (options.help) {
        std::cout << Usage();
        return std::nullopt;
    }
    if (options.version) {
        std::cout << VersionText() << "\n";
        return std::nullopt;
    }
    if (auto bad = CheckFolders(options); !bad.empty()) {
        std::cerr << "jetwash: " << bad << "\n";
        status = 2;
        return std::nullopt;
    }
    if (!options.tracePath.empty() && !engine::Trace::Open(options.tracePath)) {
        std::cerr << "jetwash: cannot write the trace to " << options.tracePath << "\n";
        status = 2;
        return std::nullopt;
    }
    return options;
}

int EndRun(const Options& options, int status) {
    engine::Fonts::Shutdown();  // after every label is gone
    engine::Log::FlushRepeats();
    if (!engine::Trace::Close()) {
        std::cerr << "jetwash: the trace " << options.tracePath.string() << " is incomplete\n";
        if (status == 0) status = 1;
    }
    return status;
}

}  // namespace app
