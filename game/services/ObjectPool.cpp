/*
 * Reuses deactivated objects instead of creating new ones, with one queue of idle objects per
 * name. SpawnObject takes from the queue for its path or creates an object through PrefabManager,
 * and RecycleGo deactivates an object and queues it. The link between the two is the object's
 * name, which is set to the path at creation.
 */
#include "game/services/ObjectPool.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "game/services/AssetsManager.h"

namespace game {

engine::GameObject* ObjectPool::SpawnObject(std::string_view path) {
    if (auto it = _pool.find(path); it != _pool.end()) {
        auto& idle = it->second;
        // Idle objects destroyed meanwhile (a scene load) are dropped as they are met.
        while (!idle.empty() && !idle.front().Alive()) idle.pop_front();
        if (!idle.empty()) {
            // Taken from the front while RecycleGo adds at the back, so the object idle longest
            // goes first. It returns with the parent and placement it had when recycled.
            engine::GameObject* go = idle.front().Get();
            idle.pop_front();
            go->SetActive(true);
            return go;
        }
    }
    engine::GameObject* go =
        AssetsManager::PrefabManager::GetInstance().CreateGameObjectByPrefab(path);
    if (!go) return nullptr;
    // RecycleGo files the object under this name, so renaming a spawned object would put it in
    // another queue and later spawns of this path would miss it.
    go->SetName(std::string(path));
    go->SetActive(true);
    return go;
}

engine::GameObject* ObjectPool::SpawnObject(std::string_view path, engine::GameObject* parent) {
    engine::GameObject* go = SpawnObject(path);
    if (!go) return nullptr;
    go->SetParent(parent, true);
    // Only the local position is reset; a reused object keeps its earlier rotation and scale.
    go->GetTransform().SetLocalPosition(glm::vec3(0.0f));
    return go;
}

engine::GameObject* ObjectPool::SpawnObject(std::string_view path, glm::vec3 pos, glm::quat qua) {
    engine::GameObject* go = SpawnObject(path);
    if (go) go->GetTransform().SetPositionAndRotation(pos, qua);
    return go;
}

void ObjectPool::RecycleGo(engine::GameObject* go) {
    if (!go) {
        engine::Log::Warning("ObjectPool::RecycleGo(): no object");
        return;
    }
    go->SetActive(false);
    auto it = _pool.find(go->Name());
    if (it == _pool.end())
        it = _pool.emplace(go->Name(), std::deque<engine::Handle<engine::GameObject>>{}).first;
    it->second.emplace_back(go);
}

void ObjectPool::RecycleGo(std::vector<engine::GameObject*>& gameObjects) {
    // A null entry logs a warning and the rest are still recycled. The list is emptied so the
    // caller keeps no pointers to pooled objects.
    for (engine::GameObject* go : gameObjects) RecycleGo(go);
    gameObjects.clear();
}

void ObjectPool::RecycleGo(std::vector<engine::Handle<engine::GameObject>>& gameObjects) {
    // Objects destroyed meanwhile are skipped without a warning, unlike null entries in the raw
    // pointer list.
    for (auto& go : gameObjects)
        if (go) RecycleGo(go.Get());
    gameObjects.clear();
}

std::size_t ObjectPool::IdleCount(std::string_view key) const {
    auto it = _pool.find(key);
    // Counts queue entries, including objects destroyed since they were recycled, until
    // SpawnObject meets and drops them.
    return it == _pool.end() ? 0 : it->second.size();
}

std::size_t ObjectPool::IdleTotal() const {
    std::size_t n = 0;
    for (const auto& [key, idle] : _pool) n += idle.size();
    return n;
}

}  // namespace game
