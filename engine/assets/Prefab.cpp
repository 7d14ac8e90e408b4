/*
 * Loads a prefab's text or JSON into a checked tree and makes copies of it on demand. The tree
 * stays unchanged between copies; only the set of logged problems grows, and parsing and all later
 * copies share it.
 */
#include "engine/assets/Prefab.h"

#include "engine/assets/ObjectTree.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace engine {

Prefab::Prefab(std::unique_ptr<detail::TreeNode> root, std::string label)
    : _root(std::move(root)), _label(std::move(label)) {}

// Defined here because destroying the unique_ptr needs the full TreeNode type, which the header
// only declares.
Prefab::~Prefab() = default;

std::shared_ptr<Prefab> Prefab::Parse(std::string_view text, std::string label) {
    std::string error;
    auto document = detail::ParseJson(text, error);
    if (!document) {
        Log::Error(label + ": " + error);
        return nullptr;
    }
    return FromJson(*document, std::move(label));
}

std::shared_ptr<Prefab> Prefab::FromJson(const nlohmann::json& document, std::string label) {
    std::string error;
    std::set<std::string> reported;
    auto root = detail::ParseTree(document, label, detail::StemOf(label), error, reported);
    if (!root) {
        Log::Error(label + ": " + error);
        return nullptr;
    }
    auto prefab = std::shared_ptr<Prefab>(new Prefab(std::move(root), std::move(label)));
    // Carries over the warnings from parsing, so Instantiate does not repeat them.
    prefab->_reported = std::move(reported);
    return prefab;
}

const std::string& Prefab::Name() const {
    return _root->name;
}

GameObject* Prefab::Instantiate(GameObject* parent) const {
    // Declared first and so destroyed last: the batch closes after ResolveRefs has run and a
    // failed copy has been destroyed.
    detail::AwakeBatch batch;
    detail::TreeBuild build;
    build.EnterPrefab(this);
    detail::RefScope scope{&_label, &_reported, nullptr, nullptr};
    std::string name = Name() + "(Clone)";
    GameObject* go = build.Build(*_root, scope, parent, nullptr, &name);
    build.ResolveRefs();
    if (go && build.Failed()) {
        // Never woken: the batch passes over what is being destroyed.
        GameObject::Destroy(go);
        return nullptr;
    }
    return go;
}

GameObject* Instantiate(const std::shared_ptr<Prefab>& prefab, GameObject* parent) {
    return prefab ? prefab->Instantiate(parent) : nullptr;
}

}  // namespace engine
