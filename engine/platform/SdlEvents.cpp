/*
 * Turns SDL events into calls on Input, one event per Translate call. Mouse and finger positions
 * become drawable pixels with y pointing up, which relies on the sizes last given to SetMetrics.
 * The translator remembers held mouse buttons, fingers, pad buttons and deflected pad axes, so it
 * can drop unmatched mouse and finger events, give fingers small ids and release whatever a lost
 * pad or lost focus leaves held. Quit, resize and controller changes go out through optional
 * callbacks instead of Input.
 */
#include "engine/platform/SdlEvents.h"

#include <algorithm>
#include <cmath>
#include <glm/common.hpp>

#include "engine/core/Input.h"
#include "engine/platform/SyntheticInput.h"

namespace engine {

namespace {

constexpr float AxisMax = 32767.0f;

// Sticks rest a little off centre; values inside the dead zone read as 0 and the rest is
// rescaled so the stick still reaches 1.
float StickValue(Sint16 raw, float deadZone) {
    // Sint16 reaches -32768, which would come out slightly below -1 without the clamp.
    float v = std::clamp(static_cast<float>(raw) / AxisMax, -1.0f, 1.0f);
    float mag = std::fabs(v);
    if (mag <= deadZone) return 0.0f;
    // With a dead zone of 0.2, a stick at -0.6 gives (0.6 - 0.2) / 0.8 = 0.5, and copysign makes
    // it -0.5. Values grow from 0 at the edge of the zone, so there is no jump. The dead zone must
    // stay below 1.
    return std::copysign((mag - deadZone) / (1.0f - deadZone), v);
}

bool IsTrigger(SDL_GameControllerAxis axis) {
    return axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT || axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
}

bool IsVertical(SDL_GameControllerAxis axis) {
    return axis == SDL_CONTROLLER_AXIS_LEFTY || axis == SDL_CONTROLLER_AXIS_RIGHTY;
}

}  // namespace

// Sides are kept at 1 or more because the mouse code divides by the window size, and a minimised
// window can report 0.
void SdlEventTranslator::SetMetrics(glm::ivec2 windowSize, glm::ivec2 drawableSize) {
    _window = glm::max(windowSize, glm::ivec2(1));
    _drawable = glm::max(drawableSize, glm::ivec2(1));
}

glm::vec2 SdlEventTranslator::MousePixels(int x, int y) const {
    // While locked, the pointer stays at the middle of the screen and movement is told only by the
    // mouse delta.
    if (_locked) return glm::vec2(_drawable) * 0.5f;
    // SDL reports the mouse in window points; the drawable may have more pixels (high DPI).
    float sx = static_cast<float>(_drawable.x) / static_cast<float>(_window.x);
    float sy = static_cast<float>(_drawable.y) / static_cast<float>(_window.y);
    float px = static_cast<float>(x) * sx;
    float rowFromTop = static_cast<float>(y) * sy;
    // The top row becomes the highest y. With a 600-point window on 1200 pixels, y = 0 gives 1199
    // and y = 599 gives 1199 - 1198 = 1.
    return {px, static_cast<float>(_drawable.y - 1) - rowFromTop};
}

// SDL gives finger positions as fractions of the window from the top left, so no window size is
// needed: at a drawable height of 1080, y = 0.25 becomes 810.
glm::vec2 SdlEventTranslator::FingerPixels(float x, float y) const {
    return {x * static_cast<float>(_drawable.x), (1.0f - y) * static_cast<float>(_drawable.y)};
}

// The order differs from SDL's, which counts the middle button before the right one. Unknown
// buttons give -1, and OnMouseButton drops them.
int SdlEventTranslator::MouseButtonOf(std::uint8_t sdlButton) const {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT:
            return 0;
        case SDL_BUTTON_RIGHT:
            return 1;
        case SDL_BUTTON_MIDDLE:
            return 2;
        case SDL_BUTTON_X1:
            return 3;
        case SDL_BUTTON_X2:
            return 4;
        default:
            return -1;
    }
}

// With nothing held this gives 0, the same as with the left button held, so a move event alone
// does not tell whether a button is down.
int SdlEventTranslator::LowestHeldButton() const {
    return _mouseButtons.empty() ? 0 : *_mouseButtons.begin();
}

// An empty name means the key cannot be reported, and Translate then skips the event.
std::string SdlEventTranslator::KeyName(SDL_Keycode key) {
    if (key == SDLK_UNKNOWN) return {};
    const char* name = SDL_GetKeyName(key);
    if (!name || !*name) return {};
    return NormalizeKeyName(name);
}

// Pad buttons and keyboard keys share Input::SetKey; the prefix keeps the pad's A button apart
// from the A key.
std::string SdlEventTranslator::PadButtonName(SDL_GameControllerButton button) {
    const char* name = SDL_GameControllerGetStringForButton(button);
    return name ? "pad:" + NormalizeKeyName(name) : std::string();
}

