/*
 * Opens a resizable OpenGL window through SDL2 and turns its events into Input calls. Creation
 * goes in stages (video, window, context, version check) and yields a platform only when all of
 * them succeed, otherwise null. From then on PumpEvents drives everything: it drains SDL's queue,
 * keeps the full-screen keys back, hands the rest to the event translator, and then applies size
 * changes and pointer-lock requests once per call. The translator's callbacks lead back into the
 * same object for quitting, resizing and controllers, and the translator also holds the drawable
 * size that the platform reports.
 */
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <glm/common.hpp>
#include <map>
#include <set>
#include <string_view>

#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "engine/platform/SdlEvents.h"

namespace engine {

namespace {

// Init and quit both take this mask, so SDL's per-subsystem counts balance.
constexpr Uint32 CoreSystems = SDL_INIT_VIDEO | SDL_INIT_EVENTS;

std::string SdlError() {
    const char* e = SDL_GetError();
    // SDL returns an empty string when no error is set, so the fallback keeps log lines from
    // ending in a bare colon.
    return e && *e ? e : "unknown error";
}

// glGetString without linking a GL loader here; the renderer brings its own.
std::string GlString(unsigned name) {
    using GetString = const unsigned char* (*)(unsigned);
    auto fn = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    // An empty result is also how a missing function shows up; Open then fails to parse the
    // version and refuses the context.
    if (!fn) return {};
    const unsigned char* s = fn(name);
    return s ? reinterpret_cast<const char*>(s) : "";
}

constexpr unsigned GlVendor = 0x1F00, GlRenderer = 0x1F01, GlVersion = 0x1F02;

// The context the renderer's shaders are written for: desktop OpenGL 3.3 core, or in the
// browser OpenGL ES 3.0, which is WebGL 2 ("OpenGL ES 3.0 (WebGL 2.0 ...)").
struct GlRequest {
    // The major version is 3 in both builds, so only the minor one varies; Open compares against
    // 30 + minor.
    int minor;
    SDL_GLprofile profile;
    // A sscanf format that must hold exactly two %d, because Open accepts the version only when
    // both numbers were read.
    const char* versionFormat;
    const char* name;
};
#ifdef __EMSCRIPTEN__
constexpr GlRequest RequiredGl{0, SDL_GL_CONTEXT_PROFILE_ES, "OpenGL ES %d.%d", "OpenGL ES 3.0"};
#else
constexpr GlRequest RequiredGl{3, SDL_GL_CONTEXT_PROFILE_CORE, "%d.%d", "OpenGL 3.3 core"};
#endif

// SDL falls back to these when no display answers. A window there is never seen, so it only
// counts when SDL_VIDEODRIVER asked for it by name.
bool IsUnseenDriver(const char* driver) {
    return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

// Looks for an exact, case-sensitive match in a comma-separated list. With "wayland,offscreen" and
// driver "offscreen", the first item differs, eight characters are dropped, and the rest matches.
// For the last item find gives npos, so substr takes all that is left.
bool DriverRequested(const char* driver) {
    const char* wanted = std::getenv("SDL_VIDEODRIVER");
    if (!wanted) return false;
    std::string_view list(wanted);
    while (!list.empty()) {
        auto comma = list.find(',');
        if (list.substr(0, comma) == driver) return true;
        if (comma == std::string_view::npos) break;
        list.remove_prefix(comma + 1);
    }
    return false;
}

// The desktop window: SDL2 video, an OpenGL 3.3 core context, controllers.
class SdlPlatform final : public Platform {
  public:
    static std::unique_ptr<Platform> Create(const WindowOptions& options);
    ~SdlPlatform() override;

    bool IsHeadless() const override { return false; }
    bool PumpEvents(Input& input) override;
    glm::ivec2 DrawableSize() const override { return _translator.DrawableSize(); }
    void SwapBuffers() override { SDL_GL_SwapWindow(_window); }
    bool Fullscreen() const override;
    void SetFullscreen(bool on) override;
    std::string ClipboardText() const override;
    bool SetClipboardText(const std::string& text) override;

  private:
    SdlPlatform() = default;
    bool Open(const WindowOptions& options);
    void SetIcon(const WindowIcon& icon);
    // True for F11 and Alt+Enter, which the window keeps for itself.
    static bool IsFullscreenKey(const SDL_Event& event);
    void UpdateMetrics();
    void SyncPointerLock(Input& input);
    SDL_JoystickID OpenController(int deviceIndex);
    void CloseController(SDL_JoystickID id);

    SDL_Window* _window = nullptr;
    SDL_GLContext _context = nullptr;
    // This flag and the next record which subsystems really started, so the destructor quits just
    // those.
    bool _video = false;
    bool _controllers = false;
    SdlEventTranslator _translator;
    // Owns the open controllers, keyed by instance id because that is what SDL reports on removal;
    // device indices shift as devices come and go.
    std::map<SDL_JoystickID, SDL_GameController*> _pads;
    // Set by resize events and by SetFullscreen, consumed by PumpEvents, so several size changes
    // in one pump lead to at most one notification.
    bool _resized = false;
    std::set<SDL_Scancode> _windowKeys;  // held keys that toggled full screen
};

std::unique_ptr<Platform> SdlPlatform::Create(const WindowOptions& options) {
    std::unique_ptr<SdlPlatform> p(new SdlPlatform());
    // A failed Open leaves the object half built; destroying it here releases whatever had been
    // acquired by then.
    if (!p->Open(options)) return nullptr;
    return p;
}

// Every failing stage logs its cause and returns false without cleaning up, since the destructor
// checks each handle and flag. The flags and handles must therefore be set as soon as their
// resource exists.
bool SdlPlatform::Open(const WindowOptions& options) {
    // Touches are pointers of their own; SDL must not also turn them into mouse events
    // (or the mouse into touches), or every tap would arrive twice.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_InitSubSystem(CoreSystems) != 0) {
        Log::Error("Platform: cannot open a window: " + SdlError());
        return false;
    }
    _video = true;
    if (const char* driver = SDL_GetCurrentVideoDriver();
        IsUnseenDriver(driver) && !DriverRequested(driver)) {
        Log::Error(
            std::string("Platform: cannot open a window: no display (SDL fell back to its '") +
            driver + "' video driver; is DISPLAY or WAYLAND_DISPLAY set?)");
        return false;
    }
    // Controllers are optional: a failure here only makes OpenController answer -1 later.
    _controllers = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    if (!_controllers) Log::Warning("Platform: game controllers unavailable: " + SdlError());

    // SDL reads these attributes when it creates the window and context, so they have to come
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, RequiredGl.minor);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, RequiredGl.profile);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    // Raises each side to at least one pixel: a request of (0, 600) becomes (1, 600).
    glm::ivec2 size = glm::max(options.size, glm::ivec2(1));
    _window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                               SDL_WINDOWPOS_CENTERED, size.x, size.y, flags);
    if (!_window) {
        Log::Error("Platform: cannot open a window: " + SdlError());
        return false;
    }
    SetIcon(options.icon);
    _context = SDL_GL_CreateContext(_window);
    if (!_context) {
        Log::Error(std::string("Platform: no ") + RequiredGl.name + " context: " + SdlError());
        return false;
    }
    SDL_GL_MakeCurrent(_window, _context);
    // The swap interval applies to the current context, hence after SDL_GL_MakeCurrent. A refusal
    // is only logged, because the game can run without vsync.
    if (options.vsync && SDL_GL_SetSwapInterval(1) != 0)
        Log::Info("Platform: vsync unavailable: " + SdlError());
    if (!options.vsync) SDL_GL_SetSwapInterval(0);
    std::string version = GlString(GlVersion);
    int major = 0, minor = 0;
    // Checks what the driver actually gave. On the desktop "4.6" gives 46, which passes against
    // 33, while "3.2" gives 32 and is refused; an empty string yields no numbers and is refused
    // too.
    if (std::sscanf(version.c_str(), RequiredGl.versionFormat, &major, &minor) != 2 ||
        major * 10 + minor < 30 + RequiredGl.minor) {
        Log::Error(std::string("Platform: no ") + RequiredGl.name + " context (got '" + version +
                   "')");
        return false;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    Log::Info("Platform: OpenGL " + version + " (" + GlString(GlRenderer) + ", " +
              GlString(GlVendor) + ") on SDL video '" + (driver ? driver : "?") + "'");
    UpdateMetrics();

    // The callbacks capture this, which holds because the translator is a member and goes away
    // with the platform.
    _translator.onQuit = [this] { NotifyQuit(); };
    _translator.onResize = [this] { _resized = true; };
    _translator.onControllerAdded = [this](int index) { return OpenController(index); };
    _translator.onControllerRemoved = [this](SDL_JoystickID id) { CloseController(id); };
    return true;
}

