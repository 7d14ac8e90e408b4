/*
 * Holds the state and services shared by the scenes. Start claims the instance, keeps its object
 * tree across scene loads and then assigns the fixed clips, which reaches only channels that
 * ReadFields has already filled. Templates and sprites pass through one cached loader, and sounds
 * through helpers that ignore an unset channel.
 */
#include "game/data/GameManager.h"

#include <algorithm>

#include "engine/assets/FieldReader.h"
#include "engine/assets/Prefab.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Sprite.h"
#include "game/data/Constants.h"
#include "game/services/AudioManager.h"
#include "game/services/ResourceStore.h"

namespace game {

engine::Handle<GameManager> GameManager::Instance;

namespace {

// Looks `path` up in `cache`; loads and (with `cache`) remembers it, misses included.
template <class T, class Map>
std::shared_ptr<T> CachedLoad(Map& dic, std::string_view path, bool cache) {
    // A stored null is a remembered miss and is returned without another load. The lookup happens
    // even when `cache` is false; that flag only governs storing.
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
    // An unset channel returns before the clip is even loaded.
    if (!channel) return;
    channel->SetClip(AudioManager::GetInstance().LoadAudio(path, true));
    // Set on every call because the channel is reused: a looping sound would otherwise leave the
    // next one looping too.
    channel->loop = isLoop;
    channel->Play();
}

// Starts whatever clip the channel already holds, so InitAudio has to run first for background,
// footstep and win sounds.
void Play(const engine::Handle<engine::AudioSource>& channel) {
    if (channel) channel->Play();
}

void Stop(const engine::Handle<engine::AudioSource>& channel) {
    if (channel) channel->Stop();
}

}  // namespace

void GameManager::Start() {
    if (!Instance) Instance = this;
    // The component may sit below the top of its tree, so climb to the topmost parent and keep the
    // whole tree.
    engine::GameObject* root = GetGameObject();
    while (root->Parent()) root = root->Parent();
    root->DontDestroyOnLoad();
    InitAudio();
}

void GameManager::ReadFields(engine::FieldReader& reader) {
    reader.ReadRef("audioSource", audioSource);
    reader.ReadRef("bgAudio", bgAudio);
    reader.ReadRef("uiAudio", uiAudio);
    reader.ReadRef("footAudio", footAudio);
    reader.ReadRef("winAudio", winAudio);
}

void GameManager::InitMissionData() {
    // The loop below indexes the catalogue up to MissionCount, so a differing row count must stop
    // the build.
    static_assert(MissionCatalogue.size() == Constants::MissionCount);
    auto& prefs = engine::Prefs::Instance();
    const std::string stem(ToString(PrefsType::Mission));
    // Written before the loop so that mission 0 already reads as open there, even with an empty
    // store.
    prefs.SetInt(stem + "0", 1);
    // Keeps a repeated call from appending the missions a second time.
    _missionDatas.clear();
    for (int i = 0; i < Constants::MissionCount; ++i) {
        // Only a stored 1 counts as open; an absent key falls back to 0, which is locked.
        bool open = prefs.GetInt(stem + std::to_string(i), 0) == 1;
        const auto& row = MissionCatalogue[static_cast<std::size_t>(i)];
        _missionDatas.emplace_back(open, std::string(row.name), row.stars);
    }
}

int GameManager::MissionIndex() {
    // Before the catalogue is filled the tables' own count bounds the index.
    int count =
        _missionDatas.empty() ? Constants::MissionCount : static_cast<int>(_missionDatas.size());
    // With 8 missions, 8 becomes 7 and -1 becomes 0. The result is written back, so later raw
    // reads see it as well.
    _missionIndex = std::clamp(_missionIndex, 0, count - 1);
    return _missionIndex;
}

engine::GameObject* GameManager::LoadPrefab(std::string_view path, bool cache) {
    // The template is shared through the cache, while each call instantiates a new object from it.
    auto prefab = CachedLoad<engine::Prefab>(goDic, path, cache);
    return prefab ? prefab->Instantiate() : nullptr;
}

std::shared_ptr<engine::Sprite> GameManager::LoadSprite(std::string_view path, bool cache) {
    return CachedLoad<engine::Sprite>(spDic, path, cache);
}

void GameManager::InitAudio() {
    SetChannelClip(bgAudio, Constants::PathAudio_MainBgm);
    SetChannelClip(footAudio, Constants::PathAudio_Footsteps);
    SetChannelClip(winAudio, Constants::PathAudio_Win);
}

void GameManager::PlayAudio(std::string_view path, bool isLoop) {
    PlayOn(audioSource, path, isLoop);
}
void GameManager::PlayUIAudio(std::string_view path, bool isLoop) {
    PlayOn(uiAudio, path, isLoop);
}
void GameManager::PlayBtnClickAudio() {
    PlayUIAudio(Constants::PathAudio_BtnClick, false);
}
void GameManager::PlayBGAudio() {
    Play(bgAudio);
}
void GameManager::StopBGAudio() {
    Stop(bgAudio);
}
void GameManager::PlayFootAudio() {
    Play(footAudio);
}
void GameManager::StopFootAudio() {
    Stop(footAudio);
}
void GameManager::PlayWinAudio() {
    Play(winAudio);
}
// Silences the general channel only; music, interface, footstep and win sounds carry on.
void GameManager::StopAudio() {
    Stop(audioSource);
}

void GameManager::Quit() {
    // Does nothing when no engine is running.
    if (auto* engine = engine::Engine::TryCurrent()) engine->RequestQuit();
}

}  // namespace game
