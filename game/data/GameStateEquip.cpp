#include <cstddef>
#include <string>

#include "game/data/Catalogues.h"
#include "game/data/Dialogs.h"
#include "game/data/GameShell.h"
#include "game/data/GameState.h"
#include "game/data/PrefsManager.h"

namespace game {

void GameState::InitEquipData() {
    _equipDatas = Catalogues::LoadEquipDatas();
}

void GameState::BuyEquip(int index, const std::function<void()>& action) {
    // A negative index is ignored like one past the last gun.
    if (index < 0 || index >= static_cast<int>(_equipDatas.size())) return;
    EquipData& gun = _equipDatas[static_cast<std::size_t>(index)];
    if (gun.IsUnlock) return;
    if (gun.EquipCost() > _coin) {
        const auto& d = Dialogs::NotEnoughMoney;
        _shell.ShowTip({std::string(d.title),
                        std::string(d.content),
                        [] {},
                        {},
                        std::string(d.button1),
                        std::string(d.button2)});
        return;
    }
    const int before = ChangeCoin(_coin - gun.EquipCost());
    gun.IsUnlock = true;
    // Coins and flag in one transaction: a crash between two writes would take the coins
    // and lose the gun.
    PrefsManager::SetIntsTogether(
        {{PrefsManager::CoinKey(), _coin}, {PrefsManager::EquipPurchaseKey(index), 1}});
    TraceCoins(before);
    if (action) action();
}

}  // namespace game
