/*
 * Opens real windows through Platform and checks the GL context, drawing, event pumping, resizing,
 * the clipboard and the full-screen shortcuts. Input is faked by pushing SDL events into the
 * queue; an Engine frame then pumps them, and a hook in the frame's Input phase reads what came
 * through. The engine therefore has to be installed before the frame runs, and it is uninstalled
 * before it goes out of scope. Without a usable display the tests skip themselves.
 */
#include <SDL.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <link.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"

using namespace engine;

namespace {

// The few GL calls the test needs, fetched through SDL so no loader is linked here.
struct Gl {
    using GetIntegerv = void (*)(unsigned, int*);
    using ClearColor = void (*)(float, float, float, float);
    using Clear = void (*)(unsigned);
    using ReadPixels = void (*)(int, int, int, int, unsigned, unsigned, void*);
    using Viewport = void (*)(int, int, int, int);
    // Null until Load has run. The lookup needs a current GL context, so a window has to be open
    // first.
    GetIntegerv getIntegerv = nullptr;
    ClearColor clearColor = nullptr;
    Clear clear = nullptr;
    ReadPixels readPixels = nullptr;

    // Standard GL enum values, written out because no GL header is included.
    static constexpr unsigned MajorVersion = 0x821B, MinorVersion = 0x821C;
    static constexpr unsigned ProfileMask = 0x9126, CoreBit = 0x1;
    static constexpr unsigned ColorBufferBit = 0x4000, Rgba = 0x1908, UnsignedByte = 0x1401;

    // False when one of the functions is missing, so a test can stop before it calls through a
    // null pointer.
    bool Load() {
        getIntegerv = reinterpret_cast<GetIntegerv>(SDL_GL_GetProcAddress("glGetIntegerv"));
        clearColor = reinterpret_cast<ClearColor>(SDL_GL_GetProcAddress("glClearColor"));
        clear = reinterpret_cast<Clear>(SDL_GL_GetProcAddress("glClear"));
        readPixels = reinterpret_cast<ReadPixels>(SDL_GL_GetProcAddress("glReadPixels"));
        return getIntegerv && clearColor && clear && readPixels;
    }
};

// Mesa's driver is unloaded when the last window closes. What it keeps for the life of the
// process then points into a library that is gone, and the leak check at exit can match
// no suppression against it. Pinning every library loaded while a window is open keeps
// them named until the end.
void PinLoadedLibraries() {
    // The names are gathered first and opened afterwards, so dlopen is not called from inside the
    // loader's own walk.
    std::vector<std::string> names;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* out) {
            // The main program is reported without a name and is left out.
            if (info->dlpi_name && *info->dlpi_name)
                static_cast<std::vector<std::string>*>(out)->emplace_back(info->dlpi_name);
            // Zero keeps the walk going; another value would end it at this library.
            return 0;
        },
        &names);
    // RTLD_NOLOAD brings in nothing new and just finds a library that is already loaded.
    // RTLD_NODELETE then keeps it mapped even after its last dlclose.
    for (const auto& name : names) dlopen(name.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
}

// Gives each test its own 640x480 window, or skips it with the reason. The display is probed once
// for the suite and the answer kept in statics, because gtest builds a new fixture object for
// every test.
class WindowTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
            // SDL falls back to its offscreen driver without a display; no window there.
            std::string driver = SDL_GetCurrentVideoDriver();
            displayAvailable = driver != "offscreen" && driver != "dummy";
            if (!displayAvailable) displayProblem = "only SDL's " + driver + " video driver";
            // Ends the probe. The driver's name was copied into a string before this, so the
            // message does not depend on SDL's own memory.
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
        } else {
            displayProblem = SDL_GetError();
        }
    }
    void SetUp() override {
        // A skip in SetUp also keeps the test body from running, so the bodies can use platform
        // without checking it.
        if (!displayAvailable)
            GTEST_SKIP() << "no X server to open a window on (" << displayProblem
                         << "); run under xvfb-run";
        WindowOptions options;
        options.size = {640, 480};
        platform = Platform::CreateWindowed(options);
        ASSERT_TRUE(platform) << "a display is there, so the window and GL 3.3 core must open";
        // Has to run while the window is open, since that is when the driver is loaded.
        PinLoadedLibraries();
    }

    static inline bool displayAvailable = false;
    static inline std::string displayProblem;
    std::unique_ptr<Platform> platform;
};

