/*
 * Turns the desktop keys and the gamepad into presses on the menus' own buttons. Each Update first
 * runs Navigate, which moves the focus and may press the focused button, and only then looks up
 * the dialog on top to decide what Enter and Escape mean. Both stages share one Input, so a press
 * used by the first is consumed before the second looks at it. The focus is a handle that
 * Focused() checks again on each call, because a control can be hidden, covered or destroyed
 * between frames.
 */
#include "game/ui/MenuKeys.h"

#include <cmath>
#include <glm/geometric.hpp>
#include <limits>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ModalLayer.h"
#include "engine/ui/Slider.h"
#include "game/data/GameShell.h"
#include "game/ui/FreeUsePanel.h"
#include "game/ui/MoneyPanel.h"
#include "game/ui/PrivacyPanel.h"
#include "game/ui/TipPanel.h"

namespace game {

namespace {

// A tip panel counts only while it reports that it is showing, so an active but hidden one is
// passed over. The other two count as soon as they are active and not being destroyed.
bool IsDialog(const engine::GameObject& go) {
    if (!go.ActiveInHierarchy() || go.IsDestroying()) return false;
    if (auto* tip = go.GetComponent<TipPanel>()) return tip->IsShowing();
    return go.GetComponent<PrivacyPanel>() || go.GetComponent<FreeUsePanel>();
}

// Does nothing when the child or its Button is missing.
void Press(const engine::GameObject& root, std::string_view path) {
    if (auto* child = root.FindChild(path))
        if (auto* button = child->GetComponent<engine::ui::Button>()) button->Press();
}

bool InMenus(PanelState state) {
    return state == PanelState::MainMenu || state == PanelState::Store ||
           state == PanelState::LevelSelections;
}

// The object itself counts as being under root. A null start gives false, which covers a raycast
// that hits nothing.
bool Under(const engine::GameObject* go, const engine::GameObject* root) {
    for (; go; go = go->Parent())
        if (go == root) return true;
    return false;
}

// The keys belong to a modal layer that is none of the dialogs answered here (the video
// overlay, the settings).
bool KeysTakenElsewhere(const engine::GameObject* dialog) {
    auto* top = engine::ui::ModalLayer::Top();
    // A null dialog differs from the object of any open layer, so a layer with no known dialog on
    // top takes the keys.
    return top && top->GetGameObject() != dialog;
}

glm::vec2 CentreOf(const engine::ui::Selectable& b) {
    auto* g = b.GetGameObject()->GetComponent<engine::ui::Graphic>();
    // Without a Graphic there is no rectangle to measure; NaN marks this, and Reachable turns it
    // down through isfinite.
    if (!g) return glm::vec2(std::numeric_limits<float>::quiet_NaN());
    auto r = g->ScreenRect();
    return {r.x + r.w / 2.0f, r.y + r.h / 2.0f};
}

// A control a tap on its middle would reach: shown, interactable, not covered, and inside
// the modal layer on top if one is open.
bool Reachable(const engine::ui::Selectable& b) {
    auto* go = b.GetGameObject();
    if (!go->ActiveInHierarchy() || go->IsDestroying() || !b.Interactable()) return false;
    glm::vec2 c = CentreOf(b);
    if (!std::isfinite(c.x) || !std::isfinite(c.y)) return false;
    if (engine::ui::ModalLayer::AnyOpen() && !engine::ui::ModalLayer::OnTop(*go)) return false;
    // The ray may land on a child of the control, such as its label, so a hit anywhere below the
    // control counts.
    return Under(engine::ui::EventSystem::RaycastTopmost(c), go);
}

std::vector<engine::ui::Selectable*> ReachableControls() {
    std::vector<engine::ui::Selectable*> out;
    for (auto* scene : engine::Engine::Current().Scenes().LoadedScenes())
        for (auto& root : scene->Roots()) {
            for (auto* b : root->GetComponentsInChildren<engine::ui::Button>())
                if (Reachable(*b)) out.push_back(b);
            for (auto* s : root->GetComponentsInChildren<engine::ui::Slider>())
                if (Reachable(*s)) out.push_back(s);
        }
    return out;
}

}  // namespace

engine::GameObject* MenuKeys::TopDialog(const engine::GameObject& canvas) {
    // Later siblings draw over earlier ones.
    for (std::size_t i = canvas.ChildCount(); i-- > 0;) {
        engine::GameObject* child = canvas.Child(i);
        if (IsDialog(*child)) return child;
    }
    return nullptr;
}

void MenuKeys::PressEnter(const engine::GameObject& canvas) {
    engine::GameObject* top = TopDialog(canvas);
    if (!top) return;
    if (auto* tip = top->GetComponent<TipPanel>()) {
        // Slot 0 wins when both buttons are shown; with neither shown, Enter has no effect.
        for (int i = 0; i < 2; ++i)
            if (tip->IsButtonShown(i)) {
                tip->GetButton(i)->Press();
                return;
            }
    } else if (top->GetComponent<PrivacyPanel>()) {
        Press(*top, "Panel/Buttons/AgreeButton");
    } else if (top->GetComponent<FreeUsePanel>()) {
        Press(*top, "Panel/Button");
    }
}

void MenuKeys::PressEscape(const engine::GameObject& canvas) {
    if (engine::GameObject* top = TopDialog(canvas)) {
        if (auto* tip = top->GetComponent<TipPanel>())
            tip->HidePanel();
        else if (top->GetComponent<FreeUsePanel>())
            Press(*top, "Mask");
        // This also returns for the privacy panel, which matched neither branch, so Escape never
        // reaches the return button behind a dialog.
        return;
    }
    auto* shell = GameShell::Current();
    if (shell && InMenus(shell->GetPanelState()) && MoneyPanel::Instance)
        MoneyPanel::Instance->OnReturnBtnClick();
}

engine::ui::Selectable* MenuKeys::Focused() const {
    auto* b = _focus.Get();
    return b && Reachable(*b) ? b : nullptr;
}

// Works relative to each control's own scale: 1.0 becomes 1.12 on gaining the focus and is divided
// back to 1.0 on losing it. Both tests compare with the current focus, as focusing the same
// control twice would otherwise enlarge it again.
void MenuKeys::SetFocus(engine::ui::Selectable* button) {
    // Reads the handle directly instead of calling Focused(), so a control that has become
    // unreachable still gets its size back.
    if (auto* old = _focus.Get(); old && old != button)
        old->GetTransform().SetLocalScale(old->GetTransform().LocalScale() / FocusScale);
    if (button && button != _focus.Get())
        button->GetTransform().SetLocalScale(button->GetTransform().LocalScale() * FocusScale);
    _focus = engine::Handle<engine::ui::Selectable>(button);
}

engine::ui::Selectable* MenuKeys::MoveFocus(glm::vec2 direction) {
    auto buttons = ReachableControls();
    engine::ui::Selectable* from = Focused();
    engine::ui::Selectable* best = nullptr;
    float bestCost = std::numeric_limits<float>::infinity();
    const glm::vec2 screen = engine::Engine::Current().GetInput().ScreenSize();
    // A zero vector cannot be normalized and is kept as it is; `ahead` is then 0 for each control,
    // so an existing focus stays put.
    const glm::vec2 d = glm::length(direction) > 0.0f ? glm::normalize(direction) : direction;
    for (auto* b : buttons) {
        if (b == from) continue;
        glm::vec2 c = CentreOf(*b);
        float cost;
        if (!from) {
            cost = glm::length(c - screen * 0.5f);
        } else {
            glm::vec2 off = c - CentreOf(*from);
            float ahead = glm::dot(off, d);
            // Skips controls that lie behind, level with or no more than one unit ahead of the
            // focused one.
            if (ahead <= 1.0f) continue;
            // Straight ahead beats a little nearer but far off to the side.
            float aside = std::abs(off.x * d.y - off.y * d.x);
            // Moving right, a control at offset (100, 0) costs 100, while one at (60, 30) costs 60
            // + 2 * 30 = 120, so the farther but straight one wins.
            cost = ahead + 2.0f * aside;
        }
        if (cost < bestCost) {
            bestCost = cost;
            best = b;
        }
    }
    if (best) SetFocus(best);
    return Focused();
}

void MenuKeys::Navigate(engine::Input& input) {
    auto* shell = GameShell::Current();
    // A mission being played has the pad to itself.
    if (shell && shell->GetPanelState() == PanelState::Mission &&
        !engine::ui::ModalLayer::AnyOpen()) {
        // Clearing the focus also shrinks the control back, so nothing stays enlarged during play.
        SetFocus(nullptr);
        return;
    }
    // Lets go of a control that can no longer be reached, restoring its scale if it still exists.
    if (_focus && !Focused()) SetFocus(nullptr);
    glm::vec2 step{0.0f};
    if (input.KeyPressed("pad:dpup")) step = {0, 1};
    if (input.KeyPressed("pad:dpdown")) step = {0, -1};
    if (input.KeyPressed("pad:dpleft")) step = {-1, 0};
    if (input.KeyPressed("pad:dpright")) step = {1, 0};
    // The stick steps once each time it is pushed past half way.
    glm::vec2 stick(input.Axis("pad:leftx"), input.Axis("pad:lefty"));
    auto pushed = [](glm::vec2 s) {
        if (std::abs(s.x) < 0.5f && std::abs(s.y) < 0.5f) return glm::vec2(0.0f);
        // The longer axis decides and a tie goes to the vertical: (0.7, -0.6) gives a step right,
        // (0.6, 0.6) a step up.
        return std::abs(s.x) > std::abs(s.y) ? glm::vec2(std::copysign(1.0f, s.x), 0.0f)
                                             : glm::vec2(0.0f, std::copysign(1.0f, s.y));
    };
    glm::vec2 now = pushed(stick);
    // Compares with last frame's direction, so a held stick does not repeat, while rolling it from
    // right to up counts as a new step. A stick step replaces one from the d-pad.
    if (now != glm::vec2(0.0f) && now != pushed(_stick)) step = now;
    _stick = stick;
    auto* slider = dynamic_cast<engine::ui::Slider*>(Focused());
    if (slider && step.x != 0.0f) {
        // On a slider from 0 to 1 each step is 1 / 20 = 0.05. Up and down are not taken here, so
        // they still move the focus off the slider.
        float range = slider->MaxValue() - slider->MinValue();
        slider->SetValue(slider->Value() + step.x * range / SliderSteps);
    } else if (step != glm::vec2(0.0f)) {
        MoveFocus(step);
    }
    if (input.KeyPressed("pad:a")) {
        if (auto* b = dynamic_cast<engine::ui::Button*>(Focused())) {
            // Consumed before Press, because the press may open a dialog that Update would then
            // answer with the same A in this frame.
            input.ConsumePress("pad:a");
            b->Press();
        }
    }
}

void MenuKeys::Update(float) {
    engine::Input& input = engine::Engine::Current().GetInput();
    const engine::GameObject& canvas = *GetGameObject();
    Navigate(input);
    // Looked up after Navigate, since a button pressed there can have opened or closed a dialog.
    engine::GameObject* top = TopDialog(canvas);
    if (KeysTakenElsewhere(top)) return;
    const bool dialog = top != nullptr;
    if (input.KeyPressed("return") || input.KeyPressed("keypad enter") ||
        (dialog && input.KeyPressed("pad:a"))) {
        if (dialog) {
            input.ConsumePress("return");
            input.ConsumePress("keypad enter");
            input.ConsumePress("pad:a");
        }
        PressEnter(canvas);
    }
    if (input.KeyPressed("escape") || input.KeyPressed("pad:b")) {
        auto* shell = GameShell::Current();
        // With neither a dialog nor a menu state, as in a running mission, the press is left
        // unconsumed for other readers of the input.
        if (dialog || (shell && InMenus(shell->GetPanelState()))) {
            input.ConsumePress("escape");
            input.ConsumePress("pad:b");
            PressEscape(canvas);
        }
    }
}

void MenuKeys::OnDisable() {
    // Update may not run again to undo the enlargement, so the control gets its scale back here.
    SetFocus(nullptr);
}

}  // namespace game
