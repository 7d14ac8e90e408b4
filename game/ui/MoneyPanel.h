#pragma once

#include <string_view>

#include "engine/core/Object.h"
#include "game/ui/Panel.h"

namespace engine::ui {
class Text;
}

namespace game {

// The strip above every menu: the coin count (also the free-coins button) and the return
// button, captioned after the current menu, that steps back through the menus:
//
//   panel state       return button
//   LevelSelections   -> Store
//   Store             -> MainMenu
//   MainMenu          the quit dialog
//   any other         nothing
class MoneyPanel : public MoneyBar {
  public:
    // The money bar that first ran Init.
    static engine::Handle<MoneyPanel> Instance;

    static constexpr int FreeCoins = 2000;

    // The caption of the return button in a panel state.
    static std::string_view MenuTitle(PanelState state);

    // Binds "CoinButton" and "ReturnButton", finds the two labels, shows the balance.
    void Init() override;
    void RefreshMoney() override;
    void SetMenuTitle(PanelState state) override;

    void OnAddClick();
    void OnReturnBtnClick();

  protected:
    void OnDestroy() override;

  private:
    engine::Handle<engine::ui::Text> coinText;
    engine::Handle<engine::ui::Text> menuText;
};

}  // namespace game
