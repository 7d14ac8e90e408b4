#pragma once

// The game's own "Start" scene with every real panel, from the built assets, on the
// virtual clock: silent audio, a scripted host, a fresh preference store in a temporary
// folder and a trace file. "Main" is overridden by an empty stand-in scene, so a mission
// load is just a scene load. Tests tap widgets by path and check what a player sees,
// what the host was asked and what was stored.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "engine/assets/AssetLoaders.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/Resources.h"
#include "engine/assets/SceneFile.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Trace.h"
#include "engine/host/ScriptedHost.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Renderer.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRegistry.h"
#include "engine/ui/UiSystem.h"
#include "game/ads/AdManager.h"
#include "game/ads/AndroidTool.h"
#include "game/data/GameState.h"
#include "game/services/AssetsManager.h"
#include "game/services/AudioManager.h"
#include "game/services/ServicesComponents.h"
#include "game/shell/GameManager.h"
#include "game/shell/ShellComponents.h"
#include "game/ui/TipPanel.h"
#include "game/ui/UiComponents.h"
#include "tests/common/ScratchDir.h"
#include "tests/game/common/Pointer.h"

namespace game::test {

namespace fs = std::filesystem;
constexpr float Step = 0.02f;

class MenuTest : public ::testing::Test {
  protected:
    engine::Engine engine;
    engine::AudioSystem audio{engine::AudioSystem::Mode::Silent};
    std::unique_ptr<engine::ui::UiSystem> ui;
    engine::ScriptedHost* host = nullptr;
    fs::path folder, traceFile;
    GameManager* gm = nullptr;
    std::vector<std::string> errors;
    int logId = 0;

    static constexpr const char* Company = "测试发行有限公司";
    static constexpr const char* Email = "help@jetwash.test";

    void SetUp() override {
        engine::Log::SetQuiet(true);
        logId = engine::Log::AddListener([this](engine::LogLevel level, std::string_view t) {
            if (level == engine::LogLevel::Error) errors.emplace_back(t);
        });
        folder = ::testkit::MakeScratchDir("jw-menu");
        fs::create_directories(folder / "data");
        traceFile = folder / "trace.jsonl";
        ASSERT_TRUE(engine::Trace::Open(traceFile));
        engine::Prefs::Instance().Open(folder / "data");

        engine::Resources::Reset();
        engine::Resources::SetRoot(JW_TEST_ASSETS);
        engine::RegisterAssetLoaders();
        engine::RegisterRenderLoaders();
        engine::RegisterAudioLoaders();
        engine::ComponentRegistry::Reset();
        engine::ui::RegisterUiComponents();
        engine::RegisterAudioComponents();
        engine::RegisterRenderComponents();
        RegisterServicesComponents();
        RegisterUiComponents();
        RegisterShellComponents();
        AudioManager::ResetInstanceForTests();
        AssetsManager::ResetInstanceForTests();
        audio.Install(engine);
        engine::InstallTweens(engine);
        engine.GetInput().SetScreenSize({1920.0f, 1080.0f});
        ui = std::make_unique<engine::ui::UiSystem>(engine);

        auto scripted = std::make_unique<engine::ScriptedHost>();
        host = scripted.get();
        engine::Host::Install(std::move(scripted));
        AdConfig config;
        config.company = Company;
        config.email = Email;
        AdManager::Configure(config);

        engine.Scenes().RegisterScene("Main", [](engine::Scene& scene) {
            engine::GameObject::Create("MissionStandIn", &scene);
            return true;
        });
    }

    void TearDown() override {
        engine.Scenes().UnloadAll();
        engine::Host::Install(nullptr);
        audio.Uninstall();
        engine::Trace::Close();
        engine::Prefs::Instance().Close();
        engine::Resources::Reset();
        engine::ComponentRegistry::Reset();
        engine::Log::RemoveListener(logId);
        engine::Log::SetQuiet(false);
        ::testkit::RemoveScratchDir(folder);
    }

    // The scene file as the game ships it, without the 3D backdrop (the menus do not need
    // it and it is slow to build).
    static nlohmann::json StartScene() {
        std::ifstream in(fs::path(JW_SOURCE_DIR) / "assets/Scenes/Start.scene.json");
        std::stringstream text;
        text << in.rdbuf();
        auto doc = nlohmann::json::parse(text.str(), nullptr, true, /*ignore_comments=*/true);
        auto& roots = doc["roots"];
        nlohmann::json kept = nlohmann::json::array();
        for (auto& r : roots)
            if (r.value("name", "") == "GameManager") kept.push_back(r);
        roots = kept;
        return doc;
    }

