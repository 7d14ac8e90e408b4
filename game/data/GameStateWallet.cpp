#include <algorithm>
#include <cstdint>
#include <limits>

#include "engine/core/Trace.h"
#include "game/data/GameShell.h"
#include "game/data/GameState.h"
#include "game/data/PrefsManager.h"

namespace game {

namespace {

// Coins are 32-bit: a sum past either end stays at that end instead of wrapping, so a
// repeated free-coins video can never turn the balance negative.
int SaturatedSum(int a, std::int64_t b) {
    constexpr std::int64_t Lo = std::numeric_limits<int>::min();
    constexpr std::int64_t Hi = std::numeric_limits<int>::max();
    return static_cast<int>(std::clamp(static_cast<std::int64_t>(a) + b, Lo, Hi));
}

}  // namespace

void GameState::InitPlayerData() {
    _coin = PrefsManager::GetInt(PrefsManager::CoinKey());
}

void GameState::AddCoin(int num) {
    const int before = ChangeCoin(SaturatedSum(_coin, num));
    PrefsManager::SetInt(PrefsManager::CoinKey(), _coin);
    TraceCoins(before);
}

void GameState::CostCoin(int num) {
    if (_coin < num) return;
    const int before = ChangeCoin(SaturatedSum(_coin, -static_cast<std::int64_t>(num)));
    PrefsManager::SetInt(PrefsManager::CoinKey(), _coin);
    TraceCoins(before);
}

int GameState::ChangeCoin(int balance) {
    const int before = _coin;
    _coin = balance;
    _shell.RefreshMoney();
    return before;
}

void GameState::TraceCoins(int before) const {
    engine::Trace::Emit("coins",
                        {{"balance", _coin}, {"delta", static_cast<std::int64_t>(_coin) - before}});
}

}  // namespace game
