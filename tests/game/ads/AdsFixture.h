#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/host/ScriptedHost.h"
#include "game/ads/AdManager.h"
#include "game/ads/AndroidTool.h"

namespace game::test {

// A fresh engine with a scripted host and the default settings for every test.
class AdsTest : public ::testing::Test {
  protected:
    engine::Engine engine;
    engine::ScriptedHost* host = nullptr;
    std::vector<std::string> logLines;
    int logId = 0;

    void SetUp() override {
        engine::Log::SetQuiet(true);
        logId = engine::Log::AddListener(
            [this](engine::LogLevel, std::string_view t) { logLines.emplace_back(t); });
        InstallHost(std::make_unique<engine::ScriptedHost>());
        AdManager::Configure(AdConfig{});
    }
    void TearDown() override {
        engine::Host::Install(nullptr);
        engine::Log::RemoveListener(logId);
        engine::Log::SetQuiet(false);
    }

    void InstallHost(std::unique_ptr<engine::ScriptedHost> h) {
        host = h.get();
        engine::Host::Install(std::move(h));
    }
    int LogCount(const std::string& line) const {
        return static_cast<int>(std::count(logLines.begin(), logLines.end(), line));
    }
    // A success message from the host, delivered in the next frame.
    void Success(const std::string& arg) {
        host->Send("AndroidObj", "AdSuccessCallBack", arg);
        engine.Frame(0.02f);
    }
};

}  // namespace game::test
