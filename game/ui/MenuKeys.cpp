#include "game/ui/MenuKeys.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/ui/Button.h"
#include "game/data/GameShell.h"
#include "game/ui/FreeUsePanel.h"
#include "game/ui/MoneyPanel.h"
#include "game/ui/PrivacyPanel.h"
#include "game/ui/TipPanel.h"

namespace game {

namespace {

bool IsDialog(const engine::GameObject& go) {
    if (!go.ActiveInHierarchy() || go.IsDestroying()) return false;
    if (auto* tip = go.GetComponent<TipPanel>()) return tip->IsShowing();
    return go.GetComponent<PrivacyPanel>() || go.GetComponent<FreeUsePanel>();
}

void Press(const engine::GameObject& root, std::string_view path) {
    if (auto* child = root.FindChild(path))
        if (auto* button = child->GetComponent<engine::ui::Button>()) button->Press();
}

bool InMenus(PanelState state) {
    return state == PanelState::MainMenu || state == PanelState::Store ||
           state == PanelState::LevelSelections;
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
        return;
    }
    auto* shell = GameShell::Current();
    if (shell && InMenus(shell->GetPanelState()) && MoneyPanel::Instance)
        MoneyPanel::Instance->OnReturnBtnClick();
}

void MenuKeys::Update(float) {
    const engine::Input& input = engine::Engine::Current().GetInput();
    if (input.KeyPressed("return") || input.KeyPressed("keypad enter"))
        PressEnter(*GetGameObject());
    if (input.KeyPressed("escape")) PressEscape(*GetGameObject());
}

}  // namespace game
