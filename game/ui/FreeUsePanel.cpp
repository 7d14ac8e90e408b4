/*
 * Builds the gun trial pop-up from its template and turns the watch button into a request for a
 * video. Show attaches the new object to the canvas and calls Init before ShowPanel, because
 * ShowPanel uses the handles that Init fills. The button passes the index and action on to the ad
 * call and then destroys the pop-up, while the mask only destroys it.
 */
#include "game/ui/FreeUsePanel.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/ads/AdManager.h"
#include "game/ads/AndroidTool.h"
#include "game/data/Constants.h"
#include "game/data/GameShell.h"
#include "game/ui/MenuUi.h"

namespace game {

namespace {
constexpr std::string_view Who = "FreeUsePanel";
}

engine::Handle<FreeUsePanel> FreeUsePanel::Show(int index, std::function<void(int)> action) {
    auto* shell = GameShell::Current();
    if (!shell) {
        engine::Log::Error("FreeUsePanel::Show(): no game manager to load the panel");
        return {};
    }
    engine::GameObject* go = shell->LoadPrefab(Constants::PathFreeUsePanel, false);
    if (!go) return {};
    auto* panel = go->GetComponent<FreeUsePanel>();
    if (!panel) {
        engine::Log::Error("FreeUsePanel::Show(): the template has no FreeUsePanel");
        engine::GameObject::Destroy(go);
        return {};
    }
    // On failure AttachToCanvas has already destroyed the object, so there is nothing left to
    // clean up here.
    if (!menu::AttachToCanvas(*go, Who)) return {};
    panel->Init();
    panel->ShowPanel(index, std::move(action));
    return engine::Handle<FreeUsePanel>(panel);
}

void FreeUsePanel::Init() {
    auto& root = *GetGameObject();
    if (auto* box = root.FindChild("Panel")) _panel = box;
    _content = menu::Find<engine::ui::Image>(root, "Panel/Content", Who);
    // The listeners hold handles and test them before use, so a click on a panel that no longer
    // exists does nothing.
    engine::Handle<FreeUsePanel> self(this);
    _button = menu::BindClick(
        root, "Panel/Button",
        [self] {
            if (self) self->OnButtonClick();
        },
        Who);
    engine::Handle<engine::GameObject> go(GetGameObject());
    menu::BindClick(
        root, "Mask",
        [go] {
            if (go) engine::GameObject::Destroy(go.Get());
        },
        Who);
}

void FreeUsePanel::ShowPanel(int index, std::function<void(int)> action) {
    _index = index;
    if (_panel) {
        engine::Transform& box = _panel->GetTransform();
        // The box has to start at zero for the tween to grow it to full size.
        box.SetLocalScale(glm::vec3(0.0f));
        engine::Tweens::Scale(box, 1.0f, PopInSeconds).SetEase(engine::Ease::OutBounce);
    }
    if (auto* shell = GameShell::Current(); shell && _content)
        _content->sprite = shell->LoadSprite(Constants::WaterGunSpritePath(index), true);
    _action = std::move(action);
    AdManager::ShowNative();
}

void FreeUsePanel::OnButtonClick() {
    menu::PlayClick();
    // The panel is gone before the video's result arrives, so the callback carries the
    // offer itself.
    AndroidTool::single().CallAdEvent(AndroidToolEnum::OnAdd, [index = _index, action = _action] {
        // An empty action is accepted; the result of the video then changes nothing.
        if (action) action(index);
    });
    // Destroying comes last, since the capture above still reads _index and _action from this
    // panel.
    engine::GameObject::Destroy(GetGameObject());
}

}  // namespace game
