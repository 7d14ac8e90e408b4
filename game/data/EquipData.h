#pragma once

namespace game {

// One water gun of the catalogue: whether the player owns it, and its price in coins.
struct EquipData {
    bool IsUnlock = false;
    int Price = 0;
};

}  // namespace game
