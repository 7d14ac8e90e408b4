#pragma once

#include "engine/core/Object.h"
#include "game/ui/Panel.h"

namespace game {

class PrivacyPanel;

// The main menu: the start button leads into the shop, the privacy button shows the
// terms. Whenever it is shown without stored consent it opens the privacy panel too; that
// prompt belongs to this showing of the menu and closes (nothing stored) if the menu goes
// without an answer, which only a shortcut past the menus can do (--mission, scripts).
class StartPanel : public Panel {
  public:
    // The start panel that first ran Init.
    static engine::Handle<StartPanel> Instance;

    // Binds "StartButton", "PrivacyButton" and "SettingsButton".
    void Init() override;
    void SetPanelActive(bool isActive) override;

    void OnStartBtnClick();
    void OnPrivacyButtonClick();
    void OnSettingsBtnClick();

  protected:
    void OnDestroy() override;

  private:
    engine::Handle<PrivacyPanel> _consentPrompt;
};

}  // namespace game
