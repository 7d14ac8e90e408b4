#pragma once

#include <functional>
#include <string>
#include <vector>

#include "game/data/EquipData.h"
#include "game/data/MissionData.h"

namespace engine {
class GameObject;
}

namespace game {

class GameShell;

// The state of one run: coins, the gun in hand, the selected mission, the last mission's
// time and the two catalogues, with the wallet and catalogue operations over them. A
// plain object owned by the shell's game manager; it knows no panel and reaches the money
// bar, the dialog, the template cache and the loading bar through its shell.
class GameState {
  public:
    explicit GameState(GameShell& shell) : _shell(shell) {}
    GameState(const GameState&) = delete;
    GameState& operator=(const GameState&) = delete;

    // Index of the gun in hand in the gun catalogue; 0 at the start of every run, never
    // stored.
    int WaterGunIndex() const { return _waterGunIndex; }
    void SetWaterGunIndex(int index) { _waterGunIndex = index; }
    // The coin balance; changed only through the wallet below.
    int Coin() const { return _coin; }
    // Whole seconds the last won mission took.
    int MissionTime() const { return _missionTime; }
    void SetMissionTime(int seconds) { _missionTime = seconds; }
    // Read clamps the selected mission into the catalogue's range and keeps the clamped
    // value; write stores the value as given (the next read clamps it).
    int MissionIndex();
    void SetMissionIndex(int index) { _missionIndex = index; }
    // The raw stored value, as the next MissionIndex() read will see it.
    int RawMissionIndex() const { return _missionIndex; }

    const std::vector<EquipData>& EquipDatas() const { return _equipDatas; }
    const std::vector<MissionData>& MissionDatas() const { return _missionDatas; }

    // Wallet: the balance is read once at start; every change is shown on the money bar
    // and written through.
    void InitPlayerData();
    void AddCoin(int num);
    void CostCoin(int num);

    // Gun catalogue, built from the store once at start.
    void InitEquipData();
    // Buys gun `index` when it is not owned and the balance suffices; `action` (may be
    // empty) runs after a purchase.
    void BuyEquip(int index, const std::function<void()>& action);

    // Mission catalogue and rewards. The catalogue is filled from the stored open flags;
    // the first mission is opened (and stored as open) on every start.
    void InitMissionData();
    engine::GameObject* GetMissionPrefab(int index);
    void UnlockMission(int index);
    void NextMission();
    static void SetAllMission(const std::vector<std::string>& keys, bool isLock);
    int GetCurMissonIndex() const;
    // The four rewards of the selected mission; quality and accuracy draw anew each call.
    int GetRewardMissionEarn();
    int GetRewardQuality();
    int GetRewardAccuracy();
    int GetRewardTime();

  private:
    // The wallet's first two steps: the field changes, then the money bar shows it.
    // Returns the balance before.
    int ChangeCoin(int balance);
    // The `coins` trace event, after the balance is stored.
    void TraceCoins(int before) const;

    GameShell& _shell;
    int _waterGunIndex = 0;
    int _coin = 0;
    std::vector<EquipData> _equipDatas;
    std::vector<MissionData> _missionDatas;
    int _missionIndex = 0;
    int _missionTime = 0;
};

}  // namespace game
