/*
 * Builds the gun and mission lists by joining fixed catalogue rows with the flags in the
 * preference store, and finds the current mission in such a list. Loading also writes: the first
 * entry's flag is stored as true before the flags are read.
 */
#include "game/data/Catalogues.h"

#include <cstddef>
#include <string>

#include "game/data/Constants.h"
#include "game/data/PrefsManager.h"

namespace game::Catalogues {

// LoadMissionDatas counts to MissionCount but indexes MissionCatalogue, so the two sizes must
// agree.
static_assert(MissionCatalogue.size() == Constants::MissionCount);

std::vector<EquipData> LoadEquipDatas() {
    PrefsManager::SetBool(PrefsManager::EquipOwnedKey(0), true);
    std::vector<EquipData> guns;
    guns.reserve(EquipCount);
    for (int i = 0; i < EquipCount; ++i)
        guns.emplace_back(PrefsManager::GetBool(PrefsManager::EquipOwnedKey(i)),
                          EquipCosts[static_cast<std::size_t>(i)]);
    return guns;
}

std::vector<MissionData> LoadMissionDatas() {
    PrefsManager::SetBool(PrefsManager::MissionKey(0), true);
    std::vector<MissionData> missions;
    missions.reserve(MissionCatalogue.size());
    for (int i = 0; i < Constants::MissionCount; ++i) {
        const auto& row = MissionCatalogue[static_cast<std::size_t>(i)];
        missions.emplace_back(PrefsManager::GetBool(PrefsManager::MissionKey(i)),
                              std::string(row.name), row.stars);
    }
    return missions;
}

// Comparing i + 1 with the size, instead of subtracting from it, keeps an empty list from wrapping
// the unsigned bound.
int CurMissonIndex(const std::vector<MissionData>& missions) {
    // An open last mission has no closed one after it, so it answers -1 like the end.
    for (std::size_t i = 0; i + 1 < missions.size(); ++i)
        if (missions[i].IsUnlock && !missions[i + 1].IsUnlock) return static_cast<int>(i);
    return -1;
}

}  // namespace game::Catalogues
