#include "engine/core/Scene.h"

#include <algorithm>

namespace engine {

Scene::~Scene() {
    // Last root first, children before parents, matching how they were made.
    while (!_roots.empty()) _roots.pop_back();
}

GameObject* Scene::FindRoot(std::string_view name) const {
    for (auto& r : _roots)
        if (r->Name() == name && !r->IsDestroying()) return r.get();
    return nullptr;
}

GameObject* Scene::Find(std::string_view path) const {
    auto slash = path.find('/');
    // "Root/" names no object: names reach here from the host and scripts as well.
    if (slash != std::string_view::npos && slash + 1 == path.size()) return nullptr;
    GameObject* root = FindRoot(path.substr(0, slash));
    if (!root || slash == std::string_view::npos) return root;
    return root->FindChild(path.substr(slash + 1));
}

void Scene::AddRoot(std::unique_ptr<GameObject> go) { _roots.push_back(std::move(go)); }

std::unique_ptr<GameObject> Scene::TakeRoot(GameObject* go) {
    auto it = std::find_if(_roots.begin(), _roots.end(), [&](auto& p) { return p.get() == go; });
    if (it == _roots.end()) return nullptr;
    auto owned = std::move(*it);
    _roots.erase(it);
    return owned;
}

}  // namespace engine
