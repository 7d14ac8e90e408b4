#pragma once

#include <memory>
#include <string_view>

#include "engine/assets/Resources.h"

namespace game {

// The game's door to the engine's resource store. It counts every request, so tests can
// tell a cache hit of the game's own caches from a trip to the store.
class ResourceStore {
  public:
    template <class T>
    static std::shared_ptr<T> Load(std::string_view path) {
        ++_requests;
        return engine::Resources::Load<T>(path);
    }
    static long long Requests() { return _requests; }

  private:
    static inline long long _requests = 0;
};

}  // namespace game
