/*
 * Runs one gun entry of the shop from the shared game state. Init stores the index, looks up the
 * children and binds the click; Refresh then reads the state again for lock and label, so it needs
 * Init first and a new call whenever the state changes. A click only passes the stored index to
 * the action given to Init.
 */
#include "game/ui/EquipButton.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/data/Constants.h"
#include "game/data/GameShell.h"
#include "game/data/GameState.h"
#include "game/ui/MenuUi.h"

namespace game {

namespace {
constexpr std::string_view Who = "EquipButton";
}

std::string EquipButton::Label(const GameState& state, int index) {
    const auto& guns = state.EquipDatas();
    // An index outside the catalogue gives an empty label, and a negative one never reaches the
    // unsigned cast below.
    if (index < 0 || index >= static_cast<int>(guns.size())) return {};
    const EquipData& gun = guns[static_cast<std::size_t>(index)];
    // The lock is tested before the gun in hand, so a locked gun costing 2000 reads "￥2000"
    // whatever WaterGunIndex says.
    if (!gun.IsUnlock) return menu::Money(gun.EquipCost());
    return index == state.WaterGunIndex() ? "已装备" : "";
}

void EquipButton::Init(int index, std::function<void(int)> action) {
    _index = index;
    auto& root = *GetGameObject();
    if (auto* select = root.FindChild("Select")) _select = select;
    _equip = menu::Find<engine::ui::Image>(root, "Equip", Who);
    _text = menu::Find<engine::ui::Text>(root, "Text", Who);
    if (auto* lock = root.FindChild("Lock")) _lock = lock;
    if (auto* shell = GameShell::Current(); shell && _equip)
        _equip->sprite = shell->LoadSprite(Constants::WaterGunSpritePath(index), true);
    _action = std::move(action);
    // A repeated Init must not add a second listener. The bound one reads _action at click time,
    // so a later Init still changes what a click does.
    if (!_bound) {
        _bound = menu::BindClick(
                     root, "", [this] { OnClick(); }, Who) != nullptr;
    }
}

// The argument is ignored; the index stored by Init picks the gun.
void EquipButton::Refresh(int /*index*/) {
    auto* shell = GameShell::Current();
    if (!shell) return;
    const auto& guns = shell->State().EquipDatas();
    if (_index < 0 || _index >= static_cast<int>(guns.size())) return;
    if (_lock) _lock->SetActive(!guns[static_cast<std::size_t>(_index)].IsUnlock);
    if (_text) _text->SetText(Label(shell->State(), _index));
}

void EquipButton::OnClick() {
    if (_action) _action(_index);
}

void EquipButton::SetSelect(bool isShow) {
    if (_select) _select->SetActive(isShow);
}

void EquipButton::ShowBtnAnim(bool isShow) {
    SetSelect(isShow);
    if (!_equip) return;
    engine::Transform& picture = _equip->GetGameObject()->GetTransform();
    // Ends the wobble of an earlier call and levels the picture, so repeated calls neither stack
    // tweens nor start from a tilt.
    engine::Tweens::KillTweensOf(&picture);
    picture.SetLocalEulerAngles(glm::vec3(0.0f));
    if (!isShow) return;
    if (_select) {
        engine::Transform& frame = _select->GetTransform();
        frame.SetLocalScale(glm::vec3(0.0f));
        engine::Tweens::Scale(frame, 1.0f, 0.1f).SetEase(engine::Ease::InCubic);
    }
    engine::Tweens::ShakeRotation(picture, 1.0f, glm::vec3(10.0f), 10, 180.0f, false)
        .SetLoops(-1, engine::LoopType::Incremental);
}

}  // namespace game
