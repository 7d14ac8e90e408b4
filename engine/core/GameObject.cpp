/*
 * Keeps the object tree through ownership: an object sits in one owning list, its parent's
 * children or its scene's roots, and moving it means taking the unique_ptr out of one list and
 * putting it into another. Changes of structure, activation or components are reported to the
 * engine's Lifecycle once the pointers agree again, because callbacks may look at the tree. The
 * transform stays in component slot 0, which replacement and destruction both rely on.
 */
#include "engine/core/GameObject.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"

namespace engine {

namespace {

// Every part, empty ones included ("a/" is "a" and ""); an empty path has none.
std::vector<std::string_view> SplitPath(std::string_view path) {
    std::vector<std::string_view> parts;
    if (path.empty()) return parts;
    for (;;) {
        auto slash = path.find('/');
        // Without a further slash, substr takes the rest, so the last part needs no case of its
        // own.
        parts.push_back(path.substr(0, slash));
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return parts;
}

}  // namespace

GameObject::GameObject(std::string name) {
    SetName(std::move(name));
}

// Components go in reverse order of attachment, so the others can still reach the transform while
// they are destroyed.
GameObject::~GameObject() {
    // Children first, then components, the transform last.
    _children.clear();
    while (_components.size() > 1) _components.pop_back();
    _components.clear();
}

GameObject* GameObject::Create(std::string name, Scene* scene) {
    auto& engine = Engine::Current();
    Scene* target = scene ? scene : &engine.Scenes().TargetScene();
    auto owned = std::unique_ptr<GameObject>(new GameObject(std::move(name)));
    GameObject* go = owned.get();
    go->_scene = target;
    // The scene owns the object before its transform is added, because adding a component already
    // reports to Lifecycle.
    target->AddRoot(std::move(owned));
    go->AddComponent<Transform>();
    return go;
}

void GameObject::Destroy(Object* object) {
    // A second Destroy of the same object before the flush does nothing.
    if (!object || object->IsDestroying()) return;
    Engine::Current().QueueDestroy(object);
}

GameObject* GameObject::Find(std::string_view name) {
    auto* engine = Engine::TryCurrent();
    if (!engine) return nullptr;
    std::function<GameObject*(GameObject&)> search = [&](GameObject& go) -> GameObject* {
        // An inactive object hides its whole subtree, so a hit found from a root down is active in
        // the hierarchy without a check of its parents.
        if (!go.ActiveSelf() || go.IsDestroying()) return nullptr;
        if (go.Name() == name) return &go;
        for (auto& child : go._children)
            if (auto* hit = search(*child)) return hit;
        return nullptr;
    };
    for (Scene* scene : engine->Scenes().LoadedScenes()) {
        // A name with a slash is a path for the scene to resolve. If it leads to an inactive
        // object, the search moves on to the next scene.
        if (name.find('/') != std::string_view::npos) {
            if (auto* hit = scene->Find(name); hit && hit->ActiveInHierarchy()) return hit;
            continue;
        }
        for (auto& root : scene->Roots())
            if (auto* hit = search(*root)) return hit;
    }
    return nullptr;
}

bool GameObject::ActiveInHierarchy() const {
    for (const GameObject* g = this; g; g = g->_parent)
        if (!g->_activeSelf) return false;
    return true;
}

void GameObject::SetActive(bool active) {
    if (_activeSelf == active) return;
    bool was = ActiveInHierarchy();
    _activeSelf = active;
    bool now = ActiveInHierarchy();
    // Switching on a child under an inactive parent changes only its own flag: both states are
    // false, so no lifecycle calls follow.
    if (was != now) PropagateActivation(now);
}

void GameObject::PropagateActivation(bool nowActive) {
    Engine::Current().Life().ActivationChanged(*this, nowActive);
}

GameObject* GameObject::Child(std::size_t index) const {
    return index < _children.size() ? _children[index].get() : nullptr;
}

// The first child that matches a part is taken and never reconsidered: with two children "A" of
// which only the second holds "B", "A/B" finds nothing. An empty path returns this object, while
// "A/" returns nullptr.
GameObject* GameObject::FindChild(std::string_view path) const {
    const GameObject* at = this;
    for (auto part : SplitPath(path)) {
        if (part.empty()) return nullptr;
        const GameObject* next = nullptr;
        for (auto& child : at->_children) {
            if (child->Name() == part && !child->IsDestroying()) {
                next = child.get();
                break;
            }
        }
        if (!next) return nullptr;
        at = next;
    }
    return const_cast<GameObject*>(at);
}

// The caller becomes the sole owner, and dropping the result destroys this object and its subtree.
// The scene pointer is kept, so SetParent can put the object back among the roots of the same
// scene.
std::unique_ptr<GameObject> GameObject::DetachFromOwner() {
    if (_parent) {
        auto& siblings = _parent->_children;
        auto it = std::find_if(siblings.begin(), siblings.end(),
                               [&](auto& p) { return p.get() == this; });
        if (it == siblings.end()) return nullptr;
        auto owned = std::move(*it);
        siblings.erase(it);
        _parent = nullptr;
        return owned;
    }
    return _scene ? _scene->TakeRoot(this) : nullptr;
}

void GameObject::SetSceneRecursive(Scene* scene) {
    _scene = scene;
    for (auto& child : _children) child->SetSceneRecursive(scene);
}

void GameObject::SetParent(GameObject* parent, bool keepWorld) {
    if (parent == _parent) return;
    // Walking up from the new parent catches a move under this object's own subtree, which would
    // cut the ring off from the scene and leave it owning itself.
    for (GameObject* p = parent; p; p = p->_parent) {
        if (p == this) {
            Log::Error("GameObject::SetParent(): '" + Name() + "' cannot go under its own child");
            return;
        }
    }
    Transform& t = GetTransform();
    // World values depend on the present ancestors, so they are read before the object is
    // detached.
    glm::vec3 worldPos = t.Position();
    glm::quat worldRot = t.Rotation();
    glm::vec3 worldScale = t.LossyScale();
    bool was = ActiveInHierarchy();

    auto owned = DetachFromOwner();
    if (!owned) return;
    if (parent) {
        _parent = parent;
        parent->_children.push_back(std::move(owned));
        if (parent->_scene != _scene) SetSceneRecursive(parent->_scene);
    } else {
        _scene->AddRoot(std::move(owned));
    }
    if (keepWorld) {
        Transform* pt = parent ? &parent->GetTransform() : nullptr;
        glm::vec3 ps = pt ? pt->LossyScale() : glm::vec3(1.0f);
        // World scale 2 under a parent of scale 4 gives local scale 0.5. A parent axis of zero has
        // no inverse, so the world value is kept there.
        auto safeDiv = [](float a, float b) { return b != 0.0f ? a / b : a; };
        t._localPosition = pt ? pt->InverseTransformPoint(worldPos) : worldPos;
        t._localRotation = pt ? glm::normalize(glm::inverse(pt->Rotation()) * worldRot) : worldRot;
        t._localScale = {safeDiv(worldScale.x, ps.x), safeDiv(worldScale.y, ps.y),
                         safeDiv(worldScale.z, ps.z)};
        ++t._version;
        t.OnLocalChanged();
    }
    t.Reparented();
    t.OnParentChanged();
    bool now = ActiveInHierarchy();
    // An active object moved under an inactive parent goes from true to false here, although its
    // own flag is unchanged.
    if (was != now) PropagateActivation(now);
    Engine::Current().Life().HierarchyChanged(*this);
}

int GameObject::SiblingIndex() const {
    const auto& list = _parent ? _parent->_children : _scene->Roots();
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == this) return static_cast<int>(i);
    return -1;
}

void GameObject::SetSiblingIndex(int index) {
    auto& list = _parent ? _parent->_children : _scene->_roots;
    int from = SiblingIndex();
    if (from < 0) return;
    // Out-of-range indexes are accepted: a negative one means first, a too large one last.
    int to = std::clamp(index, 0, static_cast<int>(list.size()) - 1);
    if (to == from) return;
    auto owned = std::move(list[from]);
    list.erase(list.begin() + from);
    // The index counts positions after the removal: moving a to 2 in [a, b, c] gives [b, c, a].
    list.insert(list.begin() + to, std::move(owned));
    Engine::Current().Life().HierarchyChanged(*this);
}

void GameObject::SetAsLastSibling() {
    auto& list = _parent ? _parent->_children : _scene->_roots;
    SetSiblingIndex(static_cast<int>(list.size()) - 1);
}

std::string GameObject::HierarchyPath() const {
    std::string path = Name();
    for (const GameObject* g = _parent; g; g = g->_parent) path = g->Name() + "/" + path;
    return path;
}

void GameObject::Attach(std::unique_ptr<Component> component) {
    Component* c = component.get();
    c->_gameObject = this;
    _components.push_back(std::move(component));
    if (!_transform) _transform = dynamic_cast<Transform*>(c);
    // Comes last, since this can lead to Awake, which may use the owner, the component list and
    // the transform.
    Engine::Current().Life().Created(*c);
}

Component* GameObject::AddComponent(std::unique_ptr<Component> component) {
    if (!component) return nullptr;
    Component* raw = component.get();
    if (dynamic_cast<Transform*>(raw)) {
        ReplaceTransform(std::move(component));
    } else {
        Attach(std::move(component));
    }
    // Still valid after the move, because the component list now owns the same instance.
    return raw;
}

void GameObject::ReplaceTransform(std::unique_ptr<Component> transform) {
    // The unchecked cast relies on both AddComponent forms sending only Transforms here.
    auto* fresh = static_cast<Transform*>(transform.get());
    if (!_transform) {
        Attach(std::move(transform));
        return;
    }
    fresh->CopyPlacementFrom(*_transform);
    fresh->_gameObject = this;
    // Held until the method returns, so Lifecycle receives both the old and the new transform
    // alive. Swapping within the slot leaves the other components in their order.
    std::unique_ptr<Component> old = std::move(_components[0]);
    _components[0] = std::move(transform);
    _transform = fresh;
    Engine::Current().Life().TransformReplaced(*old, *fresh);
}

void GameObject::DontDestroyOnLoad() {
    GameObject* root = this;
    while (root->_parent) root = root->_parent;
    if (root != this)
        Log::Warning("GameObject::DontDestroyOnLoad(): '" + Name() +
                     "' is not a root; keeping its root");
    auto& persistent = Engine::Current().Scenes().Persistent();
    // Already persistent, so a repeated call changes nothing.
    if (root->_scene == &persistent) return;
    auto owned = root->DetachFromOwner();
    if (!owned) return;
    persistent.AddRoot(std::move(owned));
    // Descendants move along with their root, but each has its own scene pointer to update.
    root->SetSceneRecursive(&persistent);
    Engine::Current().Life().HierarchyChanged(*root);
}

}  // namespace engine
