#pragma once

#include <glm/vec2.hpp>
#include <map>
#include <string>
#include <string_view>

namespace engine {

class Input;

// Input made by a script or a test, delivered the way the SDL pump delivers real input:
// the same pointer ids (-1 the mouse, >= 0 fingers), screen pixels with the origin at the
// bottom-left, lower-case key names. It keeps each pointer's state so the event stream
// stays one SDL could have produced: a pointer goes down before it moves or lifts, a
// finger cannot go down twice, the mouse holds one button at a time. Calls that would
// break that are refused with a log line and return false.
class SyntheticInput {
  public:
    explicit SyntheticInput(Input& input) : _input(input) {}

    bool PointerDown(int pointerId, glm::vec2 position, int button = 0);
    // The mouse may move with no button held; a finger only while it is down.
    bool PointerMove(int pointerId, glm::vec2 position);
    bool PointerUp(int pointerId, glm::vec2 position);
    // Lifts at the last position.
    bool PointerUp(int pointerId);
    bool IsDown(int pointerId) const { return _down.count(pointerId) > 0; }
    // Lifts every pointer still down (end of a script, so nothing stays pressed).
    void ReleaseAll();
    // The system took the pointer away (a cancelled touch): no lift, no click.
    bool CancelPointer(int pointerId);
    // The window lost focus: every pointer is cancelled and every key and axis let go
    // (Input::ReleaseAll), as the SDL pump does.
    void LoseFocus();

    // `name` as SDL names keys, any case ("W", "Space", "pad:a"); false for a name that
    // names no key.
    bool Key(std::string_view name, bool down);
    void Text(const std::string& utf8);
    void Axis(const std::string& name, float value);

  private:
    struct Held {
        glm::vec2 position;
        int button;
    };
    Input& _input;
    std::map<int, Held> _down;
};

// True for names the platform produces: SDL key names in lower case ("w", "space",
// "left shift", "f1") and the gamepad buttons ("pad:a", "pad:start", ...).
bool IsKnownKeyName(std::string_view name);
// Lower case ASCII, which is how Input names keys.
std::string NormalizeKeyName(std::string_view name);

}  // namespace engine