std::string SdlEventTranslator::PadAxisName(SDL_GameControllerAxis axis) {
    const char* name = SDL_GameControllerGetStringForAxis(axis);
    return name ? "pad:" + NormalizeKeyName(name) : std::string();
}

// Gives -1 for a finger that is not down, which is also the id that mouse events carry.
int SdlEventTranslator::PointerIdOf(SDL_TouchID touch, SDL_FingerID finger) const {
    auto it = _fingers.find({touch, finger});
    return it == _fingers.end() ? -1 : it->second.pointerId;
}

void SdlEventTranslator::OnMouseButton(const SDL_MouseButtonEvent& e, bool down, Input& input) {
    // SDL can make mouse events out of touches. The finger events already report those, so
    // handling both would press twice.
    if (e.which == SDL_TOUCH_MOUSEID) return;
    int button = MouseButtonOf(e.button);
    if (button < 0) return;
    _mouse = MousePixels(e.x, e.y);
    input.SetMousePosition(_mouse);
    if (down) {
        // A second press without a release between them sends no event, though the position above
        // is still updated.
        if (!_mouseButtons.insert(button).second) return;
    } else if (_mouseButtons.erase(button) == 0) {
        return;  // the press happened outside the window
    }
    PointerEvent pe;
    pe.type = down ? PointerEvent::Type::Down : PointerEvent::Type::Up;
    pe.pointerId = -1;
    pe.position = _mouse;
    pe.button = button;
    input.PushPointer(pe);
}

void SdlEventTranslator::OnFinger(const SDL_TouchFingerEvent& e, Input& input) {
    // The reverse case: touches that SDL makes out of the mouse, which OnMouseButton already
    // handles.
    if (e.touchId == SDL_MOUSE_TOUCHID) return;
    auto key = std::make_pair(e.touchId, e.fingerId);
    PointerEvent pe;
    pe.position = FingerPixels(e.x, e.y);
    pe.button = 0;
    auto it = _fingers.find(key);
    if (e.type == SDL_FINGERDOWN) {
        if (it != _fingers.end()) return;
        int id = 0;
        // Smallest free id: a finger that lifts hands its id to the next one down.
        std::set<int> used;
        // With ids 0 and 2 in use, the search stops at 1. Ids are unique among the fingers that
        // are down, but not over time.
        for (auto& [k, f] : _fingers) used.insert(f.pointerId);
        while (used.count(id)) ++id;
        _fingers.emplace(key, FingerState{id, pe.position});
        pe.type = PointerEvent::Type::Down;
        pe.pointerId = id;
    } else {
        if (it == _fingers.end()) return;  // went down before we could see it
        // The id is copied before the erase below, which makes the iterator invalid.
        pe.pointerId = it->second.pointerId;
        it->second.position = pe.position;
        if (e.type == SDL_FINGERUP) {
            pe.type = PointerEvent::Type::Up;
            _fingers.erase(it);
        } else {
            pe.type = PointerEvent::Type::Move;
        }
    }
    input.PushPointer(pe);
}

void SdlEventTranslator::OnPadAxis(const SDL_ControllerAxisEvent& e, Input& input) {
    auto axis = static_cast<SDL_GameControllerAxis>(e.axis);
    std::string name = PadAxisName(axis);
    if (name.empty()) return;
    float value;
    if (IsTrigger(axis)) {
        // Triggers rest at 0 and move one way only, so they take no dead zone and no negative
        // values.
        value = std::clamp(static_cast<float>(e.value) / AxisMax, 0.0f, 1.0f);
    } else {
        value = StickValue(e.value, DeadZone);
        if (IsVertical(axis)) value = -value;  // SDL's y points down; ours up
    }
    input.SetAxis(name, value);
    auto& held = _padAxes[e.which];
    // StickValue returns exactly 0 inside the dead zone, and a negated zero still equals 0, so the
    // comparison is exact. Only deflected axes stay in the set, and those are what ReleasePad has
    // to reset.
    if (value != 0.0f) {
        held.insert(name);
    } else {
        held.erase(name);
    }
}

void SdlEventTranslator::OnPadButton(const SDL_ControllerButtonEvent& e, bool down, Input& input) {
    std::string name = PadButtonName(static_cast<SDL_GameControllerButton>(e.button));
    if (name.empty()) return;
    auto& held = _padButtons[e.which];
    if (down) {
        held.insert(name);
    } else {
        held.erase(name);
    }
    // Another pad may hold the same button; the key stays down until both let go.
    bool anyHeld = false;
    // This pad's own set is already updated, so the scan covers it too. If pads 1 and 2 both hold
    // a button, letting go on pad 1 still finds it on pad 2 and sends nothing; the release goes
    // out when pad 2 lets go.
    for (auto& [pad, names] : _padButtons) anyHeld = anyHeld || names.count(name) > 0;
    if (down || !anyHeld) input.SetKey(name, down);
}

