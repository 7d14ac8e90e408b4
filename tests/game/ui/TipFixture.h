#pragma once

// The game's own tip panel and toast prefabs from the built assets, under a 1920 x 1080
// canvas named "Canvas", on the virtual clock, with a scripted host and a trace file.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <system_error>
#include <vector>

#include "engine/assets/AssetLoaders.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/Prefab.h"
#include "engine/assets/Resources.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "engine/host/ScriptedHost.h"
#include "engine/render/Renderer.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiRegistry.h"
#include "engine/ui/UiSystem.h"
#include "game/ads/AdManager.h"
#include "game/ui/UiComponents.h"
#include "tests/common/ScratchDir.h"
#include "tests/game/common/Pointer.h"
#include "tests/game/common/TraceEvents.h"

namespace game::test {

constexpr float Step = 0.02f;

class TipTest : public ::testing::Test {
  protected:
    engine::Engine engine;
    engine::ui::UiSystem ui{engine};
    engine::ScriptedHost* host = nullptr;
    engine::GameObject* canvas = nullptr;
    // A scratch folder of this test's own (other checkouts run the same tests at once).
    std::filesystem::path scratch;
    std::filesystem::path traceFile;

    void SetUp() override {
        engine::Log::SetQuiet(true);
        engine::Resources::Reset();
        engine::Resources::SetRoot(JW_TEST_ASSETS);
        engine::RegisterAssetLoaders();
        engine::RegisterRenderLoaders();
        engine::ComponentRegistry::Reset();
        engine::ui::RegisterUiComponents();
        RegisterUiComponents();
        auto scripted = std::make_unique<engine::ScriptedHost>();
        host = scripted.get();
        engine::Host::Install(std::move(scripted));
        AdManager::Configure(AdConfig{});
        engine::InstallTweens(engine);
        engine.GetInput().SetScreenSize({1920.0f, 1080.0f});

        scratch = ::testkit::MakeScratchDir("jw-ui");
        traceFile = scratch / "trace.jsonl";
        ASSERT_TRUE(engine::Trace::Open(traceFile));

        canvas = engine::GameObject::Create("Canvas");
        canvas->AddComponent<engine::ui::RectTransform>();
        canvas->AddComponent<engine::ui::Canvas>()->UpdateScreen({1920.0f, 1080.0f});
    }
    void TearDown() override {
        engine::Trace::Close();
        ::testkit::RemoveScratchDir(scratch);
        engine::Host::Install(nullptr);
        engine::Resources::Reset();
        engine::Log::SetQuiet(false);
    }

    // A copy of the game's template at `path` under the canvas.
    engine::GameObject* Spawn(const char* path) {
        auto prefab = engine::Resources::Load<engine::Prefab>(path);
        EXPECT_TRUE(prefab) << path;
        return prefab ? prefab->Instantiate(canvas) : nullptr;
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Frame(Step);
    }

    // A finger down and up on the centre of `go`'s rect, a frame each.
    void Tap(const engine::GameObject* go) {
        auto* rect = engine::ui::RectOf(go);
        ASSERT_NE(rect, nullptr);
        TapAt(rect->WorldRect().Center());
    }
    void TapAt(glm::vec2 at) { testkit::TapAt(engine, at, Step); }

    // The trace's events named `name`, in order.
    std::vector<nlohmann::json> Events(const std::string& name) const {
        return TraceEvents(traceFile, name);
    }
    int HostCalls(const std::string& method) const {
        int n = 0;
        for (const auto& c : host->Calls()) n += c.method == method;
        return n;
    }
};

}  // namespace game::test
