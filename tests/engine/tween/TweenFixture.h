/*
 * Gives the tween tests an engine, a way to step it by whole frames, and a record of log messages
 * above Info. SetUp listens before it installs the tweens, so warnings from the installation count
 * too.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tweens.h"

// An engine on the virtual clock with the tween hook installed; frames of 0.02 s.
class TweenFixture : public ::testing::Test {
  protected:
    static constexpr float Dt = 0.02f;

    void SetUp() override {
        engine::Log::SetQuiet(true);
        _listener = engine::Log::AddListener([this](engine::LogLevel level, std::string_view text) {
            if (level != engine::LogLevel::Info) warnings.emplace_back(text);
        });
        manager = &engine::InstallTweens(engine);
    }
    void TearDown() override {
        // The listener holds a pointer to this fixture, so it has to go before the fixture does.
        engine::Log::RemoveListener(_listener);
        engine::Log::SetQuiet(false);
    }

    void Frames(int n, float dt = Dt) {
        for (int i = 0; i < n; ++i) engine.Frame(dt);
    }
    double Now() const { return engine.GetTime().time; }
    engine::Transform& Make(const char* name) {
        return engine::GameObject::Create(name)->GetTransform();
    }

    engine::Engine engine;
    engine::TweenManager* manager = nullptr;
    std::vector<std::string> warnings;

  private:
    int _listener = 0;
};

// Copies both arguments first, so each expression is evaluated once though three components are
// compared.
#define EXPECT_VEC3_NEAR(a, b, eps)                     \
    do {                                                \
        glm::vec3 va_ = (a), vb_ = (b);                 \
        EXPECT_NEAR(va_.x, vb_.x, eps) << #a " vs " #b; \
        EXPECT_NEAR(va_.y, vb_.y, eps) << #a " vs " #b; \
        EXPECT_NEAR(va_.z, vb_.z, eps) << #a " vs " #b; \
    } while (0)
