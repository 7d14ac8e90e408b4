/*
 * Looks up reward amounts in the constant tables by mission, with the index clamped first.
 */
#include "game/data/Rewards.h"

#include <algorithm>
#include <cstddef>

#include "engine/core/Random.h"
#include "game/data/Constants.h"

namespace game::Rewards {

namespace {

std::size_t Row(int mission) {
    return static_cast<std::size_t>(std::clamp(mission, 0, Constants::MissionCount - 1));
}

}  // namespace

int MissionEarn(int mission) {
    return Constants::MissonRewrd[Row(mission)];
}

int Bonus(int mission, engine::Random& random) {
    auto i = Row(mission);
    return random.Range(Constants::MissonTimeReward[i] - 20, Constants::MissonRewrd[i] + 20);
}

int Time(int mission, int missionTime) {
    auto i = Row(mission);
    int need = Constants::MissonNeedTime[i];
    // The quotient is 1 or 0: with a need of 60, a time of 45 gives 60 / 60 = 1 and 61 gives 60 /
    // 61 = 0.
    return Constants::MissonTimeReward[i] * (need / std::max(missionTime, need));
}

}  // namespace game::Rewards
