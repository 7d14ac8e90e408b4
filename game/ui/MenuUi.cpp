/*
 * Holds the steps that the menu panels share: binding clicks by path, playing the click sound,
 * placing pop-ups on the canvas, and preparing dialog requests and prices. The functions keep no
 * state between calls.
 */
#include "game/ui/MenuUi.h"

#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "game/data/GameShell.h"

namespace game::menu {

// Adds a listener to those already there, so a caller that can run its setup twice needs its own
// guard, as the _bound flags of the list buttons provide.
engine::ui::Button* BindClick(const engine::GameObject& root, std::string_view path,
                              std::function<void()> onClick, std::string_view who) {
    auto* button = Find<engine::ui::Button>(root, path, who);
    if (button) button->onClick.AddListener(std::move(onClick));
    return button;
}

void PlayClick() {
    if (auto* shell = GameShell::Current()) shell->PlayBtnClickAudio();
}

bool AttachToCanvas(engine::GameObject& popUp, std::string_view who) {
    engine::GameObject* canvas = engine::GameObject::Find("Canvas");
    if (!canvas) {
        engine::Log::Error(std::string(who) + ": no scene object named Canvas");
        // Destroyed here, so a caller that gets false must not use the object again.
        engine::GameObject::Destroy(&popUp);
        return false;
    }
    popUp.SetParent(canvas, false);
    popUp.GetTransform().SetLocalPosition(glm::vec3(0.0f));
    if (auto* rect = engine::ui::RectOf(&popUp)) {
        rect->SetAnchors({0.0f, 0.0f}, {1.0f, 1.0f});
        rect->SetSizeDelta({0.0f, 0.0f});
        rect->SetAnchoredPosition({0.0f, 0.0f});
    }
    popUp.GetTransform().SetLocalScale(glm::vec3(1.0f));
    return true;
}

TipRequest Dialog(const DialogTexts& texts, std::function<void()> action1,
                  std::function<void()> action2) {
    // The texts are copied into strings, so the request does not depend on `texts` staying alive.
    return {std::string(texts.title), std::string(texts.content), std::move(action1),
            std::move(action2),       std::string(texts.button1), std::string(texts.button2)};
}

std::string Money(int amount) {
    return "￥" + std::to_string(amount);
}

}  // namespace game::menu