// Finds the window through the GL context that is current on this thread; null when there is none.
SDL_Window* TheWindow() {
    return SDL_GL_GetCurrentWindow();
}

TEST_F(WindowTest, OpensTitledResizableWithACoreContext) {
    EXPECT_FALSE(platform->IsHeadless());
    EXPECT_EQ(platform->DrawableSize(), glm::ivec2(640, 480));
    SDL_Window* window = TheWindow();
    ASSERT_TRUE(window);
    EXPECT_STREQ(SDL_GetWindowTitle(window), "Jetwash");
    EXPECT_TRUE(SDL_GetWindowFlags(window) & SDL_WINDOW_RESIZABLE);

    Gl gl;
    ASSERT_TRUE(gl.Load());
    int major = 0, minor = 0, profile = 0;
    gl.getIntegerv(Gl::MajorVersion, &major);
    gl.getIntegerv(Gl::MinorVersion, &minor);
    gl.getIntegerv(Gl::ProfileMask, &profile);
    // Version 3.3 becomes 33 and 4.6 becomes 46, so one comparison covers both parts.
    EXPECT_GE(major * 10 + minor, 33);
    EXPECT_TRUE(profile & Gl::CoreBit);
}

TEST_F(WindowTest, DrawsIntoTheBackBuffer) {
    Gl gl;
    ASSERT_TRUE(gl.Load());
    gl.clearColor(1.0f, 0.5f, 0.0f, 1.0f);
    gl.clear(Gl::ColorBufferBit);
    unsigned char pixel[4] = {};
    // Read before SwapBuffers, because the back buffer's contents are undefined after a swap.
    gl.readPixels(320, 240, 1, 1, Gl::Rgba, Gl::UnsignedByte, pixel);
    EXPECT_EQ(pixel[0], 255);
    // 0.5 * 255 is 127.5, which may be stored as 127 or 128.
    EXPECT_NEAR(pixel[1], 128, 1);
    EXPECT_EQ(pixel[2], 0);
    platform->SwapBuffers();
}

TEST_F(WindowTest, PumpDeliversFlippedPointersAndQuits) {
    Engine engine;
    platform->Install(engine);
    EXPECT_EQ(engine.GetInput().ScreenSize(), glm::vec2(640, 480));

    SDL_Event click{};
    click.type = SDL_MOUSEBUTTONDOWN;
    click.button.windowID = SDL_GetWindowID(TheWindow());
    click.button.button = SDL_BUTTON_LEFT;
    click.button.x = 10;
    click.button.y = 30;
    ASSERT_EQ(SDL_PushEvent(&click), 1);
    std::vector<PointerEvent> seen;
    int hook = engine.AddHook(FramePhase::Input, [&](float) {
        // The X server may add moves of its own (the pointer entering the new window).
        for (auto& e : engine.GetInput().TakePointerEvents())
            if (e.type == PointerEvent::Type::Down) seen.push_back(e);
    });
    engine.Frame(0.02f);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].pointerId, -1);
    // The window is 480 high, so y 30 from the top is 480 - 1 - 30 = 449 from the bottom.
    EXPECT_EQ(seen[0].position, glm::vec2(10, 449));
    engine.RemoveHook(hook);

    EXPECT_FALSE(engine.QuitRequested());
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    engine.Frame(0.02f);
    EXPECT_TRUE(engine.QuitRequested());
    // The engine is a local and dies before the fixture's platform, so the two are parted first.
    platform->Uninstall();
}

TEST_F(WindowTest, ResizeReachesInputAndTheListener) {
    Engine engine;
    platform->Install(engine);
    glm::ivec2 told(0);
    platform->SetResizeListener([&](int w, int h) { told = {w, h}; });
    // Setting the listener calls it at once with the current size; no frame has run yet.
    EXPECT_EQ(told, glm::ivec2(640, 480));
    SDL_SetWindowSize(TheWindow(), 800, 600);
    // SDL reports the new size as an event, which the frame has to pump.
    engine.Frame(0.02f);
    EXPECT_EQ(told, glm::ivec2(800, 600));
    EXPECT_EQ(engine.GetInput().ScreenSize(), glm::vec2(800, 600));
    platform->Uninstall();
}

