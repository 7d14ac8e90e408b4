/*
 * Runs the menus, sound and scene changes around the missions. Start prepares state, settings,
 * channels and panels, then enters the main menu; from then on SetPanelState drives panel
 * visibility through the PanelStates table. LoadScene turns a scene name into a panel state and,
 * for the main scene, also starts the load. Channel and panel handles are tested before use, so a
 * scene may lack some of them. Volumes are scaled from the levels recorded in Start, by channel
 * position, so the channel lists in Start and ApplyVolumes must keep the same order.
 */
#include "game/shell/GameManager.h"

#include <array>
#include <utility>

#include "engine/assets/FieldReader.h"
#include "engine/assets/Prefab.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "engine/render/Sprite.h"
#include "game/ads/AdManager.h"
#include "game/data/Constants.h"
#include "game/data/Settings.h"
#include "game/services/AudioManager.h"
#include "game/services/ResourceStore.h"
#include "game/ui/Panel.h"

namespace game {

engine::Handle<GameManager> GameManager::Instance;

namespace {

// Which panels each state shows and which channel it stops:
//
//   state            start  shop  missions  money  win   stops
//   MainMenu         shown  -     -         shown  -     footsteps
//   Store            -      shown -         shown  -     footsteps
//   LevelSelections  -      -     shown     shown  -     footsteps
//   Mission          -      -     -         -      -     background music
//   Win              -      -     -         shown  shown footsteps
//   Pause            -      -     -         shown  -     footsteps
//
// The loading screen and the dialog are not driven by panel states.
enum class StoppedChannel { Footsteps, Music };
struct PanelStateRow {
    PanelState state;
    bool start, store, levels, money, win;
    StoppedChannel stops;
};
constexpr std::array<PanelStateRow, 6> PanelStates = {{
    {PanelState::MainMenu, true, false, false, true, false, StoppedChannel::Footsteps},
    {PanelState::Store, false, true, false, true, false, StoppedChannel::Footsteps},
    {PanelState::LevelSelections, false, false, true, true, false, StoppedChannel::Footsteps},
    {PanelState::Mission, false, false, false, false, false, StoppedChannel::Music},
    {PanelState::Win, false, false, false, true, true, StoppedChannel::Footsteps},
    {PanelState::Pause, false, false, false, true, false, StoppedChannel::Footsteps},
}};

// A state without a row gets the main menu's row, so a new PanelState needs its own entry in the
// table to show anything else.
const PanelStateRow& RowOf(PanelState state) {
    for (const auto& row : PanelStates)
        if (row.state == state) return row;
    return PanelStates[0];
}

void ShowIfPresent(const engine::Handle<Panel>& panel, bool shown) {
    if (auto* p = panel.Get()) p->SetPanelActive(shown);
}

// Looks `path` up in `dic`; loads and (with `cache`) remembers it, misses included.
template <class T, class Map>
std::shared_ptr<T> CachedLoad(Map& dic, std::string_view path, bool cache) {
    // A remembered entry is returned even when `cache` is false; the flag only decides whether a
    // fresh load is stored. A stored miss is returned as null without asking the store again.
    if (auto it = dic.find(path); it != dic.end()) return it->second;
    auto loaded = ResourceStore::Load<T>(path);
    if (cache) dic.emplace(std::string(path), loaded);
    return loaded;
}

void SetChannelClip(const engine::Handle<engine::AudioSource>& channel, std::string_view path) {
    if (channel) channel->SetClip(AudioManager::GetInstance().LoadAudio(path, true));
}

void PlayOn(const engine::Handle<engine::AudioSource>& channel, std::string_view path,
            bool isLoop) {
    // Without a channel the clip is not even loaded. Otherwise clip and loop flag are set before
    // Play, so playback starts with both in place.
    if (!channel) return;
    channel->SetClip(AudioManager::GetInstance().LoadAudio(path, true));
    channel->loop = isLoop;
    channel->Play();
}

void Play(const engine::Handle<engine::AudioSource>& channel) {
    if (channel) channel->Play();
}

void Stop(const engine::Handle<engine::AudioSource>& channel) {
    if (channel) channel->Stop();
}

}  // namespace

GameManager::GameManager() = default;
GameManager::~GameManager() = default;

// The request is static, so it can be made before any manager exists. An empty value withdraws a
// pending one.
void GameManager::RequestMissionOnStart(std::optional<int> mission) {
    _missionOnStart = mission;
}

void GameManager::Start() {
    if (!Instance) {
        Instance = this;
        GameShell::Register(*this);
    }
    // The channels and panels are named by child paths, so keeping the topmost parent keeps them
    // alive together with this component.
    engine::GameObject* root = GetGameObject();
    while (root->Parent()) root = root->Parent();
    root->DontDestroyOnLoad();

    // The panels read the state while they initialise, so it is loaded first.
    _state.InitPlayerData();
    _state.InitEquipData();
    _state.InitMissionData();
    Settings::Load();
    InitAudio();
    {
        // Records the scene's own volumes before ApplyVolumes first changes them; read later, they
        // would already contain a settings factor. An absent channel keeps the default 1.0.
        std::size_t i = 0;
        for (auto* channel : {&_bgAudio, &_audioSource, &_uiAudio, &_footAudio, &_winAudio}) {
            if (auto* a = channel->Get()) _sceneVolumes[i] = a->Volume();
            ++i;
        }
    }
    // The listener captures a handle instead of `this`, so a notification that finds the manager
    // destroyed does nothing.
    engine::Handle<GameManager> self(this);
    _settingsListener = Settings::AddListener([self](const Settings&) {
        if (auto* gm = self.Get()) gm->ApplyVolumes();
    });
    // The settings were loaded before the listener was added, so they are applied once by hand
    // here.
    ApplyVolumes();

    // The casts give the list one element type, Panel*. Init comes before the first SetPanelState
    // because that call already shows panels and sets the money bar's title.
    for (Panel* panel : {static_cast<Panel*>(_startPanel.Get()),
                         static_cast<Panel*>(_moneyPanel.Get()), _selectEquipPanel.Get(),
                         _selectMissionPanel.Get(), static_cast<Panel*>(_loadingPanel.Get()),
                         _winPanel.Get(), static_cast<Panel*>(_tipPanel.Get())})
        if (panel) panel->Init();

    SetPanelState(PanelState::MainMenu);

    // The exchange empties the request before acting on it, so a later manager does not start the
    // same mission again. The index is set before the load so that the scene finds the chosen
    // mission in the state.
    if (auto mission = std::exchange(_missionOnStart, std::nullopt)) {
        _state.SetMissionIndex(*mission);
        LoadScene(Constants::MainScene);
    }
}

void GameManager::OnDestroy() {
    Settings::RemoveListener(_settingsListener);
    // Only the registered shell unregisters itself; the end of another manager leaves the current
    // one in place.
    if (GameShell::Current() == this) GameShell::Unregister();
}

void GameManager::ReadFields(engine::FieldReader& reader) {
    reader.ReadRef("audioSource", _audioSource);
    reader.ReadRef("bgAudio", _bgAudio);
    reader.ReadRef("uiAudio", _uiAudio);
    reader.ReadRef("footAudio", _footAudio);
    reader.ReadRef("winAudio", _winAudio);
    reader.ReadRef("startPanel", _startPanel);
    reader.ReadRef("moneyPanel", _moneyPanel);
    reader.ReadRef("selectEquipPanel", _selectEquipPanel);
    reader.ReadRef("selectMissionPanel", _selectMissionPanel);
    reader.ReadRef("loadingPanel", _loadingPanel);
    reader.ReadRef("winPanel", _winPanel);
    reader.ReadRef("tipPanel", _tipPanel);
}

void GameManager::SetPanelState(PanelState state) {
    // Every change, also to the current state, asks the host for an interstitial and a
    // banner.
    AdManager::ShowNative();
    AdManager::ShowBanner();
    // Stored before the panels change, so a panel that asks for the state while being shown gets
    // the new one.
    _panelState = state;
    const PanelStateRow& row = RowOf(state);
    ShowIfPresent(_startPanel, row.start);
    ShowIfPresent(_selectEquipPanel, row.store);
    ShowIfPresent(_selectMissionPanel, row.levels);
    ShowIfPresent(_moneyPanel, row.money);
    ShowIfPresent(_winPanel, row.win);
    if (auto* bar = _moneyPanel.Get()) bar->SetMenuTitle(state);
    // Mission stops the music and leaves the footstep channel alone; the other states do the
    // reverse. Footsteps are stopped on the first manager's channel, and on this one's only when
    // there is no first manager.
    if (row.stops == StoppedChannel::Music) {
        StopBGAudio();
    } else if (auto* first = Instance.Get()) {
        first->StopFootAudio();
    } else {
        StopFootAudio();
    }
    engine::Trace::Emit("panel_state", {{"state", std::string(ToString(state))}});
}

void GameManager::LoadScene(std::string_view sceneName) {
    if (sceneName == Constants::MainScene) {
        SetPanelState(PanelState::Mission);
        LoadSceneAsync(Constants::MainScene);
        return;
    }
    // "Start" and any unknown name show the menus over whatever scene is loaded.
    SetPanelState(PanelState::MainMenu);
}

// Leaves the panel state as it is; LoadScene sets that before calling here.
void GameManager::LoadSceneAsync(std::string_view sceneName) {
    if (auto* bar = _loadingPanel.Get()) {
        bar->LoadSceneAsync(sceneName);
        return;
    }
    // No loading screen in this scene: the load still runs, only without a bar.
    if (!engine::Engine::Current().Scenes().LoadSceneAsync(std::string(sceneName)))
        engine::Log::Error("GameManager::LoadSceneAsync(): no scene \"" + std::string(sceneName) +
                           "\"");
}

// The cache holds the template, not the copy, so each successful call makes a new object. A path
// without a template gives null.
engine::GameObject* GameManager::LoadPrefab(std::string_view path, bool cache) {
    auto prefab = CachedLoad<engine::Prefab>(_goDic, path, cache);
    return prefab ? prefab->Instantiate() : nullptr;
}

std::shared_ptr<engine::Sprite> GameManager::LoadSprite(std::string_view path, bool cache) {
    return CachedLoad<engine::Sprite>(_spDic, path, cache);
}

// The general and UI channels are left out because PlayOn sets their clip at each play.
void GameManager::InitAudio() {
    SetChannelClip(_bgAudio, Constants::PathAudio_MainBgm);
    SetChannelClip(_footAudio, Constants::PathAudio_Footsteps);
    SetChannelClip(_winAudio, Constants::PathAudio_Win);
}

void GameManager::ApplyVolumes() {
    const Settings& s = Settings::Current();
    std::size_t i = 0;
    for (auto* channel : {&_bgAudio, &_audioSource, &_uiAudio, &_footAudio, &_winAudio}) {
        // Index 0 is the music channel, the other four follow the effects volume. Multiplying the
        // recorded volume keeps repeated changes from adding up: 0.8 from the scene at effects 0.5
        // gives 0.4, and back at 1.0 gives 0.8 again.
        float factor = i == 0 ? s.musicVolume : s.effectsVolume;
        if (auto* a = channel->Get()) a->SetVolume(_sceneVolumes[i] * factor);
        ++i;
    }
}

void GameManager::PlayAudio(std::string_view path, bool isLoop) {
    PlayOn(_audioSource, path, isLoop);
}
void GameManager::PlayUIAudio(std::string_view path, bool isLoop) {
    PlayOn(_uiAudio, path, isLoop);
}
// Shares the UI channel, so a click replaces the clip that channel held.
void GameManager::PlayBtnClickAudio() {
    PlayUIAudio(Constants::PathAudio_BtnClick, false);
}
// Plays the clip InitAudio put on the channel, as PlayFootAudio and PlayWinAudio do on theirs.
void GameManager::PlayBGAudio() {
    Play(_bgAudio);
}
void GameManager::StopBGAudio() {
    Stop(_bgAudio);
}
void GameManager::PlayFootAudio() {
    Play(_footAudio);
}
void GameManager::StopFootAudio() {
    Stop(_footAudio);
}
void GameManager::PlayWinAudio() {
    Play(_winAudio);
}
void GameManager::StopAudio() {
    Stop(_audioSource);
}

void GameManager::RefreshMoney() {
    if (auto* bar = _moneyPanel.Get()) bar->RefreshMoney();
}

void GameManager::ShowTip(const TipRequest& request) {
    if (auto* tip = _tipPanel.Get()) {
        tip->ShowPanel(request);
        return;
    }
    engine::Log::Warning("GameManager::ShowTip(): no tip panel; \"" + request.title +
                         "\" not shown");
}

void GameManager::Quit() {
    if (auto* engine = engine::Engine::TryCurrent()) engine->RequestQuit();
}

}  // namespace game
