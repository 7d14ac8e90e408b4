#pragma once

// SDL events -> Input. Used by the windowed platform; tests feed it hand-made events.
// Only engine/platform includes this header (it pulls in SDL).

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <glm/vec2.hpp>
#include <map>
#include <set>
#include <string>
#include <utility>

namespace engine {

class Input;

// Turns one SDL event at a time into Input calls:
//   mouse         pointer -1; SDL buttons left/right/middle/x1/x2 -> 0/1/2/3/4; moves
//                 carry the lowest held button (0 when none)
//   touch         each finger its own pointer id, the smallest free id >= 0, kept until
//                 it lifts; SDL's normalized coordinates scaled to drawable pixels
//   positions     flipped to the bottom-left origin: mouse pixel row r (0 = top) becomes
//                 height - 1 - r; a finger at normalized y becomes (1 - y) * height
//   keyboard      SDL key names in lower case ("w", "space", "left shift"); repeats
//                 are dropped because Input already knows the key is held
//   text, wheel   Input::AddText, Input::AddWheel (y positive away from the user)
//   mouse motion  also Input::AddMouseDelta in drawable pixels, y up
//   controllers   "pad:<SDL axis name>" axes in [-1, 1] with y up ("pad:leftx",
//                 "pad:lefty", "pad:rightx", "pad:righty"), triggers in [0, 1]
//                 ("pad:lefttrigger", "pad:righttrigger"), a dead zone of DeadZone on
//                 the sticks; buttons as keys "pad:<SDL button name>" ("pad:a",
//                 "pad:start", "pad:dpup", "pad:leftshoulder", ...). A controller that
//                 is unplugged releases what it held.
//   window        close and SDL_QUIT -> the quit callback; size changes -> the resize
//                 callback (the caller re-reads the drawable size); focus lost, hidden,
//                 minimised and going to the background -> ReleaseAll
//   cancels       SDL 2 reports a cancelled touch as a finger up
// Mouse events that SDL synthesises from touches (and touches from the mouse) are
// ignored, so nothing arrives twice even if the hints were not honoured.
class SdlEventTranslator {
  public:
    static constexpr float DeadZone = 0.15f;

    // While the pointer is locked (free look) the mouse stands at the middle of the
    // drawable for the interface and only its movement (Input::MouseDelta) counts.
    void SetPointerLocked(bool locked) { _locked = locked; }
    bool PointerLocked() const { return _locked; }

    // Window size in SDL's coordinates (points) and the drawable size in pixels.
    void SetMetrics(glm::ivec2 windowSize, glm::ivec2 drawableSize);
    glm::ivec2 DrawableSize() const { return _drawable; }

    std::function<void()> onQuit;
    std::function<void()> onResize;
    // SDL_CONTROLLERDEVICEADDED carries a device index; the platform opens it and
    // reports back the instance id (or -1). Without it controllers are still read by
    // instance id, as tests do.
    std::function<SDL_JoystickID(int deviceIndex)> onControllerAdded;
    std::function<void(SDL_JoystickID)> onControllerRemoved;

    void Translate(const SDL_Event& event, Input& input);

    // Pointer id a finger has while it is down, or -1.
    int PointerIdOf(SDL_TouchID touch, SDL_FingerID finger) const;
    // Forgets every held button, finger and pad input and has Input release them all
    // (Input::ReleaseAll: keys released, axes 0, every pointer cancelled, no clicks).
    void ReleaseAll(Input& input);

    // The lower-case name Input uses for a key, or "" for SDLK_UNKNOWN.
    static std::string KeyName(SDL_Keycode key);
    static std::string PadButtonName(SDL_GameControllerButton button);
    static std::string PadAxisName(SDL_GameControllerAxis axis);

  private:
    glm::vec2 MousePixels(int x, int y) const;
    glm::vec2 FingerPixels(float x, float y) const;
    int MouseButtonOf(std::uint8_t sdlButton) const;
    int LowestHeldButton() const;
    void OnMouseButton(const SDL_MouseButtonEvent& e, bool down, Input& input);
    void OnFinger(const SDL_TouchFingerEvent& e, Input& input);
    void OnPadAxis(const SDL_ControllerAxisEvent& e, Input& input);
    void OnPadButton(const SDL_ControllerButtonEvent& e, bool down, Input& input);
    void ReleasePad(SDL_JoystickID pad, Input& input);

    bool _locked = false;
    glm::ivec2 _window{1280, 720};
    glm::ivec2 _drawable{1280, 720};
    glm::vec2 _mouse{0.0f};
    std::set<int> _mouseButtons;
    struct FingerState {
        int pointerId;
        glm::vec2 position;
    };
    std::map<std::pair<SDL_TouchID, SDL_FingerID>, FingerState> _fingers;
    // What each controller holds, so unplugging it releases exactly that.
    std::map<SDL_JoystickID, std::set<std::string>> _padButtons;
    std::map<SDL_JoystickID, std::set<std::string>> _padAxes;
};

}  // namespace engine
