#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <glm/common.hpp>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Engine;
class Input;

// An RGBA8 picture with its top row first, as the window system wants an icon.
struct WindowIcon {
    glm::ivec2 size{0};
    std::vector<std::uint8_t> rgba;  // size.x * size.y * 4 bytes
    bool Empty() const {
        return size.x <= 0 || size.y <= 0 || rgba.size() != std::size_t(size.x) * size.y * 4;
    }
};

// How the desktop window opens. The defaults are the game's: a resizable 1280 x 720
// window titled "Jetwash" with vsync.
struct WindowOptions {
    std::string title = "Jetwash";
    glm::ivec2 size{1280, 720};
    bool fullscreen = false;  // borderless on the whole desktop
    bool vsync = true;
    bool hidden = false;  // never shown (real-window tests that only need a GL context)
    // The window's icon, rows top first; none when empty.
    WindowIcon icon;
};

// "1280x720" -> {1280, 720}. Nullopt for anything else (missing or extra parts, zero,
// negative, or more than 16384 on a side).
std::optional<glm::ivec2> ParseWindowSize(std::string_view text);

// The program's edge to the operating system: the window with its OpenGL 3.3 core
// context, the event pump that fills Input, the clipboard and the quit request. Two
// backends behind one interface, so the loop and the game never branch on which is used:
//   CreateWindowed  SDL2 window and GL context; nullptr with a log line when no display
//                   or no GL 3.3 core context is available
//   CreateHeadless  no SDL video at all; a fixed screen size, an in-memory clipboard
// The most recently created platform is the current one (Clipboard and tests use it).
class Platform {
  public:
    static constexpr glm::ivec2 DefaultHeadlessSize{1920, 1080};

    static std::unique_ptr<Platform> CreateWindowed(const WindowOptions& options = {});
    static std::unique_ptr<Platform> CreateHeadless(glm::ivec2 screenSize = DefaultHeadlessSize);

    // The platform created last and still alive, or nullptr.
    static Platform* TryCurrent();

    virtual ~Platform();
    Platform(const Platform&) = delete;
    Platform& operator=(const Platform&) = delete;

    virtual bool IsHeadless() const = 0;

    // Registers the event pump as an Input-phase hook of `engine` and sets the screen
    // size. Closing the window (or SIGINT) calls engine.RequestQuit(). Hooks run in the
    // order they were added, so install the platform before anything that reads Input in
    // the Input phase (the event system). The platform must be destroyed (or Uninstall
    // called) before the engine. The loop calls SwapBuffers after the frame is drawn.
    void Install(Engine& engine);
    void Uninstall();

    // Reads every pending window-system event into `input`; Install runs this each frame.
    // Returns false once the user asked to quit.
    virtual bool PumpEvents(Input& input) = 0;

    // The size to draw at, in pixels (high-DPI aware); also Input's screen size.
    virtual glm::ivec2 DrawableSize() const = 0;
    // Called with the drawable size at once and again whenever it changes (the
    // renderer's viewport).
    using ResizeListener = std::function<void(int width, int height)>;
    void SetResizeListener(ResizeListener listener);

    // Full screen on the whole desktop, or back to the window it was. F11 and Alt+Enter
    // toggle it in a window (the keys do not reach the game). Headless: always false.
    virtual bool Fullscreen() const { return false; }
    virtual void SetFullscreen(bool) {}

    // Shows the frame just drawn (no-op headless).
    virtual void SwapBuffers() {}

    // Clipboard text (UTF-8); empty when the clipboard holds no text.
    virtual std::string ClipboardText() const = 0;
    virtual bool SetClipboardText(const std::string& text) = 0;

    // Pixels at the left, bottom, right and top edges that controls keep clear of (a
    // phone's notch and rounded corners); Input carries them from the next frame on.
    void SetSafeInsets(glm::vec4 pixels) { _safeInsets = glm::max(pixels, glm::vec4(0.0f)); }
    glm::vec4 SafeInsets() const { return _safeInsets; }

    // Ends the program at the end of the current frame.
    void RequestQuit();

  protected:
    Platform();
    void NotifyResize(glm::ivec2 drawable);
    void NotifyQuit();
    bool QuitPending() const { return _quitPending; }

  private:
    Engine* _engine = nullptr;
    int _hook = 0;
    bool _quitPending = false;
    ResizeListener _onResize;
    glm::vec4 _safeInsets{0.0f};
    Platform* _previous = nullptr;
};

// The system clipboard through the current platform; without one, an in-memory text so
// code that copies and pastes behaves the same in tests.
namespace Clipboard {
std::string GetText();
void SetText(const std::string& text);
}  // namespace Clipboard

}  // namespace engine
