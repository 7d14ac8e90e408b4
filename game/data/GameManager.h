#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "game/data/Enums.h"
#include "game/data/EquipData.h"
#include "game/data/MissionData.h"

namespace engine {
class AudioSource;
class GameObject;
class Prefab;
struct Sprite;
}  // namespace engine

namespace game {

class StartPanel;
class MoneyPanel;
class SelectEquipPanel;
class SelectMissionPanel;
class LoadingPanel;
class WinPanel;
class TipPanel;

// The one game-state object of a run: a component on the root of the menu interface in
// the scene "Start". The first one that starts claims `Instance` and survives all later
// scene loads, so the menus, the loading bar and the mission scene share its state.
// Panel references and audio channels come from the scene; the game manager owns the
// catalogues and the two template and sprite caches.
class GameManager : public engine::Component {
  public:
    // The first game manager that started; never replaced while it lives.
    static engine::Handle<GameManager> Instance;

    engine::Handle<StartPanel> startPanel;
    engine::Handle<MoneyPanel> moneyPanel;
    engine::Handle<SelectEquipPanel> selectEquipPanel;
    engine::Handle<SelectMissionPanel> selectMissionPanel;
    engine::Handle<LoadingPanel> loadingPanel;
    engine::Handle<WinPanel> winPanel;
    engine::Handle<TipPanel> tipPanel;

    PanelState panelState = PanelState::MainMenu;

    // General channel, one clip at a time (the spray sound).
    engine::Handle<engine::AudioSource> audioSource;
    engine::Handle<engine::AudioSource> bgAudio;
    engine::Handle<engine::AudioSource> uiAudio;
    engine::Handle<engine::AudioSource> footAudio;
    engine::Handle<engine::AudioSource> winAudio;

    // Index of the gun in hand in the gun catalogue; 0 at the start of every run.
    int WaterGunIndex() const { return _waterGunIndex; }
    void SetWaterGunIndex(int index) { _waterGunIndex = index; }
    // Coin balance; changed only through the wallet.
    int Coin() const { return _coin; }
    void SetCoin(int coin) { _coin = coin; }
    // Whole seconds the last won mission took.
    int MissionTime() const { return _missionTime; }
    void SetMissionTime(int seconds) { _missionTime = seconds; }
    // Read clamps the selected mission into the catalogue's range and keeps the clamped
    // value; write stores the value as given (the next read clamps it).
    int MissionIndex();
    void SetMissionIndex(int index) { _missionIndex = index; }
    // The raw stored value, as the next MissionIndex() read will see it.
    int RawMissionIndex() const { return _missionIndex; }

    std::vector<EquipData>& EquipDatas() { return _equipDatas; }
    std::vector<MissionData>& MissionDatas() { return _missionDatas; }

    // Fills the mission catalogue from the stored open flags; the first mission is
    // opened (and stored as open) on every start.
    void InitMissionData();

    // A new top-level object made from the template at `path`, or nullptr when there is
    // none. With `cache` a freshly loaded template (or the miss) is remembered.
    engine::GameObject* LoadPrefab(std::string_view path, bool cache);
    // The sprite at `path` (shared, not copied), or nullptr; `cache` as for LoadPrefab.
    std::shared_ptr<engine::Sprite> LoadSprite(std::string_view path, bool cache);

    // Puts the background, footstep and win clips on their channels; plays nothing.
    void InitAudio();
    void PlayAudio(std::string_view path, bool isLoop);
    void PlayUIAudio(std::string_view path, bool isLoop);
    void PlayBtnClickAudio();
    void PlayBGAudio();
    void StopBGAudio();
    void PlayFootAudio();
    void StopFootAudio();
    void PlayWinAudio();
    void StopAudio();

    // Ends the application. Nothing is saved here: every stored value is written through.
    void Quit();

    // The five channels from the scene file, as child references: "audioSource",
    // "bgAudio", "uiAudio", "footAudio", "winAudio".
    void ReadFields(engine::FieldReader& reader) override;

  protected:
    // Claims Instance when it is still empty and keeps the root across scene loads.
    void Start() override;

  private:
    int _waterGunIndex = 0;
    int _coin = 0;
    std::vector<EquipData> _equipDatas;
    std::vector<MissionData> _missionDatas;
    int _missionIndex = 0;
    int _missionTime = 0;
    std::map<std::string, std::shared_ptr<engine::Prefab>, std::less<>> goDic;
    std::map<std::string, std::shared_ptr<engine::Sprite>, std::less<>> spDic;
};

}  // namespace game
