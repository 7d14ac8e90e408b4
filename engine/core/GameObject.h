#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace engine {

class Scene;
class Transform;

// A node of the scene graph. It owns its components and its children; the first
// component is always its Transform (a RectTransform for UI objects).
class GameObject final : public Object {
public:
    // A new active root object in the engine's active scene (or `scene` when given).
    static GameObject* Create(std::string name, Scene* scene = nullptr);
    // Deferred: freed with its children at the end of the frame.
    static void Destroy(Object* object);
    // First active object with this name in any loaded scene, or nullptr.
    static GameObject* Find(std::string_view name);

    ~GameObject() override;

    Transform& GetTransform() const { return *_transform; }
    Scene* GetScene() const { return _scene; }

    const std::string& Tag() const { return _tag; }
    void SetTag(std::string tag) { _tag = std::move(tag); }

    bool ActiveSelf() const { return _activeSelf; }
    bool ActiveInHierarchy() const;
    void SetActive(bool active);

    // Hierarchy (also reachable through the Transform).
    GameObject* Parent() const { return _parent; }
    std::size_t ChildCount() const { return _children.size(); }
    GameObject* Child(std::size_t index) const;
    const std::vector<std::unique_ptr<GameObject>>& Children() const { return _children; }
    // Child by path of names, "Panel/Buttons/Button1"; nullptr when any step is missing.
    GameObject* FindChild(std::string_view path) const;
    // Moves this object under `parent` (nullptr: to the root of its scene). With
    // `keepWorld` the world placement stays, otherwise the local placement does.
    void SetParent(GameObject* parent, bool keepWorld = true);
    int SiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    // The path from the root to this object, for logs and traces.
    std::string HierarchyPath() const;

    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto component = std::unique_ptr<T>(new T(std::forward<Args>(args)...));
        T* raw = component.get();
        if constexpr (std::is_base_of_v<Transform, T>) {
            ReplaceTransform(std::move(component));
        } else {
            Attach(std::move(component));
        }
        return raw;
    }
    // Adds a component made elsewhere (by the type registry of prefab loading).
    Component* AddComponent(std::unique_ptr<Component> component);

    template <class T>
    T* GetComponent() const {
        for (auto& c : _components)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroying()) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : _components)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroying()) out.push_back(t);
        return out;
    }
    // Depth first, this object included; inactive objects only when asked.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !ActiveInHierarchy()) return nullptr;
        if (auto* t = GetComponent<T>()) return t;
        for (auto& child : _children)
            if (auto* t = child->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }
    template <class T>
    T* GetComponentInParent() const {
        for (const GameObject* g = this; g; g = g->_parent)
            if (auto* t = g->GetComponent<T>()) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& Components() const { return _components; }

    // Survives scene loads: moves this root object into the persistent scene.
    void DontDestroyOnLoad();

private:
    friend class Scene;
    friend class Engine;
    friend class Component;
    friend class Lifecycle;

    explicit GameObject(std::string name);

    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !ActiveInHierarchy()) return;
        for (auto* t : GetComponents<T>()) out.push_back(t);
        for (auto& child : _children) child->CollectInChildren<T>(out, includeInactive);
    }

    void Attach(std::unique_ptr<Component> component);
    void ReplaceTransform(std::unique_ptr<Component> transform);
    void SetSceneRecursive(Scene* scene);
    // Runs lifecycle calls after the active-in-hierarchy state of this subtree changed.
    void PropagateActivation(bool nowActive);
    std::unique_ptr<GameObject> DetachFromOwner();

    std::string _tag = "Untagged";
    bool _activeSelf = true;
    Scene* _scene = nullptr;
    GameObject* _parent = nullptr;
    Transform* _transform = nullptr;
    std::vector<std::unique_ptr<Component>> _components;
    std::vector<std::unique_ptr<GameObject>> _children;
};

}  // namespace engine
