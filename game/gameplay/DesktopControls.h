#pragma once

#include <glm/vec2.hpp>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace game {

class JoystickManager;
class PlayerController;

// Keyboard and mouse on a desktop, through the same handlers the touch controls use:
// W/A/S/D push the stick, the left mouse button (or Space) on the look area holds spray,
// dragging with the right button anywhere on the canvas turns the view, 1 to 4 choose
// nozzles, R turns the nozzle, H shows the hint.
class DesktopControls : public engine::Component {
  public:
    engine::Handle<PlayerController> player;
    engine::Handle<JoystickManager> joystick;
    engine::Handle<engine::GameObject> lookArea;

    void ReadFields(engine::FieldReader& reader) override;

    // After the joystick has bound the look area, whose callbacks this wraps.
    int ExecutionOrder() const override { return 10; }

  protected:
    void Start() override;
    void Update(float dt) override;

  private:
    void RouteRightDragsToLook();
    bool PointerOverLookArea() const;
    glm::vec2 _keyStick{0.0f};
    bool _mouseSpray = false;
    bool _keySpray = false;
};

}  // namespace game
