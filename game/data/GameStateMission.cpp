#include "engine/core/Engine.h"
#include "game/data/Catalogues.h"
#include "game/data/GameState.h"
#include "game/data/Rewards.h"

namespace game {

void GameState::InitEquipData() {
    _equipDatas = Catalogues::LoadEquipDatas();
}

void GameState::InitMissionData() {
    _missionDatas = Catalogues::LoadMissionDatas();
}

int GameState::GetCurMissonIndex() const {
    return Catalogues::CurMissonIndex(_missionDatas);
}

int GameState::GetRewardMissionEarn() {
    return Rewards::MissionEarn(MissionIndex());
}
int GameState::GetRewardQuality() {
    return Rewards::Bonus(MissionIndex(), engine::Engine::Current().GetRandom());
}
int GameState::GetRewardAccuracy() {
    return Rewards::Bonus(MissionIndex(), engine::Engine::Current().GetRandom());
}
int GameState::GetRewardTime() {
    return Rewards::Time(MissionIndex(), _missionTime);
}

}  // namespace game