    // Loads "Start" (after `before`, for stored values a test needs) and runs the frames
    // after which the game manager has started up.
    void Start(const std::function<void()>& before = {}) {
        if (before) before();
        auto doc = StartScene();
        engine.Scenes().RegisterScene("Start", [doc](engine::Scene& scene) {
            auto file = engine::SceneFile::FromJson(doc, "Scenes/Start.scene.json");
            if (!file) return false;
            file->Build(scene);
            return true;
        });
        ASSERT_TRUE(engine.Scenes().LoadScene("Start"));
        Frames(2);
        gm = GameManager::Instance.Get();
        ASSERT_NE(gm, nullptr);
    }

    GameState& State() { return gm->State(); }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Frame(Step);
    }
    void RunFor(double seconds) { Frames(static_cast<int>(seconds / Step + 0.5)); }

    // The first active object whose path ends with `suffix` (as scripts find them).
    engine::GameObject* Find(const std::string& suffix) {
        std::function<engine::GameObject*(engine::GameObject*)> walk =
            [&](engine::GameObject* go) -> engine::GameObject* {
            if (!go->ActiveInHierarchy() || go->IsDestroying()) return nullptr;
            std::string path = go->HierarchyPath();
            if (path.size() >= suffix.size() &&
                path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0 &&
                (path.size() == suffix.size() || path[path.size() - suffix.size() - 1] == '/'))
                return go;
            for (auto& child : go->Children())
                if (auto* hit = walk(child.get())) return hit;
            return nullptr;
        };
        for (auto* scene : engine.Scenes().LoadedScenes())
            for (auto& root : scene->Roots())
                if (auto* hit = walk(root.get())) return hit;
        return nullptr;
    }

    // A finger down and up on the centre of the object at `suffix`, a frame each.
    void Tap(const std::string& suffix) {
        auto* go = Find(suffix);
        ASSERT_NE(go, nullptr) << "nothing on screen at " << suffix;
        TapObject(go);
    }
    void TapObject(const engine::GameObject* go) {
        auto* rect = engine::ui::RectOf(go);
        ASSERT_NE(rect, nullptr) << go->HierarchyPath();
        TapAt(rect->WorldRect().Center());
    }
    void TapAt(glm::vec2 at) { testkit::TapAt(engine, at, Step); }
    void Key(const std::string& key) {
        engine.GetInput().SetKey(key, true);
        engine.Frame(Step);
        engine.GetInput().SetKey(key, false);
        engine.Frame(Step);
    }

    std::string TextAt(const std::string& suffix) {
        auto* go = Find(suffix);
        auto* text = go ? go->GetComponent<engine::ui::Text>() : nullptr;
        return text ? text->GetText() : "<no label at " + suffix + ">";
    }
    bool Shown(const std::string& suffix) { return Find(suffix) != nullptr; }

    TipPanel& Tip() { return *TipPanel::Instance; }
    // Lets a dialog finish popping in, as a player's finger would.
    void SettleDialog() { RunFor(0.4); }
    std::string DialogTitle() {
        if (!TipPanel::Instance || !TipPanel::Instance->IsShowing()) return "";
        return TipPanel::Instance->titleText->GetText();
    }

    std::vector<nlohmann::json> Events(const std::string& name) const {
        std::ifstream in(traceFile);
        std::vector<nlohmann::json> out;
        for (std::string line; std::getline(in, line);) {
            auto e = nlohmann::json::parse(line, nullptr, false);
            if (!e.is_discarded() && e.value("event", "") == name) out.push_back(e);
        }
        return out;
    }
    int HostCalls(const std::string& method) const {
        int n = 0;
        for (const auto& c : host->Calls()) n += c.method == method;
        return n;
    }
    int ClickSounds() const {
        int n = 0;
        for (const auto& e : Events("sound")) n += e.value("clip", "") == "Audios/ButtonClick";
        return n;
    }
    // The integer stored under `key`, read through a fresh connection to the file.
    int StoredInt(const std::string& key, int fallback = -1) {
        engine::Prefs second;
        if (!second.Open(folder / "data")) return -100;
        return second.GetInt(key, fallback);
    }
};

}  // namespace game::test
