#pragma once

namespace game {

// One water gun of the catalogue: whether the player owns it, and its price in coins.
class EquipData {
  public:
    EquipData(bool isUnlock, int equipCost) : IsUnlock(isUnlock), _equipCost(equipCost) {}

    bool IsUnlock = false;
    int EquipCost() const { return _equipCost; }

  private:
    int _equipCost = 0;
};

}  // namespace game
