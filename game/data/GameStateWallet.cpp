#include "game/data/GameState.h"
#include "game/data/PrefsManager.h"

namespace game {

void GameState::InitPlayerData() {
    _coin = PrefsManager::GetInt(PrefsManager::CoinKey());
}

}  // namespace game
