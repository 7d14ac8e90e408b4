/*
 * Tests the platform layer that joins an engine to a screen, with or without a window. A headless
 * platform is installed into an engine, feeds it a screen size each frame, passes on quit requests
 * and is detached by Uninstall or by its destructor. The platform that exists at the moment also
 * serves the static clipboard calls. Creating a windowed platform must fail with a null result and
 * one logged error when there is no display to use, and the window size parser is checked with
 * good and bad text.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"

using namespace engine;

namespace {

TEST(HeadlessPlatform, FillsTheScreenSizeEveryFrame) {
    Engine engine;
    auto platform = Platform::CreateHeadless();
    ASSERT_TRUE(platform);
    EXPECT_TRUE(platform->IsHeadless());
    platform->Install(engine);
    // Holds straight after Install, before any frame has run.
    EXPECT_EQ(engine.GetInput().ScreenSize(), glm::vec2(1920, 1080));
    // A deliberately wrong size, so the check after the frame proves that the platform wrote it
    // again.
    engine.GetInput().SetScreenSize({1, 1});
    engine.Frame(0.02f);
    EXPECT_EQ(engine.GetInput().ScreenSize(), glm::vec2(1920, 1080));
    platform->Uninstall();
}

TEST(HeadlessPlatform, TakesAGivenSizeAndReportsItToTheResizeListener) {
    auto platform = Platform::CreateHeadless({800, 600});
    glm::ivec2 told(0);
    // The listener is called during registration with the current size; no engine or frame is
    // involved here.
    platform->SetResizeListener([&](int w, int h) { told = {w, h}; });
    EXPECT_EQ(told, glm::ivec2(800, 600));
    EXPECT_EQ(platform->DrawableSize(), glm::ivec2(800, 600));
}

TEST(HeadlessPlatform, QuitRequestEndsTheRun) {
    Engine engine;
    auto platform = Platform::CreateHeadless();
    platform->Install(engine);
    platform->RequestQuit();
    // The request reaches an installed engine at once, without a frame in between.
    EXPECT_TRUE(engine.QuitRequested());
    platform->Uninstall();

    // Asked before it was installed: the engine learns of it when it is.
    Engine second;
    auto early = Platform::CreateHeadless();
    early->RequestQuit();
    early->Install(second);
    EXPECT_TRUE(second.QuitRequested());
    early->Uninstall();
}

TEST(HeadlessPlatform, UninstalledPumpNoLongerRuns) {
    Engine engine;
    {
        auto platform = Platform::CreateHeadless({640, 480});
        platform->Install(engine);
    }  // destroying the platform removes its hook
    // The engine outlives the platform here. A hook left behind would overwrite this size with 640
    // x 480 during the frame, or call into a destroyed object.
    engine.GetInput().SetScreenSize({5, 5});
    engine.Frame(0.02f);
    EXPECT_EQ(engine.GetInput().ScreenSize(), glm::vec2(5, 5));
}

TEST(Clipboard, GoesThroughTheCurrentPlatform) {
    // Stored without a platform. The text set inside the block goes to the platform instead, so
    // this one is still there once the platform is gone.
    Clipboard::SetText("before");
    {
        auto platform = Platform::CreateHeadless();
        // Creating the platform is enough to make it current; Install is not needed.
        EXPECT_EQ(Platform::TryCurrent(), platform.get());
        Clipboard::SetText("QQ群 123456");
        EXPECT_EQ(platform->ClipboardText(), "QQ群 123456");
        EXPECT_EQ(Clipboard::GetText(), "QQ群 123456");
    }
    EXPECT_EQ(Platform::TryCurrent(), nullptr);
    EXPECT_EQ(Clipboard::GetText(), "before") << "without a platform, an in-memory text";
}

TEST(WindowedPlatform, WithoutAUsableDisplayIsNullAndSaysWhy) {
    Log::SetQuiet(true);
    std::vector<std::string> errors;
    int id = Log::AddListener([&](LogLevel level, std::string_view text) {
        // Counts errors only, so messages of other levels do not disturb the check for exactly
        // one.
        if (level == LogLevel::Error) errors.emplace_back(text);
    });
    ::setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
    auto platform = Platform::CreateWindowed();
    ::unsetenv("SDL_VIDEODRIVER");
    // The listener refers to the local errors vector, so it is removed before that goes out of
    // scope.
    Log::RemoveListener(id);
    Log::SetQuiet(false);
    EXPECT_FALSE(platform);
    EXPECT_EQ(Platform::TryCurrent(), nullptr);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("cannot open a window"), std::string::npos) << errors[0];
}

// Sets environment variables for one scope and puts the old values back.
class ScopedEnv {
  public:
    // A null value unsets the variable. The old value is copied into a string before the change,
    // because the pointer from getenv may not survive it.
    void Set(const char* name, const char* value) {
        const char* old = std::getenv(name);
        _saved.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    // Undone newest first, so a name set twice ends at its original value: from 1, setting 2 and
    // then 3 saves 1 and 2, and the restore writes 2, then 1.
    ~ScopedEnv() {
        for (auto it = _saved.rbegin(); it != _saved.rend(); ++it) {
            if (it->second)
                ::setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                ::unsetenv(it->first.c_str());
        }
    }

  private:
    // An empty optional means the variable did not exist, which differs from one set to an empty
    // text.
    std::vector<std::pair<std::string, std::optional<std::string>>> _saved;
};

// With no display SDL quietly picks its offscreen driver; a window nobody can see must not
// pass for a real one.
TEST(WindowedPlatform, NoDisplayIsRefusedRatherThanAnInvisibleWindow) {
    ScopedEnv env;
    env.Set("DISPLAY", nullptr);
    env.Set("WAYLAND_DISPLAY", nullptr);
    // Cleared too, so that no forced driver takes over the choice and the missing display is what
    // decides.
    env.Set("SDL_VIDEODRIVER", nullptr);
    Log::SetQuiet(true);
    std::vector<std::string> errors;
    int id = Log::AddListener([&](LogLevel level, std::string_view text) {
        if (level == LogLevel::Error) errors.emplace_back(text);
    });
    auto platform = Platform::CreateWindowed();
    Log::RemoveListener(id);
    Log::SetQuiet(false);
    EXPECT_FALSE(platform);
    EXPECT_EQ(Platform::TryCurrent(), nullptr);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("no display"), std::string::npos) << errors[0];
}

TEST(WindowSize, ParsesWidthByHeight) {
    struct Case {
        const char* text;
        std::optional<glm::ivec2> expected;
    };
    // Both sides must lie in 1 to 16384 and the whole text must be used up, with no spaces, sign
    // or third number. "0x720" is a zero width, not a hexadecimal number, and the last row has too
    // many digits for a 32-bit integer.
    const Case cases[] = {
        {"1280x720", glm::ivec2(1280, 720)},
        {"640X480", glm::ivec2(640, 480)},
        {"16384x1", glm::ivec2(16384, 1)},
        {"", std::nullopt},
        {"1280", std::nullopt},
        {"1280x", std::nullopt},
        {"x720", std::nullopt},
        {"0x720", std::nullopt},
        {"-5x720", std::nullopt},
        {"1280x720x3", std::nullopt},
        {"16385x100", std::nullopt},
        {"12a0x720", std::nullopt},
        {" 1280x720", std::nullopt},
        {"99999999999x1", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseWindowSize(c.text), c.expected) << c.text;
}

}  // namespace
