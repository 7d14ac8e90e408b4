/*
 * Looks sound clips up in the cache before asking the resource store; a path loaded without
 * `cache` is not remembered and is loaded again next time.
 */
#include "game/services/AudioManager.h"

#include "engine/audio/AudioClip.h"
#include "game/services/ResourceStore.h"

namespace game {

std::shared_ptr<engine::AudioClip> AudioManager::LoadAudio(std::string_view path, bool cache) {
    if (auto it = adDic.find(path); it != adDic.end()) return it->second;
    auto clip = ResourceStore::Load<engine::AudioClip>(path);
    if (cache) adDic.emplace(std::string(path), clip);
    return clip;
}

}  // namespace game
