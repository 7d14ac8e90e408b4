#include "game/gameplay/DesktopControls.h"

#include <glm/geometric.hpp>

#include "engine/assets/FieldReader.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/EventSystem.h"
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
}  // namespace

void DesktopControls::Start() {
    auto* area = lookArea.Get();
    if (!area) return;
    engine::Handle<DesktopControls> self(this);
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
            if (!d->_keySpray) p->OnSprayButtonDown(e);
        }
    };
    auto up = l->onClickUp;
    l->onClickUp = [self, up](engine::ui::PointerEventData& e) {
        if (up) up(e);
        auto* d = self.Get();
        if (!d || !d->_mouseSpray || e.pointerId != -1 || e.button != 0) return;
        d->_mouseSpray = false;
        if (auto* p = d->player.Get(); p && !d->_keySpray) p->OnSprayButtonUp();
    };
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

bool DesktopControls::PointerOverLookArea() const {
    auto* area = lookArea.Get();
    if (!area) return false;
    glm::vec2 mouse = engine::Engine::Current().GetInput().MousePosition();
    for (auto* hit = engine::ui::EventSystem::RaycastTopmost(mouse); hit; hit = hit->Parent())
        if (hit == area) return true;
    return false;
}

void DesktopControls::Update(float) {
    auto* p = player.Get();
    if (!p) return;
    const auto& in = engine::Engine::Current().GetInput();

    glm::vec2 stick{0.0f};
    if (in.KeyHeld("w") || in.KeyHeld("up")) stick.y += 1.0f;
    if (in.KeyHeld("s") || in.KeyHeld("down")) stick.y -= 1.0f;
    if (in.KeyHeld("d") || in.KeyHeld("right")) stick.x += 1.0f;
    if (in.KeyHeld("a") || in.KeyHeld("left")) stick.x -= 1.0f;
    if (stick != _keyStick) {
        _keyStick = stick;
        // Show the knob where a finger pushing that way would hold it: pointDis is in
        // screen pixels, which the scaled canvas's local units are not.
        if (auto* j = joystick.Get(); j && j->dot) {
            glm::vec2 off =
                stick == glm::vec2(0.0f) ? glm::vec2(0.0f) : glm::normalize(stick) * j->pointDis;
            j->dot->SetLocalPosition({0.0f, 0.0f, 0.0f});
            j->dot->SetPosition(j->dot->Position() + glm::vec3(off.x, off.y, 0.0f));
        }
        p->SetDir({stick.x, 0.0f, stick.y});
    }

    bool space = in.KeyHeld("space");
    if (space && !_keySpray && PointerOverLookArea()) {
        _keySpray = true;
        if (!_mouseSpray) {
            engine::ui::PointerEventData e;
            e.position = in.MousePosition();
            p->OnSprayButtonDown(e);
        }
    } else if (!space && _keySpray) {
        _keySpray = false;
        if (!_mouseSpray) p->OnSprayButtonUp();
    }

    static const char* const nozzleKeys[] = {"1", "2", "3", "4"};
    for (int i = 0; i < 4; ++i) {
        if (!in.KeyPressed(nozzleKeys[i])) continue;
        // Same as a tap on that nozzle's button: a locked one asks for its video.
        const auto& buttons = p->NozzleBtns();
        if (i < static_cast<int>(buttons.size()))
            if (auto* b = buttons[static_cast<std::size_t>(i)].Get()) b->OnClick();
    }
    if (in.KeyPressed("r")) p->RotateNozzle();
    if (in.KeyPressed("h")) p->OnHintBtnClick();
}

}  // namespace game
