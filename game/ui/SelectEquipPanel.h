#pragma once

#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "game/ui/Panel.h"

namespace engine {
class GameObject;
}
namespace engine::ui {
class Text;
}

namespace game {

class EquipButton;
class GameState;

// The gun shop: one button per gun of the catalogue and the action button, which buys
// the selected gun or, once it is owned, equips it and opens the mission list.
//
//   selected gun   action caption       action button
//   locked         "购买\n￥{price}"     buy (not-enough-money dialog when short); the
//                                       caption turns to "装备", the gun stays unequipped
//   owned          "装备"               equip, show the mission list, LevelSelections
class SelectEquipPanel : public Panel {
  public:
    static engine::Handle<SelectEquipPanel> Instance;

    // The action button's caption for gun `index`.
    static std::string ActionCaption(const GameState& state, int index);

    // Builds the gun buttons and selects the gun in hand; only the first call does this.
    void Init() override;
    // Shows or hides the shop and brings every gun's label and lock up to date.
    void SetPanelActive(bool isActive) override;

    void OnSelectBtnClick(int index);
    void OnEquipBtnClick();

    int SelectedIndex() const { return _index; }
    const std::vector<engine::Handle<EquipButton>>& Buttons() const { return _equipBtns; }

  private:
    void RefreshButtons();

    engine::Handle<engine::ui::Text> _equipButtonText;
    std::vector<engine::Handle<EquipButton>> _equipBtns;
    engine::Handle<engine::GameObject> _equips;
    bool isInit = false;
    int _index = 0;
};

}  // namespace game