SdlPlatform::~SdlPlatform() {
    // Teardown runs against the order of creation: controllers before their subsystem, the context
    // before its window, and video last.
    for (auto& [id, pad] : _pads) SDL_GameControllerClose(pad);
    _pads.clear();
    if (_context) SDL_GL_DeleteContext(_context);
    if (_window) SDL_DestroyWindow(_window);
    if (_controllers) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    if (_video) SDL_QuitSubSystem(CoreSystems);
}

// The two sizes differ on high-density displays, for instance 1280x720 points over 2560x1440
// pixels. The translator needs both to scale mouse coordinates into drawable pixels.
void SdlPlatform::UpdateMetrics() {
    glm::ivec2 window(1), drawable(1);
    SDL_GetWindowSize(_window, &window.x, &window.y);
    SDL_GL_GetDrawableSize(_window, &drawable.x, &drawable.y);
    _translator.SetMetrics(window, drawable);
}

void SdlPlatform::SetIcon(const WindowIcon& icon) {
    if (icon.Empty()) return;
    // The surface borrows the icon's pixels instead of copying them, so the icon must stay alive
    // until the surface is freed. Rows are tightly packed: 32 pixels wide means a pitch of 128
    // bytes.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<std::uint8_t*>(icon.rgba.data()), icon.size.x, icon.size.y, 32, icon.size.x * 4,
        SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        Log::Warning("Platform: cannot set the window icon: " + SdlError());
        return;
    }
    SDL_SetWindowIcon(_window, surface);
    SDL_FreeSurface(surface);
}

