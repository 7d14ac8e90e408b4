#include "app/Application.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>

#include "app/VideoOverlay.h"
#include "app/Viewer.h"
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
#include "game/data/DataComponents.h"
#include "game/data/GameManager.h"
#include "game/gameplay/GameplayComponents.h"
#include "game/guide/GuideComponents.h"
#include "game/services/ServicesComponents.h"

namespace app {

namespace {

namespace fs = std::filesystem;

// Headless frames are one fixed step long, so every frame runs exactly one FixedUpdate.
constexpr float HeadlessFrame = engine::Time::DefaultFixedDeltaTime;
// A window frame never advances the game by more than this (a stall, a breakpoint).
constexpr float LongestFrame = 0.1f;

fs::path AssetsFolder(const Options& o) {
    if (!o.assetsDir.empty()) return o.assetsDir;
    if (const char* env = std::getenv("JETWASH_ASSETS"); env && *env) return env;
#ifdef JW_ASSETS_DIR
    return JW_ASSETS_DIR;
#else
    return "assets";
#endif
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
    game::RegisterDataComponents();
    game::RegisterGameplayComponents();
    game::RegisterGuideComponents();
    RegisterAppComponents();
}

// The run's lasting objects: the game manager with its sound channels and the bridge to
// the host. The menus' start-up will build these from the start scene; until then the
// mission starts straight away.
void StartGame(const Options& options) {
    auto* root = engine::GameObject::Create("GameManager");
    root->DontDestroyOnLoad();
    struct Channel {
        const char* name;
        bool loop;
        engine::Handle<engine::AudioSource> game::GameManager::*field;
    };
    const Channel channels[] = {
        {"AudioSource", true, &game::GameManager::audioSource},
        {"BgAudio", true, &game::GameManager::bgAudio},
        {"UiAudio", false, &game::GameManager::uiAudio},
        {"FootAudio", true, &game::GameManager::footAudio},
        {"WinAudio", false, &game::GameManager::winAudio},
    };
    auto* gm = root->AddComponent<game::GameManager>();
    for (const auto& c : channels) {
        auto* child = engine::GameObject::Create(c.name);
        child->SetParent(root, false);
        auto* source = child->AddComponent<engine::AudioSource>();
        source->loop = c.loop;
        source->playOnAwake = false;
        gm->*(c.field) = engine::Handle<engine::AudioSource>(source);
    }
    if (auto* bg = gm->bgAudio.Get()) bg->SetVolume(0.45f);  // under the effects
    gm->InitMissionData();
    gm->SetMissionIndex(options.mission.value_or(0));
    game::AndroidTool::single();

    if (auto overlay = engine::Resources::Load<engine::Prefab>("Prefab/UIPrefab/VideoOverlay")) {
        if (auto* go = overlay->Instantiate()) go->DontDestroyOnLoad();
    }
    engine::Engine::Current().Scenes().LoadScene("Main");
}

}  // namespace

int RunGame(const Options& options) {
    // Saves and the log.
    auto dataDir = engine::ResolveDataDir(options.dataDir.string());
    if (!dataDir) {
        std::cerr << "jetwash: no usable data folder; pass --data-dir DIR\n";
        return 1;
    }
    engine::Log::OpenFile(*dataDir / "jetwash.log");
    engine::Prefs::Instance().Open(*dataDir);

    // Content.
    fs::path assets = AssetsFolder(options);
    if (!fs::is_regular_file(assets / "Scenes" / "Main.scene.json")) {
        std::cerr << "jetwash: no game content in " << assets
                  << " (build the jw_content target, or pass --assets DIR)\n";
        return 1;
    }
    engine::Resources::SetRoot(assets);
    RegisterEverything();
    // Chinese text needs the Noto CJK font; say so at start rather than at the first label.
    engine::Fonts::Init();

    engine::Engine engine;
    engine.GetRandom().Seed(
        options.seed
            ? options.seed
            : static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count()));
    engine::UseSceneFiles(engine.Scenes());

