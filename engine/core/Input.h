#pragma once

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <set>
#include <string>
#include <vector>

namespace engine {

// One pointer's change. The mouse is pointer -1 (its buttons in `button`); every touch
// finger has its own id >= 0. Positions are screen pixels, origin bottom-left, y up.
// Cancel takes a pointer away without a lift of the user's (a cancelled touch, a window
// that lost focus): what it pressed lets go and its drag ends, but nothing is clicked.
// A Cancel for the mouse takes all its buttons; one for AllPointers takes every pointer.
struct PointerEvent {
    enum class Type { Down, Move, Up, Cancel };
    static constexpr int AllPointers = -2;
    Type type = Type::Move;
    int pointerId = -1;
    glm::vec2 position{0.0f};
    int button = 0;  // 0 left, 1 right, 2 middle; 0 for touches
};

// The input of the current frame, filled by the platform (SDL) or by a script, read by
// the event system and the game. Keys are named in lower case as SDL names them
// ("w", "space", "escape", "1", "left shift"); gamepad buttons as "pad:a", "pad:start".
class Input {
  public:
    // Screen size in pixels (the window's drawable size, or the headless size).
    glm::vec2 ScreenSize() const { return _screen; }
    void SetScreenSize(glm::vec2 size) { _screen = size; }
    // Pixels at each edge that a notch, rounded corners or system bars cover, where
    // controls must not go: x left, y bottom, z right, w top. Zero on a desktop.
    glm::vec4 SafeInsets() const { return _safeInsets; }
    void SetSafeInsets(glm::vec4 insets) { _safeInsets = insets; }

    void PushPointer(const PointerEvent& e) { _pointerEvents.push_back(e); }
    // The event system takes the frame's pointer events once per frame.
    std::vector<PointerEvent> TakePointerEvents() {
        std::vector<PointerEvent> out;
        out.swap(_pointerEvents);
        return out;
    }
    // Last known mouse position and whether a mouse button is held.
    glm::vec2 MousePosition() const { return _mouse; }
    void SetMousePosition(glm::vec2 p) { _mouse = p; }

    void SetKey(const std::string& key, bool down) {
        if (down) {
            if (_held.insert(key).second) _pressed.insert(key);
        } else if (_held.erase(key) > 0) {
            _released.insert(key);
        }
    }
    bool KeyHeld(const std::string& key) const { return _held.count(key) > 0; }
    bool KeyPressed(const std::string& key) const { return _pressed.count(key) > 0; }
    // Takes this frame's press of `key`, so readers after this one do not act on it too
    // (Esc closing a dialog must not also pause behind it). True if it was pressed.
    bool ConsumePress(const std::string& key) { return _pressed.erase(key) > 0; }
    bool KeyReleased(const std::string& key) const { return _released.count(key) > 0; }
    // Gamepad axes in [-1, 1] ("pad:leftx", "pad:lefty" with y up, "pad:rightx", ...).
    void SetAxis(const std::string& axis, float value);
    float Axis(const std::string& axis) const;

    // Mouse movement this frame in pixels (y up), also while the pointer is locked, when
    // the position stands still.
    void AddMouseDelta(glm::vec2 pixels) { _mouseDelta += pixels; }
    glm::vec2 MouseDelta() const { return _mouseDelta; }

    // Pointer lock (free look): the game asks, the platform hides the pointer and keeps it
    // in the window while asked, and withdraws the ask when the window loses focus.
    void RequestPointerLock(bool locked) { _pointerLock = locked; }
    bool PointerLockRequested() const { return _pointerLock; }

    // Mouse wheel steps this frame: x to the right, y away from the user.
    void AddWheel(glm::vec2 steps) { _wheel += steps; }
    glm::vec2 Wheel() const { return _wheel; }

    // Text typed this frame (UTF-8).
    void AddText(const std::string& text) { _text += text; }
    const std::string& Text() const { return _text; }

    // Everything held lets go, as when the window loses focus or a new scene comes in:
    // held keys read as released this frame, axes return to 0, every pointer is
    // cancelled in order with the frame's other pointer events, and pointer lock ends.
    void ReleaseAll();

    // Called by the loop at the end of a frame: pressed/released and text are per frame.
    void EndFrame() {
        _pressed.clear();
        _released.clear();
        _text.clear();
        _wheel = glm::vec2(0.0f);
        _mouseDelta = glm::vec2(0.0f);
    }

  private:
    glm::vec2 _screen{1280.0f, 720.0f};
    glm::vec4 _safeInsets{0.0f};
    glm::vec2 _mouse{0.0f};
    std::vector<PointerEvent> _pointerEvents;
    std::set<std::string> _held, _pressed, _released;
    std::vector<std::pair<std::string, float>> _axes;
    std::string _text;
    glm::vec2 _wheel{0.0f};
    glm::vec2 _mouseDelta{0.0f};
    bool _pointerLock = false;
};

}  // namespace engine
