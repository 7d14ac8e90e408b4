#pragma once

#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

namespace engine::render_detail {

// Active, enabled components of type T in every loaded scene, in scene and tree order.
template <class T>
std::vector<T*> ActiveComponents() {
    std::vector<T*> out;
    Engine* engine = Engine::TryCurrent();
    if (!engine) return out;
    for (Scene* scene : engine->Scenes().LoadedScenes()) {
        if (!scene || scene->IsBuilding()) continue;
        for (const auto& root : scene->Roots())
            for (T* c : root->GetComponentsInChildren<T>())
                if (c->Enabled()) out.push_back(c);
    }
    return out;
}

template <class T>
T* FirstActive() {
    auto all = ActiveComponents<T>();
    return all.empty() ? nullptr : all.front();
}

}  // namespace engine::render_detail
