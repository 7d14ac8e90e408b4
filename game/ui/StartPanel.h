#pragma once

#include "engine/core/Object.h"
#include "game/ui/Panel.h"

namespace game {

// The main menu: the start button leads into the shop, the privacy button shows the
// terms. Whenever it is shown without stored consent it opens the privacy panel too.
class StartPanel : public Panel {
  public:
    // The start panel that first ran Init.
    static engine::Handle<StartPanel> Instance;

    // Binds "StartButton" and "PrivacyButton".
    void Init() override;
    void SetPanelActive(bool isActive) override;

    void OnStartBtnClick();
    void OnPrivacyButtonClick();

  protected:
    void OnDestroy() override;
};

}  // namespace game
