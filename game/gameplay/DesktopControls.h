#pragma once

#include <glm/vec2.hpp>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Input;
}

namespace game {

class JoystickManager;
class PlayerController;

// Keyboard, mouse and gamepad on a desktop, through the same handlers the touch controls
// use. While a modal layer (a dialog, the video) is open the keys and the pad are its own:
// nothing here walks, sprays or turns, and what was held lets go.
//
//   input                        does
//   W A S D, arrows, left stick  push the stick (adds to a finger on it)
//   left button on the view,     hold spray (or toggle it, with the setting)
//   Space, right trigger
//   drag with the right button   turns the view anywhere on the canvas
//   F                            free look: the pointer is locked and the mouse turns
//   right stick                  turns the view by degrees per second
//   1 2 3 4, shoulders           choose a nozzle / the previous or next one
//   R, X on the pad              turn the fan
//   H, Y on the pad              show the hint
//   Esc, Start on the pad        pause (and free look ends)
class DesktopControls : public engine::Component {
  public:
    engine::Handle<PlayerController> player;
    engine::Handle<JoystickManager> joystick;
    engine::Handle<engine::GameObject> lookArea;

    // Full deflection of the right stick turns this many degrees a second (before the
    // look sensitivity).
    static constexpr float PadDegreesPerSecond = 150.0f;
    // A trigger counts as pulled past this.
    static constexpr float TriggerPull = 0.5f;

    bool FreeLook() const { return _freeLook; }

    void ReadFields(engine::FieldReader& reader) override;

    // After the joystick has bound the look area, whose callbacks this wraps.
    int ExecutionOrder() const override { return 10; }

  protected:
    void Start() override;
    void Update(float dt) override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    void RouteRightDragsToLook();
    void Walk(PlayerController& p, const engine::Input& in, bool blocked);
    void Spray(PlayerController& p, const engine::Input& in, bool blocked);
    void Look(const engine::Input& in, float dt);
    void Buttons(PlayerController& p, engine::Input& in);
    void SetFreeLook(bool on);
    void ApplyFieldOfView();
    void ShowKnob(glm::vec2 stick);

    glm::vec2 _keyStick{0.0f};
    bool _mouseSpray = false;
    bool _keySpray = false;
    bool _padSpray = false;
    bool _freeLook = false;
    int _settingsListener = 0;
};

}  // namespace game
