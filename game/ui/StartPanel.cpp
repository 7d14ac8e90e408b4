/*
 * Routes the main menu's three buttons and asks for consent when needed. Showing the menu reads
 * the stored consent and opens a privacy panel unless it is 1, keeping a handle to that prompt;
 * hiding the menu destroys the prompt if it is still open. A panel opened with the privacy button
 * is not tracked this way.
 */
#include "game/ui/StartPanel.h"

#include <cstdio>

#include "engine/core/GameObject.h"
#include "engine/prefs/Prefs.h"
#include "game/data/Constants.h"
#include "game/data/GameShell.h"
#include "game/ui/MenuUi.h"
#include "game/ui/PrivacyPanel.h"
#include "game/ui/SettingsPanel.h"

namespace game {

engine::Handle<StartPanel> StartPanel::Instance;

void StartPanel::Init() {
    if (!Instance) Instance = this;
    auto& root = *GetGameObject();
    menu::BindClick(
        root, "StartButton", [this] { OnStartBtnClick(); }, "StartPanel");
    menu::BindClick(
        root, "PrivacyButton", [this] { OnPrivacyButtonClick(); }, "StartPanel");
    menu::BindClick(
        root, "SettingsButton", [this] { OnSettingsBtnClick(); }, "StartPanel");
}

void StartPanel::SetPanelActive(bool isActive) {
    Panel::SetPanelActive(isActive);
    if (!isActive) {
        // Agreeing destroys the panel and so empties the handle; only an unanswered prompt is left
        // to destroy here.
        if (auto* prompt = _consentPrompt.Get())
            engine::GameObject::Destroy(prompt->GetGameObject());
        _consentPrompt = {};
        return;
    }
    // Read straight from the store: the consent is not part of the game's own data.
    if (engine::Prefs::Instance().GetInt(Constants::KEY_AGREEPRIVACY, 0) != 1)
        _consentPrompt = PrivacyPanel::Show();
}

void StartPanel::OnStartBtnClick() {
    menu::PlayClick();
    if (auto* shell = GameShell::Current()) shell->SetPanelState(PanelState::Store);
}

void StartPanel::OnSettingsBtnClick() {
    menu::PlayClick();
    SettingsPanel::Show();
}

void StartPanel::OnPrivacyButtonClick() {
    menu::PlayClick();
    PrivacyPanel::Show();
}

void StartPanel::OnDestroy() {
    // Clearing the handle lets the next panel's Init register itself.
    if (Instance.Get() == this) Instance = {};
}

}  // namespace game
