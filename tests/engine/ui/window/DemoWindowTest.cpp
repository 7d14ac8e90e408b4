/*
 * Renders the demo canvas in a real OpenGL window and checks colours in a screenshot against the
 * rects the layout computed. The window, renderer and picture are built once for the suite, and
 * each test then reads the same pixels. When a display, a window or the renderer is unavailable,
 * the setup records a reason and the tests are skipped instead of failing. World rects and
 * screenshot pixels are used in the same coordinates, so layout positions can index the picture
 * directly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/platform/Platform.h"
#include "engine/render/Font.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiDemo.h"
#include "engine/ui/UiSystem.h"

namespace {

using namespace engine;
using namespace engine::ui;

// Compares red, green and blue and leaves alpha out. The default tolerance of 0.06 is about 15
// steps of an 8-bit channel.
bool Near(glm::vec4 got, glm::vec4 want, float tolerance = 0.06f) {
    for (int i = 0; i < 3; ++i)
        if (std::abs(got[i] - want[i]) > tolerance) return false;
    return true;
}

std::string Show(glm::vec4 c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) +
           ")";
}

// One window, renderer and demo frame for the whole program: every test reads the same
// screenshot (and the GL driver is loaded once).
struct Shared {
    // Declared first and so destroyed last, after the members that were set up with it.
    Engine engine;
    std::unique_ptr<Platform> platform;
    std::unique_ptr<Renderer> renderer;
    std::unique_ptr<UiSystem> ui;
    GameObject* demo = nullptr;
    std::unique_ptr<Texture> shot;
    // Empty when the screenshot is ready, otherwise the reason to skip. The pointers below it in
    // the setup order may then still be null.
    std::string skip;

    Shared() {
        if (!std::getenv("DISPLAY")) {
            skip = "no X display (CTest runs this under xvfb-run)";
            return;
        }
        WindowOptions options;
        options.size = {1280, 720};
        options.vsync = false;
        platform = Platform::CreateWindowed(options);
        if (!platform) {
            skip = "no window with an OpenGL 3.3 core context here";
            return;
        }
        // Needs the OpenGL context that comes with the window, so the platform has to exist first.
        renderer = std::make_unique<Renderer>();
        if (!renderer->Ok()) {
            skip = "the renderer did not start (see the log)";
            return;
        }
        // The drawable size in pixels can differ from the window size asked for, and the viewport
        // has to match the pixels.
        glm::ivec2 size = platform->DrawableSize();
        renderer->SetViewport(size.x, size.y);
        renderer->Install(engine);
        platform->Install(engine);
        ui = std::make_unique<UiSystem>(engine);
        ui->AttachRenderer(*renderer);
        demo = BuildDemoCanvas(*engine.Scenes().ActiveScene());
        for (int i = 0; i < 3; ++i) engine.Frame(1.0f / 60.0f);
        // Read back after the frames have run, so layout and drawing are both in the picture. The
        // file saved next is for people to look at; the tests use the copy in memory.
        shot = std::make_unique<Texture>(renderer->ReadPixels());
        renderer->SaveScreenshot(std::filesystem::path(JW_BINARY_DIR) / "ui-demo-window.png");
    }
    ~Shared() {
        // Takes things down in reverse: the UI while its renderer still exists, then the scene's
        // objects, then the renderer while the window's context is still there. This also runs
        // after an early return from the constructor, where resetting a null pointer does nothing
        // and the platform call has its own check.
        ui.reset();
        if (platform) platform->Uninstall();
        engine.Scenes().UnloadAll();
        renderer.reset();
        platform.reset();
        Fonts::Shutdown();
    }
};

class DemoWindow : public ::testing::Test {
  public:
    static void SetUpTestSuite() { shared = new Shared(); }
    static void TearDownTestSuite() {
        delete shared;
        shared = nullptr;
    }
    void SetUp() override {
        // GTEST_SKIP returns from here and the test body does not run, so the tests can use the
        // pointers without checking them.
        if (!shared->skip.empty()) GTEST_SKIP() << shared->skip;
        renderer = shared->renderer.get();
        demo = shared->demo;
        shot = shared->shot.get();
    }

    // The path is relative to the demo canvas and must name an existing object that has a rect.
    Rect WorldRect(const char* path) { return RectOf(demo->FindChild(path))->WorldRect(); }
    glm::vec4 At(float x, float y) const {
        return shot->GetPixel(static_cast<int>(x), static_cast<int>(y));
    }
    // Pixels in the rect whose colour is close to `ink`.
    int Count(Rect r, glm::vec4 ink) const {
        int n = 0;
        // The bounds are cut to whole pixels and the far edges are left out. The tolerance of 0.15
        // is wider than Near's default, so slightly blended glyph edges still count as ink.
        for (int y = static_cast<int>(r.y); y < static_cast<int>(r.Max().y); ++y)
            for (int x = static_cast<int>(r.x); x < static_cast<int>(r.Max().x); ++x)
                if (Near(shot->GetPixel(x, y), ink, 0.15f)) ++n;
        return n;
    }

    static Shared* shared;
    Renderer* renderer = nullptr;
    GameObject* demo = nullptr;
    Texture* shot = nullptr;
};

Shared* DemoWindow::shared = nullptr;

TEST_F(DemoWindow, CaptionsSitInsideTheirButtonsWhereTheLayoutPutsThem) {
    const glm::vec4 orange(0.96f, 0.55f, 0.16f, 1), white(1, 1, 1, 1);
    for (const char* path : {"Buttons/Button1", "Buttons/Button2", "Buttons/Button3"}) {
        Rect button = WorldRect(path);
        Rect caption = WorldRect((std::string(path) + "/Text").c_str());
        // The padding beside the caption shows the button's colour, the caption white ink.
        glm::vec4 padding = At(button.x + 8, button.Center().y);
        // Eight pixels in from the left edge at mid height is clear of the caption, so the plain
        // button colour is expected.
        EXPECT_TRUE(Near(padding, orange)) << path << " padding " << Show(padding);
        EXPECT_GT(Count(caption, white), 50) << path << ": no caption ink where the layout put it";
        // No ink outside the button on either side.
        Rect left{button.x - 20, button.y, 15, button.height};
        // The strip stops 5 pixels short of the button, which keeps the button's own edge out of
        // the count.
        EXPECT_EQ(Count(left, white), 0) << path;
        EXPECT_EQ(Count(left, orange), 0) << path;
    }
    EXPECT_GT(Count(WorldRect("Title"), white), 100);
}

TEST_F(DemoWindow, TheBarIsFilledToItsFillAmountAndTheSliderToItsValue) {
    const glm::vec4 yellow(1.0f, 0.85f, 0.1f, 1), green(0.25f, 0.85f, 0.35f, 1);
    const glm::vec4 track(0.05f, 0.07f, 0.1f, 1);
    Rect bar = WorldRect("CleanRate");
    float y = bar.Center().y;
    EXPECT_TRUE(Near(At(bar.x + bar.width * 0.05f, y), yellow)) << Show(At(bar.x + 5, y));
    EXPECT_TRUE(Near(At(bar.x + bar.width * 0.33f, y), yellow));
    // Samples at 33% and 37% of the width enclose the end of the fill, so a fill amount off by
    // more than a few hundredths fails. The slider is tested the same way between 58% and 62%.
    EXPECT_TRUE(Near(At(bar.x + bar.width * 0.37f, y), track))
        << Show(At(bar.x + bar.width * 0.37f, y));
    EXPECT_TRUE(Near(At(bar.x + bar.width * 0.9f, y), track));

    Rect slider = WorldRect("Slider");
    y = slider.Center().y;
    EXPECT_TRUE(Near(At(slider.x + slider.width * 0.58f, y), green));
    EXPECT_TRUE(Near(At(slider.x + slider.width * 0.62f, y), track));
}

TEST_F(DemoWindow, TheScrollingRowIsClippedToItsViewport) {
    const glm::vec4 background(0.11f, 0.15f, 0.23f, 1);
    Rect view = WorldRect("Scroll View/Viewport");
    Rect second = WorldRect("Scroll View/Viewport/Content/Mission2");
    // Without this overhang the pixel outside would be background even with no clipping, and the
    // test would prove nothing.
    ASSERT_GT(second.Max().x, view.Max().x) << "the row should run past the viewport";
    glm::vec4 outside = At(view.Max().x + 10, second.Center().y);
    EXPECT_TRUE(Near(outside, background)) << Show(outside);
    // The matching sample just inside the edge shows that the row is drawn right up to it, so the
    // background outside comes from the clip and not from a missing row.
    glm::vec4 inside = At(view.Max().x - 10, second.Center().y);
    EXPECT_FALSE(Near(inside, background)) << Show(inside);
}

}  // namespace
