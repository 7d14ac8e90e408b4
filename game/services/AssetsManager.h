#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>

#include "game/services/ResourceStore.h"
#include "game/services/Singleton.h"

namespace engine {
class GameObject;
class Prefab;
}  // namespace engine

namespace game {

// Cache of resources of any kind by path. A path is asked of the store once, whatever
// kind is asked for later: a hit of another kind, like a remembered miss, reads as nothing.
class AssetsManager : public Singleton<AssetsManager> {
  public:
    template <class T>
    std::shared_ptr<T> GetAssets(std::string_view path) {
        if (auto it = _assetsCache.find(path); it != _assetsCache.end()) {
            if (it->second.type != std::type_index(typeid(T))) return nullptr;
            return std::static_pointer_cast<T>(it->second.resource);
        }
        std::shared_ptr<T> loaded = ResourceStore::Load<T>(path);
        _assetsCache.emplace(std::string(path), Entry{typeid(T), loaded});
        return loaded;
    }

    // Asks the resource store to release what nothing references any more.
    void UnloadUnusedAssets();

    std::size_t CachedCount() const { return _assetsCache.size(); }

    // Makes scene objects from templates held in the AssetsManager cache.
    class PrefabManager : public Singleton<PrefabManager> {
      public:
        // A new top-level object made from the template at `path` (with the template's
        // own placement), or nullptr with a log line when there is no template there.
        engine::GameObject* CreateGameObjectByPrefab(std::string_view path);
        // The same, then placed at world position `pos` with world rotation `qua`.
        engine::GameObject* CreateGameObjectByPrefab(std::string_view path, glm::vec3 pos,
                                                     glm::quat qua);
        // The same, attached under `parent` keeping its world placement, then given the
        // local position and rotation.
        engine::GameObject* CreateGameObjectByPrefab(std::string_view path,
                                                     engine::GameObject* parent, glm::vec3 localPos,
                                                     glm::quat localQua);

      private:
        friend class Singleton<PrefabManager>;
        PrefabManager() = default;
    };

    class SpriteManager : public Singleton<SpriteManager> {
      private:
        friend class Singleton<SpriteManager>;
        SpriteManager() = default;
    };

  private:
    friend class Singleton<AssetsManager>;
    AssetsManager() = default;

    struct Entry {
        std::type_index type;
        std::shared_ptr<void> resource;
    };
    std::map<std::string, Entry, std::less<>> _assetsCache;
};

}  // namespace game
