#pragma once

// Internal to the assets module: the checked form of an object tree from a prefab or scene
// file, and the build that turns it into GameObjects.

#include <functional>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Log.h"

namespace engine {

class GameObject;
class Prefab;
class Scene;

namespace detail {

struct ComponentSpec {
    std::string type;
    std::optional<bool> enabled;
    nlohmann::json fields;  // the whole entry; "type" and "enabled" count as read
};

struct TreeNode {
    std::string name;
    bool hasName = false;
    std::optional<std::string> tag;
    std::optional<bool> active;
    std::optional<glm::vec3> position, rotation, scale;
    std::optional<nlohmann::json> rectTransform;
    std::vector<ComponentSpec> components;
    std::vector<std::unique_ptr<TreeNode>> children;
    std::string prefab;  // a copy of this prefab, when set
    std::string path;    // the object's path in its file, for messages
};

// The checked tree of one node, or nullptr with `error` set (the first problem found).
// Unknown component types are logged against `label` (and noted in `reported`).
std::unique_ptr<TreeNode> ParseTree(const nlohmann::json& node, const std::string& label,
                                    const std::string& defaultName, std::string& error,
                                    std::set<std::string>& reported);
// Parses text with comments allowed; nullopt with `error` set.
std::optional<nlohmann::json> ParseJson(std::string_view text, std::string& error);
// A value as log lines show it: short, and never a deep structure.
std::string Shown(const nlohmann::json& j);
// The name a file gives its root: "Prefab/UIPrefab/Tip.prefab.json" -> "Tip".
std::string StemOf(const std::string& label);

// A number that fits a float: finite and within its range (1e39 would become infinity).
bool ToFloat(const nlohmann::json& j, float& out);
// n such numbers in an array.
bool ToVec(const nlohmann::json& j, int n, float* out);
std::optional<glm::vec4> ToColor(const nlohmann::json& j);

// Where child references of one tree resolve and where its problems are reported.
struct RefScope {
    const std::string* label = nullptr;
    std::set<std::string>* reported = nullptr;  // each distinct problem is logged once
    GameObject* root = nullptr;                 // a prefab copy: paths start below it
    Scene* scene = nullptr;                     // a scene file: paths start at a root

    GameObject* Resolve(std::string_view path) const;
};

// One Instantiate or scene build: makes the objects, then sets every child reference.
class TreeBuild {
  public:
    // A node (and its children) under `parent`, or a root of `scene` when parent is null.
    // Nullptr when the node names a prefab that cannot be made.
    GameObject* Build(const TreeNode& node, const RefScope& scope, GameObject* parent, Scene* scene,
                      const std::string* nameOverride = nullptr);
    // Applies a node's fields, components and children to an existing object.
    void Fill(const TreeNode& node, GameObject& go, const RefScope& scope);
    void ResolveRefs();

    // A reference that cannot be set is logged; a `fatal` one also fails the build.
    void Defer(const RefScope& scope, std::string path, std::string where, std::string typeName,
               std::function<bool(GameObject&)> bind, bool fatal = false);
    void Report(const RefScope& scope, LogLevel level, const std::string& message);
    // Logs an error that makes the whole build fail (a scene then does not load).
    void Fail(const RefScope& scope, const std::string& message);
    bool Failed() const { return _failed; }

    void EnterPrefab(const Prefab* prefab) { _prefabs.push_back(prefab); }

  private:
    GameObject* BuildCopy(const TreeNode& node, const RefScope& scope, GameObject* parent,
                          Scene* scene, const std::string* nameOverride);
    void ApplyRectTransform(const TreeNode& node, GameObject& go, const RefScope& scope);
    void AddComponents(const TreeNode& node, GameObject& go, const RefScope& scope);

    struct PendingRef {
        RefScope scope;
        std::string path, where, typeName;
        std::function<bool(GameObject&)> bind;
        bool fatal = false;
    };
    std::vector<PendingRef> _refs;
    bool _failed = false;
    std::vector<const Prefab*> _prefabs;  // copies being made, outermost first
};

GameObject* CreateObject(const std::string& name, GameObject* parent, Scene* scene);

// Holds the engine's awake batch open for one build, however the build ends.
class AwakeBatch {
  public:
    AwakeBatch();
    ~AwakeBatch();
    AwakeBatch(const AwakeBatch&) = delete;
    AwakeBatch& operator=(const AwakeBatch&) = delete;
};

}  // namespace detail
}  // namespace engine
