#include <algorithm>
#include <cstddef>

#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "game/data/Catalogues.h"
#include "game/data/Constants.h"
#include "game/data/GameShell.h"
#include "game/data/GameState.h"
#include "game/data/PrefsManager.h"
#include "game/data/Rewards.h"

namespace game {

namespace {

// The engine's seedable random (--seed); a fixed one where no engine runs.
engine::Random& Draws() {
    if (auto* e = engine::Engine::TryCurrent()) return e->GetRandom();
    static engine::Random fallback;
    return fallback;
}

int ClampMission(int index) {
    return std::clamp(index, 0, Constants::MissionCount - 1);
}

}  // namespace

void GameState::InitMissionData() {
    _missionDatas = Catalogues::LoadMissionDatas();
}

engine::GameObject* GameState::GetMissionPrefab(int index) {
    return _shell.LoadPrefab(Constants::PathMissions[static_cast<std::size_t>(ClampMission(index))],
                             true);
}

void GameState::UnlockMission(int index) {
    index = ClampMission(index);
    // Before the catalogue is built only the store learns of it.
    if (index < static_cast<int>(_missionDatas.size()))
        _missionDatas[static_cast<std::size_t>(index)].IsUnlock = true;
    PrefsManager::SetBool(PrefsManager::MissionKey(index), true);
}

void GameState::NextMission() {
    // Past the last mission the next read clamps back to it: it opens nothing new and
    // loads again.
    _missionIndex = MissionIndex() + 1;
    UnlockMission(MissionIndex());
    _shell.LoadSceneAsync(Constants::MainScene);
}

void GameState::SetAllMission(const std::vector<std::string>& keys, bool isLock) {
    for (const auto& key : keys) PrefsManager::SetBool(key, isLock);
}

int GameState::GetCurMissonIndex() const {
    return Catalogues::CurMissonIndex(_missionDatas);
}

int GameState::GetRewardMissionEarn() {
    return Rewards::MissionEarn(MissionIndex());
}
int GameState::GetRewardQuality() {
    return Rewards::Bonus(MissionIndex(), Draws());
}
int GameState::GetRewardAccuracy() {
    return Rewards::Bonus(MissionIndex(), Draws());
}
int GameState::GetRewardTime() {
    return Rewards::Time(MissionIndex(), _missionTime);
}

}  // namespace game
