/*
 * Runs the gun shop around a single selected index. Init loads one button per gun in catalogue
 * order, so a button's position is also its gun index. A tap on a gun goes through
 * OnSelectBtnClick, which stores the index, rewrites the action caption and moves the highlight.
 * The action button then reads that index and either equips an owned gun or asks the game state to
 * buy it.
 */
#include "game/ui/SelectEquipPanel.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Text.h"
#include "game/data/Constants.h"
#include "game/data/GameShell.h"
#include "game/data/GameState.h"
#include "game/ui/EquipButton.h"
#include "game/ui/MenuUi.h"
#include "game/ui/SelectMissionPanel.h"

namespace game {

engine::Handle<SelectEquipPanel> SelectEquipPanel::Instance;

namespace {
constexpr std::string_view Who = "SelectEquipPanel";

// An index outside the catalogue counts as not owned, so the guns vector is never read out of
// range here.
bool Owned(const GameState& state, int index) {
    const auto& guns = state.EquipDatas();
    return index >= 0 && index < static_cast<int>(guns.size()) &&
           guns[static_cast<std::size_t>(index)].IsUnlock;
}
}  // namespace

// With three guns, index -1 or 3 gives an empty caption. The range is tested before Owned because
// Owned returns false for a bad index too, and the price lookup below needs a valid one.
std::string SelectEquipPanel::ActionCaption(const GameState& state, int index) {
    const auto& guns = state.EquipDatas();
    if (index < 0 || index >= static_cast<int>(guns.size())) return {};
    if (Owned(state, index)) return "装备";
    return "购买\n" + menu::Money(guns[static_cast<std::size_t>(index)].EquipCost());
}

void SelectEquipPanel::Init() {
    if (isInit) return;
    Instance = this;
    auto* shell = GameShell::Current();
    auto& root = *GetGameObject();
    menu::BindClick(
        root, "EquipButton", [this] { OnEquipBtnClick(); }, Who);
    _equips = root.FindChild("Equips");
    _equipButtonText = menu::Find<engine::ui::Text>(root, "EquipButton/EquipButtonText", Who);
    _equipBtns.clear();
    if (!shell || !_equips) {
        engine::Log::Error("SelectEquipPanel::Init(): no game manager or no Equips holder");
        return;
    }
    const int count = static_cast<int>(shell->State().EquipDatas().size());
    for (int i = 0; i < count; ++i) {
        engine::GameObject* go = shell->LoadPrefab(Constants::PathEquipBtn, true);
        auto* button = go ? go->GetComponent<EquipButton>() : nullptr;
        if (!button) {
            engine::Log::Error("SelectEquipPanel::Init(): no gun button template at " +
                               std::string(Constants::PathEquipBtn));
            if (go) engine::GameObject::Destroy(go);
            // Stopping at the first failure leaves no gaps in _equipBtns, so position i still
            // means gun i; the guns after it get no button.
            break;
        }
        go->SetName("Gun" + std::to_string(i));  // one name per gun, for scripts and tests
        go->SetParent(_equips.Get(), true);
        go->GetTransform().SetLocalScale(glm::vec3(1.0f));
        _equipBtns.emplace_back(button);
    }
    for (int i = 0; i < static_cast<int>(_equipBtns.size()); ++i)
        _equipBtns[static_cast<std::size_t>(i)]->Init(
            i, [this](int index) { OnSelectBtnClick(index); });
    RefreshButtons();
    // Going through the click handler sets the index, caption and highlight together for the gun
    // in hand.
    OnSelectBtnClick(shell->State().WaterGunIndex());
    // Set last: an Init that returned early above leaves it false, so the next call runs the build
    // again.
    isInit = true;
}

void SelectEquipPanel::SetPanelActive(bool isActive) {
    Panel::SetPanelActive(isActive);
    RefreshButtons();
}

void SelectEquipPanel::RefreshButtons() {
    for (std::size_t i = 0; i < _equipBtns.size(); ++i)
        if (_equipBtns[i]) _equipBtns[i]->Refresh(static_cast<int>(i));
}

void SelectEquipPanel::OnSelectBtnClick(int index) {
    menu::PlayClick();
    _index = index;
    if (auto* shell = GameShell::Current(); shell && _equipButtonText)
        _equipButtonText->SetText(ActionCaption(shell->State(), index));
    // Every button is told, not just the tapped one, so the previous highlight is cleared in the
    // same pass.
    for (std::size_t i = 0; i < _equipBtns.size(); ++i)
        if (_equipBtns[i]) _equipBtns[i]->SetSelect(static_cast<int>(i) == index);
}

void SelectEquipPanel::OnEquipBtnClick() {
    menu::PlayClick();
    auto* shell = GameShell::Current();
    if (!shell) return;
    GameState& state = shell->State();
    if (Owned(state, _index)) {
        if (SelectMissionPanel::Instance) SelectMissionPanel::Instance->SetPanelActive(true);
        // _index has just passed Owned, so it lies inside the catalogue and names an unlocked gun.
        state.SetWaterGunIndex(_index);
        shell->SetPanelState(PanelState::LevelSelections);
        return;
    }
    // The purchase callback holds a handle instead of a bare pointer, so it does nothing if the
    // panel no longer exists when the purchase reports back.
    engine::Handle<SelectEquipPanel> self(this);
    state.BuyEquip(_index, [self] {
        if (!self) return;
        if (self->_equipButtonText) self->_equipButtonText->SetText("装备");
        self->RefreshButtons();
    });
}

}  // namespace game
