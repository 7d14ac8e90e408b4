/*
 * Fills one entry of the mission list and animates its arrival. Init looks up the children, writes
 * title, reward, stars and picture, and ends by starting the pop-in; the selection mark and the
 * lock are left to SetSelect. A click passes the stored index to the action given to Init.
 */
#include "game/ui/MissionButton.h"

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
constexpr std::string_view Who = "MissionButton";
}

std::string MissionButton::RewardLabel(int reward) {
    return "奖励：" + menu::Money(reward);
}

void MissionButton::Init(int index, std::function<void(int)> action) {
    _index = index;
    auto& root = *GetGameObject();
    // Keeps a repeated Init from adding a second listener; if no button was found, the next Init
    // tries again.
    if (!_bound)
        _bound = menu::BindClick(
                     root, "", [this] { OnClick(); }, Who) != nullptr;
    _select = menu::Find<engine::ui::Image>(root, "Select", Who);
    if (auto* lock = root.FindChild("Lock")) _lock = lock;
    _icon = menu::Find<engine::ui::Image>(root, "Icon", Who);
    if (auto* stars = root.FindChild("Stars")) _stars = stars;
    _missionTitleText = menu::Find<engine::ui::Text>(root, "MissionTitleText", Who);
    _rewardText = menu::Find<engine::ui::Text>(root, "RewardText", Who);

    auto* shell = GameShell::Current();
    // Stays null without a shell or with an index outside the list; the title is then empty and no
    // star shows.
    const MissionData* mission = nullptr;
    if (shell) {
        const auto& missions = shell->State().MissionDatas();
        if (index >= 0 && index < static_cast<int>(missions.size()))
            mission = &missions[static_cast<std::size_t>(index)];
    }
    if (_missionTitleText) _missionTitleText->SetText(mission ? mission->MissionName() : "");
    // The reward comes from a fixed table instead of the mission record, so it has its own range
    // check and is written even without a shell.
    if (_rewardText && index >= 0 && index < Constants::MissionCount)
        _rewardText->SetText(RewardLabel(Constants::MissonRewrd[static_cast<std::size_t>(index)]));
    if (_stars) {
        int stars = mission ? mission->Stars : 0;
        // For a rating of 2 and three marks, k = 0 and 1 are shown, as 2 >= 1 and 2 >= 2, and k =
        // 2 is hidden.
        for (std::size_t k = 0; k < _stars->ChildCount(); ++k)
            _stars->Child(k)->SetActive(StarShown(static_cast<int>(k), stars));
    }
    if (_icon && shell)
        _icon->sprite = shell->LoadSprite(Constants::MissionSpritePath(index), false);
    _action = std::move(action);
    ShowBtnAnim(true);
}

void MissionButton::OnClick() {
    if (_action) _action(_index);
}

void MissionButton::SetSelect(int index, bool isUnlock) {
    // Each button compares with its own index, so a list can pass the same selected index to all
    // its buttons.
    if (_select) _select->GetGameObject()->SetActive(index == _index);
    SetLockImg(!isUnlock);
}

void MissionButton::SetLockImg(bool isShowLock) {
    if (_lock) _lock->SetActive(isShowLock);
}

void MissionButton::ShowBtnAnim(bool isShow) {
    engine::Transform& t = GetGameObject()->GetTransform();
    // A pop-in still running would go on writing the scale and overwrite the value set below.
    engine::Tweens::KillTweensOf(&t);
    if (!isShow) {
        t.SetLocalScale(glm::vec3(1.0f));
        return;
    }
    t.SetLocalScale(glm::vec3(0.0f));
    engine::Tweens::Scale(t, 1.0f, PopInSeconds).SetEase(engine::Ease::OutElastic);
}

}  // namespace game
