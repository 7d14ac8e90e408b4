/*
 * Stands in for the SDL event pump by pushing pointer, key, text and axis changes straight into
 * Input. Each pointer call is checked against a map of what is down; once accepted, it updates the
 * map first and Input second, so the two stay in step. On a mouse press, move or lift the position
 * in Input is set before the event is pushed, so it already agrees with the event when that
 * arrives. Key names are checked with the same naming functions the SDL translator uses.
 */
#include "engine/platform/SyntheticInput.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>

#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/platform/SdlEvents.h"

namespace engine {

namespace {

PointerEvent MakeEvent(PointerEvent::Type type, int id, glm::vec2 position, int button) {
    PointerEvent e;
    e.type = type;
    e.pointerId = id;
    e.position = position;
    // Fingers have no buttons, so whatever was passed for one is replaced by 0.
    e.button = id < 0 ? button : 0;
    return e;
}

std::string Describe(int pointerId) {
    return pointerId < 0 ? std::string("the mouse") : "finger " + std::to_string(pointerId);
}

}  // namespace

std::string NormalizeKeyName(std::string_view name) {
    std::string out(name);
    // The cast to unsigned char is needed because std::tolower is undefined for negative values,
    // which UTF-8 bytes above 127 can be where char is signed.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool IsKnownKeyName(std::string_view name) {
    std::string key = NormalizeKeyName(name);
    // Pad names are compared with every button SDL knows. Axes are not among them, so "pad:leftx"
    // is no key name and belongs to Axis.
    if (key.rfind("pad:", 0) == 0) {
        for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b)
            if (SdlEventTranslator::PadButtonName(static_cast<SDL_GameControllerButton>(b)) == key)
                return true;
        return false;
    }
    if (key.empty()) return false;
    SDL_Keycode code = SDL_GetKeyFromName(key.c_str());
    // SDL matches names without regard to case; the round trip rules out near misses.
    return code != SDLK_UNKNOWN && SdlEventTranslator::KeyName(code) == key;
}

// All checks come before the first change, so a refused call leaves both the map and Input
// untouched. The button range applies to fingers too: button 7 is refused for finger 0 although a
// finger's button is not used.
bool SyntheticInput::PointerDown(int pointerId, glm::vec2 position, int button) {
    if (pointerId < -1) {
        Log::Warning("SyntheticInput::PointerDown(): no pointer " + std::to_string(pointerId));
        return false;
    }
    if (pointerId >= 0 && _down.count(pointerId)) {
        Log::Warning("SyntheticInput::PointerDown(): " + Describe(pointerId) + " is already down");
        return false;
    }
    if (pointerId < 0 && _down.count(-1)) {
        // One mouse, several buttons: a second button may go down, the same one may not.
        Log::Warning("SyntheticInput::PointerDown(): the mouse already holds a button");
        return false;
    }
    if (button < 0 || button > 4) {
        Log::Warning("SyntheticInput::PointerDown(): no mouse button " + std::to_string(button));
        return false;
    }
    _down[pointerId] = {position, pointerId < 0 ? button : 0};
    if (pointerId < 0) _input.SetMousePosition(position);
    _input.PushPointer(MakeEvent(PointerEvent::Type::Down, pointerId, position, button));
    return true;
}

bool SyntheticInput::PointerMove(int pointerId, glm::vec2 position) {
    auto it = _down.find(pointerId);
    if (pointerId >= 0 && it == _down.end()) {
        Log::Warning("SyntheticInput::PointerMove(): " + Describe(pointerId) + " is not down");
        return false;
    }
    if (pointerId < -1) return false;
    // Stays 0 for a mouse moving with nothing held, the one case that gets here without a map
    // entry.
    int button = 0;
    if (it != _down.end()) {
        it->second.position = position;
        button = it->second.button;
    }
    if (pointerId < 0) {
        // As SDL reports every motion's movement too (free look reads it).
        _input.AddMouseDelta(position - _input.MousePosition());
        // Must follow the delta, which is measured from the old position: from (100, 50) to (110,
        // 45) the movement is (10, -5). The other way round it would always be zero.
        _input.SetMousePosition(position);
    }
    _input.PushPointer(MakeEvent(PointerEvent::Type::Move, pointerId, position, button));
    return true;
}

bool SyntheticInput::PointerUp(int pointerId, glm::vec2 position) {
    auto it = _down.find(pointerId);
    if (it == _down.end()) {
        Log::Warning("SyntheticInput::PointerUp(): " + Describe(pointerId) + " is not down");
        return false;
    }
    // Taken from the press, so the lift names the same button, and copied before the erase
    // invalidates the iterator.
    int button = it->second.button;
    _down.erase(it);
    if (pointerId < 0) _input.SetMousePosition(position);
    _input.PushPointer(MakeEvent(PointerEvent::Type::Up, pointerId, position, button));
    return true;
}

bool SyntheticInput::PointerUp(int pointerId) {
    auto it = _down.find(pointerId);
    if (it == _down.end()) {
        Log::Warning("SyntheticInput::PointerUp(): " + Describe(pointerId) + " is not down");
        return false;
    }
    // The position is passed by value, so it survives the other overload erasing this entry.
    return PointerUp(pointerId, it->second.position);
}

// Each lift erases its own entry, which ends the loop; iterating over the map directly would leave
// an invalid iterator. Ids come in ascending order, so the mouse goes first.
void SyntheticInput::ReleaseAll() {
    while (!_down.empty()) PointerUp(_down.begin()->first);
}

bool SyntheticInput::CancelPointer(int pointerId) {
    auto it = _down.find(pointerId);
    if (it == _down.end()) {
        Log::Warning("SyntheticInput::CancelPointer(): " + Describe(pointerId) + " is not down");
        return false;
    }
    glm::vec2 position = it->second.position;
    _down.erase(it);
    // Cancels at the last known position and with button 0, even for a mouse that held another
    // button.
    _input.PushPointer(MakeEvent(PointerEvent::Type::Cancel, pointerId, position, 0));
    return true;
}

void SyntheticInput::LoseFocus() {
    // No events are pushed from here because Input cancels its pointers itself. Clearing the map
    // makes a later lift of one of them a refused call.
    _down.clear();
    _input.ReleaseAll();
}

bool SyntheticInput::Key(std::string_view name, bool down) {
    if (!IsKnownKeyName(name)) {
        Log::Warning("SyntheticInput::Key(): no key named '" + std::string(name) + "'");
        return false;
    }
    _input.SetKey(NormalizeKeyName(name), down);
    return true;
}

void SyntheticInput::Text(const std::string& utf8) {
    _input.AddText(utf8);
}

void SyntheticInput::Axis(const std::string& name, float value) {
    // The name is lower-cased but not checked, unlike in Key. A value of 1.5 arrives as 1.
    _input.SetAxis(NormalizeKeyName(name), std::clamp(value, -1.0f, 1.0f));
}

}  // namespace engine