// A pad that is unplugged sends no releases for what it held, so they are made up here from the
// remembered names.
void SdlEventTranslator::ReleasePad(SDL_JoystickID pad, Input& input) {
    auto buttons = _padButtons.find(pad);
    if (buttons != _padButtons.end()) {
        auto names = std::move(buttons->second);
        // The pad leaves the map before the scan; otherwise its own entry would count as a holder
        // and no key would be released.
        _padButtons.erase(buttons);
        for (auto& name : names) {
            bool anyHeld = false;
            for (auto& [other, held] : _padButtons) anyHeld = anyHeld || held.count(name) > 0;
            if (!anyHeld) input.SetKey(name, false);
        }
    }
    auto axes = _padAxes.find(pad);
    if (axes != _padAxes.end()) {
        for (auto& name : axes->second) input.SetAxis(name, 0.0f);
        _padAxes.erase(axes);
    }
}

// The translator's records and Input's state are cleared together, so that neither believes
// something is held that the other has let go.
void SdlEventTranslator::ReleaseAll(Input& input) {
    // What the user still holds may lift where we cannot see it; those lifts are then
    // ignored as presses made outside the window.
    _mouseButtons.clear();
    _fingers.clear();
    _padButtons.clear();
    _padAxes.clear();
    input.ReleaseAll();
}

void SdlEventTranslator::Translate(const SDL_Event& event, Input& input) {
    switch (event.type) {
        case SDL_QUIT:
            if (onQuit) onQuit();
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
                // SDL may also send SDL_QUIT when the last window closes, so onQuit has to cope
                // with being called twice.
                if (onQuit) onQuit();
            } else if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                       event.window.event == SDL_WINDOWEVENT_RESIZED) {
                // SDL can send both events for one resize, so the callback may run twice for the
                // same size.
                if (onResize) onResize();
            } else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
                       event.window.event == SDL_WINDOWEVENT_HIDDEN ||
                       event.window.event == SDL_WINDOWEVENT_MINIMIZED) {
                ReleaseAll(input);
            }
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            ReleaseAll(input);
            break;
        case SDL_MOUSEMOTION: {
            if (event.motion.which == SDL_TOUCH_MOUSEID) break;
            _mouse = MousePixels(event.motion.x, event.motion.y);
            input.SetMousePosition(_mouse);
            {
                float sx = static_cast<float>(_drawable.x) / static_cast<float>(_window.x);
                float sy = static_cast<float>(_drawable.y) / static_cast<float>(_window.y);
                // A delta is scaled like a position but has no offset, and y is flipped: at two
                // pixels per point, 5 points down become -10. It is added in locked mode too,
                // where the position stands still.
                input.AddMouseDelta({static_cast<float>(event.motion.xrel) * sx,
                                     -static_cast<float>(event.motion.yrel) * sy});
            }
            PointerEvent pe;
            pe.type = PointerEvent::Type::Move;
            pe.pointerId = -1;
            pe.position = _mouse;
            pe.button = LowestHeldButton();
            input.PushPointer(pe);
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            OnMouseButton(event.button, event.type == SDL_MOUSEBUTTONDOWN, input);
            break;
        case SDL_MOUSEWHEEL: {
            if (event.wheel.which == SDL_TOUCH_MOUSEID) break;
            glm::vec2 steps(event.wheel.preciseX, event.wheel.preciseY);
            // A flipped wheel reports reversed values; negating them gives the same sign as a
            // normal one.
            if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) steps = -steps;
            input.AddWheel(steps);
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION:
            OnFinger(event.tfinger, input);
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // Key repeats are dropped because the key is already down. Repeated characters still
            // arrive through SDL_TEXTINPUT.
            if (event.key.repeat) break;
            std::string name = KeyName(event.key.keysym.sym);
            if (!name.empty()) input.SetKey(name, event.type == SDL_KEYDOWN);
            break;
        }
        case SDL_TEXTINPUT:
            // Typed text is taken from SDL rather than built from key names, so keyboard layout,
            // shift and input methods are already applied.
            input.AddText(event.text.text);
            break;
        case SDL_CONTROLLERAXISMOTION:
            OnPadAxis(event.caxis, input);
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            OnPadButton(event.cbutton, event.type == SDL_CONTROLLERBUTTONDOWN, input);
            break;
        case SDL_CONTROLLERDEVICEADDED:
            // Here SDL gives a device index, for opening the controller, while the removal event
            // below carries the joystick instance id that pad events use.
            if (onControllerAdded) onControllerAdded(event.cdevice.which);
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            // Released before the callback runs, so Input no longer shows this pad's buttons as
            // held when the listener hears of the removal.
            ReleasePad(event.cdevice.which, input);
            if (onControllerRemoved) onControllerRemoved(event.cdevice.which);
            break;
        default:
            break;
    }
}

}  // namespace engine
