#pragma once

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "game/data/Enums.h"
#include "game/data/GameShell.h"
#include "game/data/GameState.h"

namespace engine {
class AudioSource;
class Prefab;
}  // namespace engine

namespace game {

class Panel;
class MoneyBar;
class LoadingBar;
class TipDialog;

// The shell of a run: a component on the persistent root of the scene "Start". The first
// one that starts claims `Instance`, keeps its root across scene loads, loads the game
// state, initialises the panels and shows the main menu. It owns the run's GameState and
// the template and sprite caches; panels and sound channels come from the scene (a panel
// that the scene does not have is simply skipped).
//
// Panel states (which panel shows, which channel stops) are one table in GameManager.cpp.
class GameManager : public engine::Component, public GameShell {
  public:
    // The first game manager that started; never replaced while it lives.
    static engine::Handle<GameManager> Instance;

    GameManager();
    ~GameManager() override;

    // A mission to start as soon as the next game manager has started up, as if chosen in
    // the mission list (the command line's shortcut). Consumed by that start-up.
    static void RequestMissionOnStart(std::optional<int> mission);

    GameState& State() override { return _state; }

    PanelState GetPanelState() const override { return _panelState; }
    void SetPanelState(PanelState state) override;
    void LoadScene(std::string_view sceneName) override;
    void LoadSceneAsync(std::string_view sceneName) override;

    engine::GameObject* LoadPrefab(std::string_view path, bool cache) override;
    std::shared_ptr<engine::Sprite> LoadSprite(std::string_view path, bool cache) override;

    // Puts the background, footstep and win clips on their channels; plays nothing.
    void InitAudio();
    void PlayAudio(std::string_view path, bool isLoop) override;
    void PlayUIAudio(std::string_view path, bool isLoop) override;
    void PlayBtnClickAudio() override;
    void PlayBGAudio() override;
    void StopBGAudio() override;
    void PlayFootAudio() override;
    void StopFootAudio() override;
    void PlayWinAudio() override;
    void StopAudio() override;

    void RefreshMoney() override;
    void ShowTip(const TipRequest& request) override;
    void Quit() override;

    // Scene fields, all child paths: the channels "audioSource", "bgAudio", "uiAudio",
    // "footAudio", "winAudio" and the panels "startPanel", "moneyPanel",
    // "selectEquipPanel", "selectMissionPanel", "loadingPanel", "winPanel", "tipPanel".
    void ReadFields(engine::FieldReader& reader) override;

  protected:
    // The start-up order: claim, survive loads, load the state, panels' Init, main menu.
    void Start() override;
    void OnDestroy() override;

  private:
    engine::Handle<Panel> _startPanel;
    engine::Handle<MoneyBar> _moneyPanel;
    engine::Handle<Panel> _selectEquipPanel;
    engine::Handle<Panel> _selectMissionPanel;
    engine::Handle<LoadingBar> _loadingPanel;
    engine::Handle<Panel> _winPanel;
    engine::Handle<TipDialog> _tipPanel;

    PanelState _panelState = PanelState::MainMenu;
    GameState _state{*this};

    // General channel, one clip at a time (the spray sound).
    engine::Handle<engine::AudioSource> _audioSource;
    engine::Handle<engine::AudioSource> _bgAudio;
    engine::Handle<engine::AudioSource> _uiAudio;
    engine::Handle<engine::AudioSource> _footAudio;
    engine::Handle<engine::AudioSource> _winAudio;

    std::map<std::string, std::shared_ptr<engine::Prefab>, std::less<>> _goDic;
    std::map<std::string, std::shared_ptr<engine::Sprite>, std::less<>> _spDic;

    // The music and effects volumes of the settings on the five channels, as factors on
    // the volumes the scene gave them.
    void ApplyVolumes();
    int _settingsListener = 0;
    std::array<float, 5> _sceneVolumes{1.0f, 1.0f, 1.0f, 1.0f, 1.0f};

    static inline std::optional<int> _missionOnStart;
};

}  // namespace game
