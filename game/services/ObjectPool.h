#pragma once

#include <deque>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"
#include "game/services/Singleton.h"

namespace engine {
class GameObject;
}

namespace game {

// Reusable scene objects keyed by the resource path they were made from. The pool holds
// only idle (inactive) objects, as weak handles: a scene load may destroy an idle object,
// and such an entry is dropped when a spawn meets it, so it neither blocks reuse of its
// path nor makes the pool grow. Handed-out objects belong to their users.
//
// An object's key is its name. Objects the pool makes are named with their path; an
// object renamed after spawning returns under its new name.
class ObjectPool : public Singleton<ObjectPool> {
  public:
    // An active object of the kind made from `path`: the oldest idle one, reactivated where
    // it was recycled, or a new one. Nullptr when there is no template at `path`.
    engine::GameObject* SpawnObject(std::string_view path);
    // The same, attached under `parent` (world placement kept), at local position 0.
    engine::GameObject* SpawnObject(std::string_view path, engine::GameObject* parent);
    // The same, placed at world position `pos` with world rotation `qua`.
    engine::GameObject* SpawnObject(std::string_view path, glm::vec3 pos, glm::quat qua);

    // Deactivates `go` and files it at the back of its name's idle list. It is neither
    // moved nor detached. Recycle each spawned object at most once.
    void RecycleGo(engine::GameObject* go);
    // Recycles every object of the list in order, then empties the list.
    void RecycleGo(std::vector<engine::GameObject*>& gameObjects);
    void RecycleGo(std::vector<engine::Handle<engine::GameObject>>& gameObjects);

    // Idle entries filed under `key`, destroyed ones not yet dropped included.
    std::size_t IdleCount(std::string_view key) const;
    // Idle entries under every key (a long run checks the pool stops growing).
    std::size_t IdleTotal() const;

  private:
    friend class Singleton<ObjectPool>;
    ObjectPool() = default;

    std::map<std::string, std::deque<engine::Handle<engine::GameObject>>, std::less<>> _pool;
};

}  // namespace game
