#include "game/gameplay/DesktopControls.h"

#include <cmath>
#include <glm/geometric.hpp>

#include "engine/assets/FieldReader.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/ui/ModalLayer.h"
#include "game/data/Settings.h"
#include "game/gameplay/JoystickManager.h"
#include "game/gameplay/NozzleBtn.h"
#include "game/gameplay/PlayerController.h"

namespace game {

void DesktopControls::ReadFields(engine::FieldReader& reader) {
    reader.ReadRef("player", player);
    reader.ReadRef("joystick", joystick);
    reader.ReadRef("lookArea", lookArea);
}

namespace {

bool IsRightMouse(const engine::ui::PointerEventData& e) {
    return e.pointerId == -1 && e.button == 1;
}

bool AnyHeld(const engine::Input& in, std::initializer_list<const char*> keys) {
    for (const char* k : keys)
        if (in.KeyHeld(k)) return true;
    return false;
}

}  // namespace

void DesktopControls::Start() {
    ApplyFieldOfView();
    engine::Handle<DesktopControls> self(this);
    _settingsListener = Settings::AddListener([self](const Settings&) {
        if (auto* d = self.Get()) d->ApplyFieldOfView();
    });
    auto* area = lookArea.Get();
    if (!area) return;
    RouteRightDragsToLook();

    // A left click on the look area sprays as well as turning the view (a mouse has no
    // second thumb for the spray button); fingers only look.
    auto* l = area->GetComponent<PEListener>();
    if (!l) return;
    auto down = l->onClickDown;
    l->onClickDown = [self, down](engine::ui::PointerEventData& e) {
        if (down) down(e);
        auto* d = self.Get();
        if (!d || e.pointerId != -1 || e.button != 0) return;
        if (auto* p = d->player.Get()) {
            d->_mouseSpray = true;
            p->HoldSpray(PlayerController::SprayHand::Mouse, true, e);
        }
    };
    auto up = l->onClickUp;
    l->onClickUp = [self, up](engine::ui::PointerEventData& e) {
        if (up) up(e);
        auto* d = self.Get();
        if (!d || !d->_mouseSpray || e.pointerId != -1 || e.button != 0) return;
        d->_mouseSpray = false;
        if (auto* p = d->player.Get()) p->HoldSpray(PlayerController::SprayHand::Mouse, false, e);
    };
}

void DesktopControls::OnDisable() {
    SetFreeLook(false);
    // The canvas goes (the win panel, the menus): keys still held must not walk or spray
    // behind them.
    auto* p = player.Get();
    if (!p) return;
    engine::ui::PointerEventData at;
    using Hand = PlayerController::SprayHand;
    if (_keyStick != glm::vec2(0.0f)) p->SetKeyDir({0.0f, 0.0f, 0.0f});
    _keyStick = glm::vec2(0.0f);
    if (_keySpray) p->HoldSpray(Hand::Key, false, at);
    if (_padSpray) p->HoldSpray(Hand::Pad, false, at);
    if (_mouseSpray) p->HoldSpray(Hand::Mouse, false, at);
    _keySpray = _padSpray = _mouseSpray = false;
}

void DesktopControls::OnDestroy() {
    Settings::RemoveListener(_settingsListener);
}

void DesktopControls::ApplyFieldOfView() {
    auto* p = player.Get();
    auto* cam = p ? p->GetGameObject()->FindChild("Main Camera") : nullptr;
    if (auto* c = cam ? cam->GetComponent<engine::Camera>() : nullptr)
        c->fieldOfView = Settings::Current().fieldOfView;
}

void DesktopControls::RouteRightDragsToLook() {
    // The right mouse button turns the view wherever it is dragged: over the walk area, the
    // spray button and the other controls it neither pushes the stick nor sprays.
    auto* canvas = GetGameObject();
    engine::Handle<DesktopControls> self(this);
    for (auto* l : canvas->GetComponentsInChildren<PEListener>(true)) {
        if (l->GetGameObject() == lookArea.Get()) continue;
        auto wrap = [self](PEListener::EventCallback original, bool look, bool down) {
            return [self, original, look, down](engine::ui::PointerEventData& e) {
                if (!IsRightMouse(e)) {
                    if (original) original(e);
                    return;
                }
                auto* d = self.Get();
                auto* j = d ? d->joystick.Get() : nullptr;
                if (!j || !look) return;
                if (down)
                    j->OnLookClickDown(e);
                else
                    j->OnLookAreaDrag(e);
            };
        };
        l->onClickDown = wrap(l->onClickDown, true, true);
        l->onDrag = wrap(l->onDrag, true, false);
        l->onClickUp = wrap(l->onClickUp, false, false);
        l->onBeginDrag = wrap(l->onBeginDrag, false, false);
    }
}

void DesktopControls::ShowKnob(glm::vec2 stick) {
    // Where a finger pushing that way would hold it: pointDis is in screen pixels, which
    // the scaled canvas's local units are not. A finger on the stick places it itself.
    auto* j = joystick.Get();
    if (!j || !j->dot || j->FingerOnStick()) return;
    glm::vec2 off =
        stick == glm::vec2(0.0f) ? glm::vec2(0.0f) : glm::normalize(stick) * j->pointDis;
    j->dot->SetLocalPosition({0.0f, 0.0f, 0.0f});
    j->dot->SetPosition(j->dot->Position() + glm::vec3(off.x, off.y, 0.0f));
}

void DesktopControls::Walk(PlayerController& p, const engine::Input& in, bool blocked) {
    glm::vec2 stick{0.0f};
    if (!blocked) {
        if (AnyHeld(in, {"w", "up"})) stick.y += 1.0f;
        if (AnyHeld(in, {"s", "down"})) stick.y -= 1.0f;
        if (AnyHeld(in, {"d", "right"})) stick.x += 1.0f;
        if (AnyHeld(in, {"a", "left"})) stick.x -= 1.0f;
        stick += glm::vec2(in.Axis("pad:leftx"), in.Axis("pad:lefty"));
        if (glm::length(stick) < 1e-3f) stick = glm::vec2(0.0f);
    }
    // The mission stops the walk when it is won; keys still held walk on, as a finger
    // still on the stick does.
    bool rewalk = stick != glm::vec2(0.0f) && !p.IsWalking();
    if (stick == _keyStick && !rewalk) return;
    if (stick != _keyStick) ShowKnob(stick);
    _keyStick = stick;
    p.SetKeyDir({stick.x, 0.0f, stick.y});
}

void DesktopControls::Spray(PlayerController& p, const engine::Input& in, bool blocked) {
    engine::ui::PointerEventData at;
    at.position = in.MousePosition();
    using Hand = PlayerController::SprayHand;
    // Space sprays wherever the pointer is: scripts play the same with and without a window.
    bool space = !blocked && in.KeyHeld("space");
    if (space != _keySpray) {
        _keySpray = space;
        p.HoldSpray(Hand::Key, space, at);
    }
    bool trigger = !blocked && in.Axis("pad:righttrigger") > TriggerPull;
    if (trigger != _padSpray) {
        _padSpray = trigger;
        p.HoldSpray(Hand::Pad, trigger, at);
    }
    if (blocked && _mouseSpray) {
        _mouseSpray = false;
        p.HoldSpray(Hand::Mouse, false, at);
    }
}

void DesktopControls::Look(const engine::Input& in, float dt) {
    auto* j = joystick.Get();
    if (!j) return;
    if (_freeLook && in.MouseDelta() != glm::vec2(0.0f)) j->LookByMouse(in.MouseDelta());
    glm::vec2 pad(in.Axis("pad:rightx"), in.Axis("pad:righty"));
    if (pad == glm::vec2(0.0f)) return;
    // Squared, so a small push aims finely and a full one turns quickly.
    glm::vec2 rate = pad * glm::abs(pad) * PadDegreesPerSecond;
    j->LookBy(rate.x * dt, rate.y * dt);
}

void DesktopControls::SetFreeLook(bool on) {
    if (on == _freeLook) return;
    _freeLook = on;
    engine::Engine::Current().GetInput().RequestPointerLock(on);
}

void DesktopControls::Buttons(PlayerController& p, engine::Input& in) {
    if (in.ConsumePress("escape") || in.ConsumePress("pad:start")) {
        SetFreeLook(false);
        p.OnPauseBtnClick();
        return;
    }
    if (in.KeyPressed("f")) SetFreeLook(!_freeLook);

    const auto& buttons = p.NozzleBtns();
    // Same as a tap on that nozzle's button: a locked one asks for its video.
    auto choose = [&](int i) {
        if (i >= 0 && i < static_cast<int>(buttons.size()))
            if (auto* b = buttons[static_cast<std::size_t>(i)].Get()) b->OnClick();
    };
    static const char* const nozzleKeys[] = {"1", "2", "3", "4"};
    for (int i = 0; i < 4; ++i)
        if (in.KeyPressed(nozzleKeys[i])) choose(i);
    const int count = static_cast<int>(buttons.size());
    if (count > 0) {
        if (in.KeyPressed("pad:rightshoulder")) choose((p.NozzleIndex() + 1) % count);
        if (in.KeyPressed("pad:leftshoulder")) choose((p.NozzleIndex() + count - 1) % count);
    }
    if (in.KeyPressed("r") || in.KeyPressed("pad:x")) p.RotateNozzle();
    if (in.KeyPressed("h") || in.KeyPressed("pad:y")) p.OnHintBtnClick();
}

void DesktopControls::Update(float dt) {
    auto* p = player.Get();
    if (!p) return;
    auto& in = engine::Engine::Current().GetInput();
    // The window let go of the lock (focus lost): free look is over.
    if (_freeLook && !in.PointerLockRequested()) _freeLook = false;
    const bool blocked = engine::ui::ModalLayer::AnyOpen();
    if (blocked) SetFreeLook(false);
    Walk(*p, in, blocked);
    Spray(*p, in, blocked);
    if (blocked) return;
    Look(in, dt);
    Buttons(*p, in);
}

}  // namespace game
