/*
 * Turns pointer events into walking and looking. Start hangs a PEListener on each of the two
 * areas, which forwards to the handlers here. The walking handlers go through PlaceKnob to the
 * player controller's SetDir; the looking ones end in LookBy, which changes rotX and rotY and has
 * ApplyRotation write them to the player. Those two fields hold the view between drags, so
 * InitJoystick must read the player's pose before the first drag, or that drag would snap the view
 * to a stale angle.
 */
#include "game/gameplay/JoystickManager.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/FieldReader.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Transform.h"
#include "game/data/Constants.h"
#include "game/data/Settings.h"
#include "game/gameplay/Cleaning.h"
#include "game/gameplay/PlayerController.h"

namespace game {

namespace {
// A hundred turns, 36000 degrees, where neighbouring floats are still only about 0.004 apart.
constexpr float YawWrap = 100.0f * 360.0f;
}  // namespace

void JoystickManager::ReadFields(engine::FieldReader& reader) {
    reader.ReadRef("_playerController", _playerController);
    reader.ReadRef("dot", dot);
    reader.ReadRef("walkArea", _walkArea);
    reader.ReadRef("lookArea", _lookArea);
}

void JoystickManager::Start() {
    // Bind the walk and look areas of the canvas, as the scene wires them.
    engine::Handle<JoystickManager> self(this);
    // The handle is looked up at each event, so a listener that outlives this component does
    // nothing.
    auto relay = [self](void (JoystickManager::*fn)(const engine::ui::PointerEventData&)) {
        return [self, fn](engine::ui::PointerEventData& e) {
            if (auto* j = self.Get()) (j->*fn)(e);
        };
    };
    if (auto* walk = _walkArea.Get()) {
        auto* l = walk->GetComponent<PEListener>();
        if (!l) l = walk->AddComponent<PEListener>();
        l->onClickDown = relay(&JoystickManager::OnTouchAreaClickDown);
        l->onDrag = relay(&JoystickManager::OnTouchAreaDrag);
        l->onClickUp = relay(&JoystickManager::OnTouchAreaClickUp);
    }
    // No release callback is needed, as looking keeps no held state.
    if (auto* look = _lookArea.Get()) {
        auto* l = look->GetComponent<PEListener>();
        if (!l) l = look->AddComponent<PEListener>();
        l->onClickDown = relay(&JoystickManager::OnLookClickDown);
        l->onDrag = relay(&JoystickManager::OnLookAreaDrag);
    }
}

void JoystickManager::InitJoystick() {
    auto& input = engine::Engine::Current().GetInput();
    // Scales with the screen's height: at 1080 pixels it equals ScreenOPDistance, at 2160 it is
    // twice that.
    pointDis = input.ScreenSize().y / 1080.0f * static_cast<float>(Constants::ScreenOPDistance);
    auto* pc = _playerController.Get();
    if (!pc) return;
    glm::vec3 e = pc->GetTransform().EulerAngles();
    rotY = e.y;
    rotX = cleaning::StartPitch(e.x);
    ApplyRotation();
}

void JoystickManager::ApplyRotation() {
    if (auto* pc = _playerController.Get()) pc->GetTransform().SetEulerAngles({rotX, rotY, 0.0f});
}

void JoystickManager::PlaceKnob(glm::vec2 v) {
    auto* knob = dot.Get();
    auto r = cleaning::KnobFor(v, pointDis);
    if (knob) {
        glm::vec3 p = knob->Position();
        knob->SetPosition({startPos.x + r.offset.x, startPos.y + r.offset.y, p.z});
    }
    if (r.walks)
        if (auto* pc = _playerController.Get()) pc->SetDir({v.x, 0.0f, v.y});
}

void JoystickManager::OnTouchAreaClickDown(const engine::ui::PointerEventData& baseData) {
    _fingerDown = true;
    // Taken while the knob is at rest; later drags are measured from this point, not from the
    // moved knob.
    if (auto* knob = dot.Get()) startPos = glm::vec2(knob->Position());
    clickPos = baseData.position;
    PlaceKnob(clickPos - startPos);
}

void JoystickManager::OnTouchAreaDrag(const engine::ui::PointerEventData& baseData) {
    glm::vec2 v = baseData.position - startPos;
    // PlaceKnob takes only z from the knob's present position, while x and y come from startPos.
    if (auto* knob = dot.Get()) knob->SetLocalPosition({0.0f, 0.0f, 0.0f});
    PlaceKnob(v);
}

void JoystickManager::OnTouchAreaClickUp(const engine::ui::PointerEventData&) {
    _fingerDown = false;
    if (auto* knob = dot.Get()) knob->SetLocalPosition({0.0f, 0.0f, 0.0f});
    if (auto* pc = _playerController.Get()) pc->SetDir({0.0f, 0.0f, 0.0f});
}

void JoystickManager::OnLookClickDown(const engine::ui::PointerEventData& data) {
    lookStartPos = data.position;
}

void JoystickManager::OnLookAreaDrag(const engine::ui::PointerEventData& baseData) {
    glm::vec2 v = baseData.position - lookStartPos;
    // Moving the start along makes each event count only its own movement: a drag from 100 to 110
    // to 130 gives 10, then 20.
    lookStartPos = baseData.position;
    if (baseData.pointerId < 0) {
        LookByMouse(v);
        return;
    }
    float dt = engine::Engine::Current().GetTime().deltaTime;
    // A 12 pixel drag in a frame of 1/60 second turns 12 * 5 / 60 = 1 degree before the
    // sensitivity.
    LookBy(v.x * 5.0f * dt, v.y * 5.0f * dt);
}

void JoystickManager::LookByMouse(glm::vec2 pixels) {
    LookBy(pixels.x * MouseDegreesPerPixel, pixels.y * MouseDegreesPerPixel);
}

void JoystickManager::LookBy(float yaw, float up) {
    const Settings& s = Settings::Current();
    if (s.lookSensitivity != 1.0f) {
        yaw *= s.lookSensitivity;
        up *= s.lookSensitivity;
    }
    if (s.invertLook) up = -up;
    float turnY = rotY + yaw;
    // A positive pitch looks down, so looking up subtracts.
    float turnX = rotX - up;
    // One bad pointer position must not leave the view infinite for good.
    if (!std::isfinite(turnY) || !std::isfinite(turnX)) return;
    // The yaw counts on past whole turns, but is brought back by whole turns long before a
    // float loses the precision a small drag needs.
    rotY = std::abs(turnY) < YawWrap ? turnY : std::fmod(turnY, 360.0f);
    rotX = std::clamp(turnX, -cleaning::PitchLimit, cleaning::PitchLimit);
    ApplyRotation();
}

void PEListener::OnPointerDown(engine::ui::PointerEventData& e) {
    // The callback is copied before the call, so one that replaces the field while running does
    // not destroy itself.
    if (auto cb = onClickDown) cb(e);
}
void PEListener::OnPointerUp(engine::ui::PointerEventData& e) {
    if (auto cb = onClickUp) cb(e);
}
void PEListener::OnPointerClick(engine::ui::PointerEventData&) {
    if (auto cb = onClick) cb(args);
}
void PEListener::OnBeginDrag(engine::ui::PointerEventData& e) {
    if (auto cb = onBeginDrag) cb(e);
}
void PEListener::OnDrag(engine::ui::PointerEventData& e) {
    if (auto cb = onDrag) cb(e);
}

}  // namespace game
