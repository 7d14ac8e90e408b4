#pragma once

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <set>
#include <string>
#include <string_view>

namespace engine {

class GameObject;

namespace detail {
struct TreeNode;
class TreeBuild;
}  // namespace detail

// A template of an object tree, loaded from "<path>.prefab.json" (Resources::Load<Prefab>).
//
// The file is one object node:
//   {
//     "name": "Panel",                  root default: the file's name; others "GameObject"
//     "tag": "Untagged",
//     "active": true,
//     "transform": {"position": [0, 0, 0], "rotation": [0, 0, 0], "scale": [1, 1, 1]},
//         rotation in Euler degrees (Z, then X, then Y); scale may be one number
//     "rectTransform": {"anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "pivot": [0.5, 0.5],
//                       "anchoredPosition": [0, 0], "sizeDelta": [100, 100],
//                       "rotation": [0, 0, 0], "scale": [1, 1, 1]},
//         instead of "transform": these are the fields of the component registered as
//         "RectTransform", which replaces the plain transform
//     "components": [{"type": "Image", "enabled": true, ...the component's fields}],
//         a Button's "onClick" lists handler calls of components in the same tree:
//         [{"target": "Panel", "component": "WinPanel", "handler": "OnNextBtnClick"}]
//     "children": [ ...object nodes ],
//     "prefab": "Prefab/UIPrefab/Tip"
//         optional: this node is a copy of that prefab; name, tag, active and the
//         transform fields given here override its root's, and the components and children
//         given here are added to it
//   }
// Every field is optional. The file may hold // and /* */ comments.
//
// Loading checks the whole tree: bad JSON or a node of the wrong shape logs one line naming
// the file and the problem and loads as nothing. A component type nobody registered is
// logged and skipped; the rest of the prefab still loads.
class Prefab {
  public:
    ~Prefab();
    Prefab(const Prefab&) = delete;
    Prefab& operator=(const Prefab&) = delete;

    // `label` names the source in log lines (the file, relative to the assets root).
    static std::shared_ptr<Prefab> Parse(std::string_view text, std::string label);
    static std::shared_ptr<Prefab> FromJson(const nlohmann::json& document, std::string label);

    // The root's name (without "(Clone)").
    const std::string& Name() const;
    const std::string& Label() const { return _label; }

    // A new copy, its root named "<name>(Clone)", under `parent` (local placement as in the
    // file) or a root of the scene being built / the active scene. The whole tree wakes
    // after it is complete and its child references are set: every Awake runs before any
    // OnEnable, and Start comes later, at the next frame's start-up. Nullptr when a handler
    // call in it cannot be bound (logged with the file and the object path).
    GameObject* Instantiate(GameObject* parent = nullptr) const;

  private:
    friend class detail::TreeBuild;
    Prefab(std::unique_ptr<detail::TreeNode> root, std::string label);

    std::unique_ptr<detail::TreeNode> _root;
    std::string _label;
    mutable std::set<std::string> _reported;  // problems already logged, once each
};

// Instantiate that tolerates a prefab that did not load (returns nullptr).
GameObject* Instantiate(const std::shared_ptr<Prefab>& prefab, GameObject* parent = nullptr);

}  // namespace engine