bool SdlPlatform::Fullscreen() const {
    // The desktop flag contains the plain full-screen bit as well, so the whole mask is compared;
    // testing for non-zero would also accept exclusive full screen.
    return (SDL_GetWindowFlags(_window) & SDL_WINDOW_FULLSCREEN_DESKTOP) ==
           SDL_WINDOW_FULLSCREEN_DESKTOP;
}

void SdlPlatform::SetFullscreen(bool on) {
    if (on == Fullscreen()) return;
    if (SDL_SetWindowFullscreen(_window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
        Log::Warning("Platform: cannot switch full screen: " + SdlError());
    // Makes the next pump read the sizes again without relying on a resize event. PumpEvents
    // compares old and new, so a switch that changed nothing notifies nobody.
    _resized = true;
}

bool SdlPlatform::IsFullscreenKey(const SDL_Event& event) {
    if (event.type != SDL_KEYDOWN) return false;
    const SDL_Keysym& key = event.key.keysym;
    if (key.sym == SDLK_F11) return true;
    bool enter = key.sym == SDLK_RETURN || key.sym == SDLK_KP_ENTER;
    // Ctrl or the GUI key together with Alt+Enter leaves the combination to the game, whereas F11
    // is taken with any modifiers.
    return enter && (key.mod & KMOD_ALT) && !(key.mod & (KMOD_CTRL | KMOD_GUI));
}

bool SdlPlatform::PumpEvents(Input& input) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (IsFullscreenKey(event)) {
            // Auto-repeat is swallowed without toggling, or holding the key would flip the window
            // back and forth. The scancode is remembered so that the matching release is swallowed
            // as well and Input never sees half a key press.
            if (!event.key.repeat) SetFullscreen(!Fullscreen());
            _windowKeys.insert(event.key.keysym.scancode);
            continue;
        }
        // The release of a key the window kept, whatever the modifiers are by then.
        if (event.type == SDL_KEYUP && _windowKeys.erase(event.key.keysym.scancode)) continue;
        _translator.Translate(event, input);
    }
    if (_resized) {
        _resized = false;
        glm::ivec2 before = _translator.DrawableSize();
        UpdateMetrics();
        if (_translator.DrawableSize() != before) NotifyResize(_translator.DrawableSize());
    }
    // Passed on in every pump, so Input has the size even when no resize ever happens.
    input.SetScreenSize(glm::vec2(_translator.DrawableSize()));
    SyncPointerLock(input);
    return !QuitPending();
}

// Input holds what the game asks for and the translator what is in force; SDL is called only when
// the two differ.
void SdlPlatform::SyncPointerLock(Input& input) {
    bool want = input.PointerLockRequested();
    if (want == _translator.PointerLocked()) return;
    // Only a failed lock is handled. A failed unlock still falls through and is recorded as
    // unlocked, so it is not retried on every pump.
    if (SDL_SetRelativeMouseMode(want ? SDL_TRUE : SDL_FALSE) != 0 && want) {
        // Free look then works as far as it can without it; asking again would only fail
        // again.
        Log::Warning("Platform: no pointer lock: " + SdlError());
        input.RequestPointerLock(false);
        return;
    }
    _translator.SetPointerLocked(want);
}

SDL_JoystickID SdlPlatform::OpenController(int deviceIndex) {
    // -1 tells the translator that no controller was opened, which also covers joysticks SDL has
    // no controller mapping for.
    if (!_controllers || !SDL_IsGameController(deviceIndex)) return -1;
    SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex);
    if (!pad) {
        Log::Warning("Platform: cannot open game controller: " + SdlError());
        return -1;
    }
    SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
    if (_pads.count(id)) {
        SDL_GameControllerClose(pad);  // already open; SDL counted this second open
        return id;
    }
    _pads[id] = pad;
    const char* name = SDL_GameControllerName(pad);
    Log::Info(std::string("Platform: game controller connected: ") + (name ? name : "unnamed"));
    return id;
}

void SdlPlatform::CloseController(SDL_JoystickID id) {
    auto it = _pads.find(id);
    // Removal can name a device that was never opened here, so an unknown id is ignored.
    if (it == _pads.end()) return;
    SDL_GameControllerClose(it->second);
    _pads.erase(it);
}

std::string SdlPlatform::ClipboardText() const {
    // SDL hands over a buffer the caller must free with SDL_free, so the text is copied first;
    // freeing null does nothing.
    char* text = SDL_GetClipboardText();
    std::string out = text ? text : "";
    SDL_free(text);
    return out;
}

bool SdlPlatform::SetClipboardText(const std::string& text) {
    if (SDL_SetClipboardText(text.c_str()) == 0) return true;
    Log::Warning("Platform: cannot set the clipboard: " + SdlError());
    return false;
}

}  // namespace

std::unique_ptr<Platform> Platform::CreateWindowed(const WindowOptions& options) {
    return SdlPlatform::Create(options);
}

}  // namespace engine