TEST_F(WindowTest, ClipboardRoundTrips) {
    ASSERT_TRUE(platform->SetClipboardText("客服QQ 12345"));
    // Multi-byte UTF-8 and ASCII come back unchanged, through the platform and through the static
    // Clipboard alike.
    EXPECT_EQ(platform->ClipboardText(), "客服QQ 12345");
    EXPECT_EQ(Clipboard::GetText(), "客服QQ 12345");
}

// Builds a keyboard event aimed at the test window. Both sym and scancode are filled, so code that
// reads either one sees the same key.
SDL_Event Key(Uint32 type, SDL_Keycode sym, Uint16 mod = KMOD_NONE) {
    SDL_Event e{};
    e.type = type;
    e.key.windowID = SDL_GetWindowID(TheWindow());
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = sym;
    e.key.keysym.scancode = SDL_GetScancodeFromKey(sym);
    e.key.keysym.mod = mod;
    return e;
}

// Presses and releases a key (with modifiers) and runs a frame; the keys the game saw.
std::vector<std::string> Press(Engine& engine, SDL_Keycode sym, Uint16 mod = KMOD_NONE) {
    // Both events are queued before the single frame, so the hook sees press and release together
    // and lists a name once. SDL_PushEvent copies the event, so locals are enough.
    SDL_Event down = Key(SDL_KEYDOWN, sym, mod), up = Key(SDL_KEYUP, sym, mod);
    SDL_PushEvent(&down);
    SDL_PushEvent(&up);
    std::vector<std::string> seen;
    // Read in the frame, after the pump: the frame's key changes are gone after it.
    int hook = engine.AddHook(FramePhase::Input, [&](float) {
        for (const char* name : {"f11", "return", "keypad enter"})
            if (engine.GetInput().KeyPressed(name) || engine.GetInput().KeyReleased(name))
                seen.emplace_back(name);
    });
    engine.Frame(0.02f);
    engine.RemoveHook(hook);
    return seen;
}

TEST_F(WindowTest, F11AndAltEnterToggleFullScreenAndStayOutOfTheGame) {
    Engine engine;
    platform->Install(engine);
    ASSERT_FALSE(platform->Fullscreen());
    struct Row {
        const char* name;
        SDL_Keycode sym;
        Uint16 mod;
        bool toggles;
    };
    // The rows share one window, and each starts from the state the last one left: on, off, on,
    // off, then two rows that leave it off.
    const Row rows[] = {
        {"F11", SDLK_F11, KMOD_NONE, true},
        {"F11 again", SDLK_F11, KMOD_NONE, true},
        {"Alt+Enter", SDLK_RETURN, KMOD_LALT, true},
        {"Alt+keypad Enter", SDLK_KP_ENTER, KMOD_RALT, true},
        {"Enter alone is the game's", SDLK_RETURN, KMOD_NONE, false},
        {"Ctrl+Alt+Enter is not ours", SDLK_RETURN, KMOD_LALT | KMOD_LCTRL, false},
    };
    bool want = false;
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        auto seen = Press(engine, r.sym, r.mod);
        if (r.toggles) want = !want;
        EXPECT_EQ(platform->Fullscreen(), want);
        // An empty list also means that the release was swallowed, since Press reports either
        // edge.
        EXPECT_EQ(seen.empty(), r.toggles) << "the game sees only keys that do not toggle";
    }
    // The drawable follows the switch, and Input with it.
    platform->SetFullscreen(true);
    engine.Frame(0.02f);
    EXPECT_EQ(engine.GetInput().ScreenSize(), glm::vec2(platform->DrawableSize()));
    platform->SetFullscreen(false);
    engine.Frame(0.02f);
    EXPECT_FALSE(platform->Fullscreen());
    platform->Uninstall();
}

}  // namespace
