#pragma once

#include <array>
#include <vector>

#include "game/data/EquipData.h"
#include "game/data/MissionData.h"

namespace game {

// The gun and mission catalogues as they are read from and written to the preference
// store. The game state holds the lists; these build and query them.
namespace Catalogues {

inline constexpr int EquipCount = 10;
// Price of each gun by index. Gun 0 is always owned, so its price is never charged.
inline constexpr std::array<int, EquipCount> EquipCosts = {2000, 3000, 4000, 5000, 5000,
                                                           5000, 5000, 5000, 5000, 10000};

// Stores gun 0 as owned (whatever the store held), then reads the ten owned flags.
std::vector<EquipData> LoadEquipDatas();
// Stores mission 0 as open (whatever the store held), then reads the eight open flags.
std::vector<MissionData> LoadMissionDatas();

// The last open mission before the first closed one; -1 when the last mission is open
// and reached that way, when none is open, or when the list is empty.
//   0..3 open -> 3;  all open -> -1;  none open -> -1;  0 open, 1 closed, 2 open -> 0.
int CurMissonIndex(const std::vector<MissionData>& missions);

}  // namespace Catalogues

}  // namespace game
