#pragma once

// The guide's own templates (masks, dialog bubble and panel) and the art they use, copied
// from the game's built assets into a scratch folder where a test may add its own; a
// mission canvas on a 1920 x 1080 screen with target controls, and the UI's event system
// fed by pointer events, all on the virtual clock.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/AssetLoaders.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/Prefab.h"
#include "engine/assets/Resources.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRegistry.h"
#include "engine/ui/UiSystem.h"
#include "game/guide/GuideComponents.h"
#include "game/services/AssetsManager.h"
#include "game/shell/GameManager.h"
#include "game/shell/ShellComponents.h"
#include "game/ui/UiComponents.h"
#include "tests/common/ScratchDir.h"
#include "tests/game/common/ScratchFiles.h"
#include "tests/game/common/StartScene.h"

namespace game::test {

constexpr float Step = 0.02f;

class GuideTest : public ::testing::Test {
  protected:
    engine::Engine engine;
    std::unique_ptr<engine::ui::UiSystem> ui;
    std::filesystem::path root;
    std::vector<std::string> logLines;
    int logId = 0;
    engine::GameObject* missionCanvas = nullptr;
    engine::GameObject* guideCanvas = nullptr;

    void SetUp() override {
        engine::Log::SetQuiet(true);
        logId = engine::Log::AddListener([this](engine::LogLevel level, std::string_view t) {
            if (level >= engine::LogLevel::Warning) logLines.emplace_back(t);
        });
        root = ::testkit::MakeScratchDir("jw-guide");
        const std::filesystem::path built(JW_TEST_ASSETS);
        for (const char* dir : {"Prefab/UIPrefab", "Materials", "Sprites/UI", "Sprites/Avatar"}) {
            std::filesystem::create_directories(root / dir);
            std::filesystem::copy(built / dir, root / dir,
                                  std::filesystem::copy_options::recursive);
        }
        engine::Resources::Reset();
        engine::Resources::SetRoot(root);
        engine::RegisterAssetLoaders();
        engine::RegisterRenderLoaders();
        engine::ComponentRegistry::Reset();
        engine::ui::RegisterUiComponents();
        engine::RegisterAudioComponents();
        RegisterUiComponents();
        RegisterShellComponents();
        RegisterGuideComponents();
        AssetsManager::ResetInstanceForTests();
        engine.GetInput().SetScreenSize({1920.0f, 1080.0f});
        ui = std::make_unique<engine::ui::UiSystem>(engine);
        missionCanvas = MakeCanvas("MissionCanvas", 0);
        guideCanvas = MakeCanvas("GuideCanvas", 10);
    }

    void TearDown() override {
        ui.reset();
        engine::Log::RemoveListener(logId);
        engine::Log::SetQuiet(false);
        engine::Resources::Reset();
        ::testkit::RemoveScratchDir(root);
    }

    void Write(const std::string& relative, const std::string& text) {
        testkit::WriteFile(root, relative, text);
    }

    engine::GameObject* MakeCanvas(const std::string& name, int sortOrder) {
        auto* go = engine::GameObject::Create(name);
        go->AddComponent<engine::ui::RectTransform>();
        auto* canvas = go->AddComponent<engine::ui::Canvas>();
        canvas->sortOrder = sortOrder;
        canvas->UpdateScreen(engine.GetInput().ScreenSize());
        return go;
    }
    engine::ui::Canvas* TargetCanvas() const {
        return missionCanvas->GetComponent<engine::ui::Canvas>();
    }

    // A centred-pivot control of `size` whose centre is `offset` from the screen centre,
    // with a button that counts its clicks.
    engine::ui::RectTransform* MakeTarget(const std::string& name, glm::vec2 offset, glm::vec2 size,
                                          int* clicks = nullptr) {
        auto* go = engine::GameObject::Create(name);
        auto* rt = go->AddComponent<engine::ui::RectTransform>();
        go->SetParent(missionCanvas, false);
        rt->SetSizeDelta(size);
        rt->SetAnchoredPosition(offset);
        go->AddComponent<engine::ui::Image>();
        auto* button = go->AddComponent<engine::ui::Button>();
        if (clicks) button->onClick.AddListener([clicks] { ++*clicks; });
        return rt;
    }

    // A copy of a template from the assets under the guide canvas.
    engine::GameObject* Instantiate(const std::string& path, engine::GameObject* parent = nullptr) {
        auto prefab = engine::Resources::Load<engine::Prefab>(path);
        EXPECT_TRUE(prefab) << path;
        return prefab ? prefab->Instantiate(parent ? parent : guideCanvas) : nullptr;
    }

    void Frame(float dt = Step) { engine.Frame(dt); }
    // Whole frames of Step.
    void RunFor(double seconds) {
        for (long i = std::lround(seconds / Step); i > 0; --i) Frame();
    }

    // Screen point of a canvas-local point (scale 1 on this screen).
    glm::vec2 Screen(glm::vec2 local) { return local + engine.GetInput().ScreenSize() * 0.5f; }
    void Push(engine::PointerEvent::Type type, glm::vec2 p) {
        engine::PointerEvent e;
        e.type = type;
        e.pointerId = 0;
        e.position = p;
        engine.GetInput().PushPointer(e);
    }
    // A finger down and up at a screen point, a frame each.
    void Tap(glm::vec2 screenPoint) {
        Push(engine::PointerEvent::Type::Down, screenPoint);
        Frame();
        Push(engine::PointerEvent::Type::Up, screenPoint);
        Frame();
    }

    // The game's Start scene, started, with a selected mission.
    GameManager* MakeGameManager(int mission) {
        auto* gm = testkit::LoadStartScene(engine);
        if (gm) gm->State().SetMissionIndex(mission);
        return gm;
    }
};

}  // namespace game::test
