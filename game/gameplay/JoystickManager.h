#pragma once

#include <functional>
#include <glm/vec2.hpp>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/PointerEvents.h"

namespace engine {
class Transform;
}

namespace game {

class PlayerController;

// Two thumbs: the walk area's virtual stick sets the controller's walking direction, drags
// in the look area (or on the spray button) turn the player's view.
//
//   stick state   event                               knob                       Dir
//   resting       down inside pointDis                under the finger           unchanged
//   resting       down beyond pointDis                at pointDis that way       (v.x, 0, v.y)
//   held          drag inside pointDis                under the finger           unchanged (keeps
//   walking) held          drag beyond pointDis                at pointDis that way       (v.x, 0,
//   v.y) held          up                                  back to rest               (0, 0, 0):
//   stops
class JoystickManager : public engine::Component {
  public:
    engine::Handle<PlayerController> _playerController;
    engine::Handle<engine::Transform> dot;  // the knob, child of the stick base
    float pointDis = 90.0f;
    glm::vec2 startPos{0.0f};
    glm::vec2 clickPos{0.0f};
    float rotX = 0.0f;
    float rotY = 0.0f;
    glm::vec2 lookStartPos{0.0f};

    void InitJoystick();
    void OnTouchAreaClickDown(const engine::ui::PointerEventData& baseData);
    void OnTouchAreaDrag(const engine::ui::PointerEventData& baseData);
    void OnTouchAreaClickUp(const engine::ui::PointerEventData& baseData);
    void OnLookClickDown(const engine::ui::PointerEventData& data);
    // A finger turns by the drag's pixels times 5 times the frame's duration; the mouse
    // by MouseDegreesPerPixel a pixel, whatever the frame rate.
    void OnLookAreaDrag(const engine::ui::PointerEventData& baseData);

    // Turns the view: `yaw` degrees to the right and `up` degrees up, scaled by the look
    // sensitivity (and `up` turned over when the vertical look is inverted); the pitch
    // stays within its limits.
    void LookBy(float yaw, float up);
    // The mouse's share: pixels moved (y up), as a drag or in free look.
    void LookByMouse(glm::vec2 pixels);
    static constexpr float MouseDegreesPerPixel = 0.15f;

    // Whether a finger is down on the walk area.
    bool FingerOnStick() const { return _fingerDown; }

    void ReadFields(engine::FieldReader& reader) override;

  protected:
    void Start() override;

  private:
    void ApplyRotation();
    void PlaceKnob(glm::vec2 v);
    // Scene wiring: the walk and look areas relay their pointer events here.
    engine::Handle<engine::GameObject> _walkArea;
    engine::Handle<engine::GameObject> _lookArea;
    bool _fingerDown = false;
};

// Relays an interface element's pointer events to callbacks; an empty callback is skipped.
class PEListener : public engine::Component,
                   public engine::ui::IPointerDownHandler,
                   public engine::ui::IPointerUpHandler,
                   public engine::ui::IPointerClickHandler,
                   public engine::ui::IBeginDragHandler,
                   public engine::ui::IDragHandler {
  public:
    using EventCallback = std::function<void(engine::ui::PointerEventData&)>;
    std::function<void(const std::string&)> onClick;
    EventCallback onClickDown, onClickUp, onDrag, onBeginDrag;
    std::string args;

    void OnPointerDown(engine::ui::PointerEventData& e) override;
    void OnPointerUp(engine::ui::PointerEventData& e) override;
    void OnPointerClick(engine::ui::PointerEventData& e) override;
    void OnBeginDrag(engine::ui::PointerEventData& e) override;
    void OnDrag(engine::ui::PointerEventData& e) override;
};

}  // namespace game
