#pragma once

namespace engine {
class Random;
}

namespace game {

// The four rewards a won mission pays, for mission `mission` (clamped into 0 .. 7).
namespace Rewards {

// The mission's fixed reward: MissonRewrd[mission].
int MissionEarn(int mission);
// A quality or accuracy bonus: uniform in [MissonTimeReward - 20, MissonRewrd + 20).
// Every call draws anew from `random`.
int Bonus(int mission, engine::Random& random);
// The time bonus: all of MissonTimeReward when the mission took at most MissonNeedTime
// whole seconds, nothing when slower (integer division, as the win panel always paid it).
int Time(int mission, int missionTime);

}  // namespace Rewards

}  // namespace game