    // Window or not.
    std::unique_ptr<engine::Platform> platform;
    std::unique_ptr<engine::Renderer> renderer;
    if (options.headless) {
        platform = engine::Platform::CreateHeadless();
    } else {
        engine::WindowOptions w;
        w.size = {options.width, options.height};
        w.fullscreen = options.windowMode == Options::WindowMode::Fullscreen;
        platform = engine::Platform::CreateWindowed(w);
        if (!platform) {
            std::cerr
                << "jetwash: cannot open a window with OpenGL 3.3 (no display?); try --headless\n";
            return 1;
        }
        renderer = std::make_unique<engine::Renderer>();
        if (!renderer->Ok()) {
            std::cerr << "jetwash: the renderer could not start; see the log\n";
            return 1;
        }
        renderer->Install(engine);
        platform->SetResizeListener(
            [r = renderer.get()](int width, int height) { r->SetViewport(width, height); });
    }
    platform->Install(engine);

    engine::AudioSystem audio(options.headless ? engine::AudioSystem::Mode::Silent
                                               : engine::AudioSystem::Mode::Auto);
    audio.Install(engine);
    engine::ui::UiSystem ui(engine);
    if (renderer) ui.AttachRenderer(*renderer);
    engine::InstallTweens(engine);
    engine::PhysicsWorld physics;

    // The host activity and the ad settings.
    auto config = game::AdConfig::Load(assets / game::AdConfig::AssetsRelativePath);
    game::AdManager::Configure(config);
    auto host = engine::CreateHost(options.HostKind(), config.host);
    auto* desktop = dynamic_cast<engine::DesktopHost*>(host.get());
    if (desktop) desktop->AttachTo(engine);
    engine::Host::Install(std::move(host));

    engine::SyntheticInput synthetic(engine.GetInput());
    std::vector<fs::path> pendingShots;
    std::unique_ptr<ScriptRunner> script;
    if (!options.scriptPath.empty()) {
        auto parsed = LoadScript(options.scriptPath);
        if (!parsed.error.empty()) {
            std::cerr << "jetwash: " << parsed.error << "\n";
            return 1;
        }
        script = std::make_unique<ScriptRunner>(parsed.commands, engine, synthetic);
        // Taken once the frame is drawn, before it is shown (the back buffer is undefined
        // after a swap).
        if (renderer)
            script->screenshot = [&pendingShots](const fs::path& file) {
                pendingShots.push_back(file);
                return true;
            };
    }

    if (!options.viewModel.empty()) {
        if (!RegisterViewerScene(engine.Scenes(), options.viewModel)) return 2;
        engine.Scenes().LoadScene("Viewer");
    } else if (options.uiDemo) {
        RegisterUiDemoScene(engine.Scenes());
        engine.Scenes().LoadScene("UiDemo");
    } else {
        StartGame(options);
    }

    int status = 0;
    long long frames = 0;
    auto last = std::chrono::steady_clock::now();
    bool shotTaken = false;
    while (!engine.QuitRequested()) {
        if (options.frames && frames >= *options.frames) break;
        if (options.seconds && engine.GetTime().time + 1e-5 >= *options.seconds) break;

        // Scripts run on the virtual clock in a window too, so a scripted run plays the same
        // with or without one.
        float dt = HeadlessFrame;
        if (!options.headless && !script) {
            auto now = std::chrono::steady_clock::now();
            dt = std::clamp(std::chrono::duration<float>(now - last).count(), 0.0f, LongestFrame);
            last = now;
        }
        if (script) {
            if (!script->Step(dt)) {
                std::cerr << "jetwash: " << script->Error() << "\n";
                status = 1;
                break;
            }
            if (script->Done() && options.headless && !options.seconds && !options.frames) break;
        }
        engine.Frame(dt);
        ++frames;
        for (const auto& file : pendingShots)
            if (!renderer->SaveScreenshot(file)) {
                std::cerr << "jetwash: cannot write the screenshot " << file << "\n";
                status = 1;
            }
        pendingShots.clear();
        if (renderer && !options.screenshotPath.empty() && !shotTaken &&
            engine.GetTime().time + 1e-5 >= options.screenshotAfter) {
            shotTaken = true;
            if (!renderer->SaveScreenshot(options.screenshotPath)) status = 1;
            break;
        }
        platform->SwapBuffers();
        if (status != 0) break;
    }
    engine::Log::Info("stopped after " + std::to_string(frames) + " frames, " +
                      std::to_string(engine.GetTime().time) + " s of game time");

    synthetic.ReleaseAll();
    engine::Host::Install(nullptr);
    return status;
}

}  // namespace app
