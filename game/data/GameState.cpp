#include "game/data/GameState.h"

#include <algorithm>

#include "game/data/Constants.h"

namespace game {

int GameState::MissionIndex() {
    // Before the catalogue is filled the tables' own count bounds the index.
    int count =
        _missionDatas.empty() ? Constants::MissionCount : static_cast<int>(_missionDatas.size());
    _missionIndex = std::clamp(_missionIndex, 0, count - 1);
    return _missionIndex;
}

}  // namespace game
