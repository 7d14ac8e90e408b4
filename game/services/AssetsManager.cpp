/*
 * Creates scene objects from cached templates and passes unload requests on to the engine. The
 * placing overloads of CreateGameObjectByPrefab build on the one that takes just a path, so
 * lookup, logging and failure are handled in one place, and a missing template comes back as
 * nullptr from each of them.
 */
#include "game/services/AssetsManager.h"

#include "engine/assets/Prefab.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"

namespace game {

// Leaves `_assetsCache` as it is, so paths already asked for are still answered from the cache.
void AssetsManager::UnloadUnusedAssets() {
    engine::Resources::UnloadUnused();
}

engine::GameObject* AssetsManager::PrefabManager::CreateGameObjectByPrefab(std::string_view path) {
    // The template is shared through the cache, while each call makes a new object from it. A miss
    // is remembered too: later calls log again without asking the store.
    auto prefab = AssetsManager::GetInstance().GetAssets<engine::Prefab>(path);
    if (!prefab) {
        engine::Log::Warning("PrefabManager::CreateGameObjectByPrefab(): no template at '" +
                             std::string(path) + "'");
        return nullptr;
    }
    return prefab->Instantiate();
}

engine::GameObject* AssetsManager::PrefabManager::CreateGameObjectByPrefab(std::string_view path,
                                                                           glm::vec3 pos,
                                                                           glm::quat qua) {
    engine::GameObject* go = CreateGameObjectByPrefab(path);
    if (go) go->GetTransform().SetPositionAndRotation(pos, qua);
    return go;
}

engine::GameObject* AssetsManager::PrefabManager::CreateGameObjectByPrefab(
    std::string_view path, engine::GameObject* parent, glm::vec3 localPos, glm::quat localQua) {
    engine::GameObject* go = CreateGameObjectByPrefab(path);
    if (!go) return nullptr;
    // The order matters: attaching with the world placement kept rewrites the local values, so the
    // requested position and rotation are set afterwards. The scale is not set here.
    go->SetParent(parent, true);
    go->GetTransform().SetLocalPosition(localPos);
    go->GetTransform().SetLocalRotation(localQua);
    return go;
}

}  // namespace game
