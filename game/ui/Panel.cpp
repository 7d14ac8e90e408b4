/*
 * Switches a panel through its object's active flag and gives the dialogs a shared scale-up
 * animation that can be restarted midway.
 */
#include "game/ui/Panel.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tweens.h"

namespace game {

void Panel::SetPanelActive(bool isActive) {
    GetGameObject()->SetActive(isActive);
}

void Panel::PopIn(engine::Transform& box, float seconds, engine::Ease ease) {
    // An earlier scale tween left running would keep writing over the zero set below.
    engine::Tweens::KillTweensOf(&box);
    box.SetLocalScale(glm::vec3(0.0f));
    engine::Tweens::Scale(box, 1.0f, seconds).SetEase(ease);
}

}  // namespace game
