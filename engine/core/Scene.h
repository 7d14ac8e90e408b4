#pragma once

#include "engine/core/GameObject.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// A scene owns its root objects.
class Scene {
public:
    explicit Scene(std::string name, bool persistent = false)
        : _name(std::move(name)), _persistent(persistent) {}
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    ~Scene();

    const std::string& Name() const { return _name; }
    bool IsPersistent() const { return _persistent; }
    // True while the scene is being built by an asynchronous load: its components
    // wake only when the load completes.
    bool IsBuilding() const { return _building; }

    const std::vector<std::unique_ptr<GameObject>>& Roots() const { return _roots; }
    GameObject* FindRoot(std::string_view name) const;
    // Finds by path from the roots: "Canvas/Panel/Button".
    GameObject* Find(std::string_view path) const;

private:
    friend class GameObject;
    friend class SceneManager;
    friend class Engine;

    void AddRoot(std::unique_ptr<GameObject> go);
    std::unique_ptr<GameObject> TakeRoot(GameObject* go);

    std::string _name;
    bool _persistent;
    bool _building = false;
    std::vector<std::unique_ptr<GameObject>> _roots;
};

}  // namespace engine
