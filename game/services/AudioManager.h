#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "game/services/Singleton.h"

namespace engine {
class AudioClip;
}

namespace game {

// Cache of sound clips by path.
class AudioManager : public Singleton<AudioManager> {
  public:
    // The clip at `path`, or nullptr. A remembered path (also a remembered miss) is not
    // asked again; with `cache` a fresh load, or its miss, is remembered.
    std::shared_ptr<engine::AudioClip> LoadAudio(std::string_view path, bool cache);

  private:
    friend class Singleton<AudioManager>;
    AudioManager() = default;

    std::map<std::string, std::shared_ptr<engine::AudioClip>, std::less<>> adDic;
};

}  // namespace game
