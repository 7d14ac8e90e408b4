/*
 * Turns the JSON of a prefab or scene file into live objects in two stages. ParseTree checks the
 * document once and yields TreeNodes, so a badly shaped node is caught before its objects exist.
 * TreeBuild then walks those nodes through Build and Fill, which call each other for children.
 * References between objects are queued by Defer during the walk and set by ResolveRefs, which has
 * to run after the outermost Build. The RefScope passed along decides where paths start and where
 * problems are logged.
 */
#include "engine/assets/ObjectTree.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/FieldReader.h"
#include "engine/assets/Prefab.h"
#include "engine/assets/Resources.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"

namespace engine::detail {

using nlohmann::json;

namespace {

// Deeper than any hand-made file; stops a damaged one from exhausting the stack.
constexpr int MaxDepth = 256;
// Counts the prefabs on the build's stack, including the one Instantiate enters first. With 16
// there the next is refused, so an instantiated prefab can hold copies at most 15 levels deep.
constexpr std::size_t MaxPrefabNesting = 16;

// Other keys earn a warning, not a failure. Keys inside components and rectTransform are checked
// at build time instead, by what the component leaves unread.
const std::set<std::string, std::less<>> NodeKeys = {
    "name", "tag", "active", "transform", "rectTransform", "components", "children", "prefab"};
const std::set<std::string, std::less<>> TransformKeys = {"position", "rotation", "scale"};

struct Parser {
    const std::string& label;
    std::string& error;
    std::set<std::string>& reported;

    // Returns false so that ReadVec3 can pass it on; Node ignores the result and returns nullptr.
    bool Fail(const std::string& path, const std::string& problem) {
        error = "object '" + path + "': " + problem;
        return false;
    }

    // An absent or null key succeeds and leaves out empty, which Fill takes as "keep what is
    // there". With allowScalar one number fills all three axes: scale 2 gives (2, 2, 2).
    bool ReadVec3(const json& parent, const char* key, const std::string& path,
                  std::optional<glm::vec3>& out, bool allowScalar) {
        auto it = parent.find(key);
        if (it == parent.end() || it->is_null()) return true;
        glm::vec3 v;
        if (allowScalar && it->is_number()) {
            float f = 0.0f;
            if (!ToFloat(*it, f))
                return Fail(path, std::string("transform '") + key +
                                      "' must be a number within float range, not " + Shown(*it));
            out = glm::vec3(f);
            return true;
        }
        if (!ToVec(*it, 3, &v.x))
            return Fail(
                path, std::string("transform '") + key + "' must be [x, y, z], not " + Shown(*it));
        out = v;
        return true;
    }

    // Recurses for the children; a nullptr from any level ends the whole parse with error already
    // set. In text that came through ParseJson each child level costs two JSON levels, the array
    // and the object, so that limit stops a tree at about 128 nodes deep. The check here serves
    // documents handed over already parsed.
    std::unique_ptr<TreeNode> Node(const json& j, const std::string& parentPath,
                                   const std::string& defaultName, int depth) {
        std::string here = parentPath.empty() ? defaultName : parentPath + "/" + defaultName;
        if (depth > MaxDepth) {
            Fail(here, "nested more than " + std::to_string(MaxDepth) + " levels deep");
            return nullptr;
        }
        if (!j.is_object()) {
            Fail(here, std::string("a node must be an object, not ") + j.type_name());
            return nullptr;
        }
        auto node = std::make_unique<TreeNode>();
        node->name = defaultName;
        if (auto it = j.find("name"); it != j.end()) {
            if (!it->is_string()) {
                Fail(here, std::string("'name' must be a string, not ") + it->type_name());
                return nullptr;
            }
            node->name = it->get<std::string>();
            // Tells a written name from the default: BuildCopy prefers only a written one to the
            // prefab's own name.
            node->hasName = true;
        }
        node->path = parentPath.empty() ? node->name : parentPath + "/" + node->name;
        const std::string& path = node->path;

        for (auto& [key, value] : j.items())
            if (!NodeKeys.contains(key))
                Log::Warning(label + ": object '" + path + "': unknown key '" + key + "' ignored");

        if (auto it = j.find("tag"); it != j.end()) {
            if (!it->is_string()) {
                Fail(path, std::string("'tag' must be a string, not ") + it->type_name());
                return nullptr;
            }
            node->tag = it->get<std::string>();
        }
        if (auto it = j.find("active"); it != j.end()) {
            if (!it->is_boolean()) {
                Fail(path, std::string("'active' must be true or false, not ") + Shown(*it));
                return nullptr;
            }
            node->active = it->get<bool>();
        }
        if (auto it = j.find("prefab"); it != j.end()) {
            if (!it->is_string() || !Resources::IsSafePath(it->get_ref<const std::string&>())) {
                Fail(path, "'prefab' must be a resource path inside the assets folder, not " +
                               Shown(*it));
                return nullptr;
            }
            node->prefab = it->get<std::string>();
        }
        auto transform = j.find("transform");
        auto rect = j.find("rectTransform");
        // Checked per node only: a copy may still give "transform" over a prefab whose root uses
        // "rectTransform".
        if (transform != j.end() && rect != j.end()) {
            Fail(path, "has both 'transform' and 'rectTransform'");
            return nullptr;
        }
        if (transform != j.end()) {
            if (!transform->is_object()) {
                Fail(path,
                     std::string("'transform' must be an object, not ") + transform->type_name());
                return nullptr;
            }
            for (auto& [key, value] : transform->items())
                if (!TransformKeys.contains(key))
                    Log::Warning(label + ": object '" + path + "': unknown transform key '" + key +
                                 "' ignored");
            if (!ReadVec3(*transform, "position", path, node->position, false) ||
                !ReadVec3(*transform, "rotation", path, node->rotation, false) ||
                !ReadVec3(*transform, "scale", path, node->scale, true))
                return nullptr;
        }
        if (rect != j.end()) {
            if (!rect->is_object()) {
                Fail(path,
                     std::string("'rectTransform' must be an object, not ") + rect->type_name());
                return nullptr;
            }
            node->rectTransform = *rect;
        }
        if (auto it = j.find("components"); it != j.end()) {
            if (!it->is_array()) {
                Fail(path, std::string("'components' must be an array, not ") + it->type_name());
                return nullptr;
            }
            for (std::size_t i = 0; i < it->size(); ++i) {
                const json& c = (*it)[i];
                std::string at = "component " + std::to_string(i);
                if (!c.is_object()) {
                    Fail(path, at + " must be an object, not " + c.type_name());
                    return nullptr;
                }
                auto type = c.find("type");
                if (type == c.end() || !type->is_string() ||
                    type->get_ref<const std::string&>().empty()) {
                    Fail(path, at + " needs a \"type\" name");
                    return nullptr;
                }
                ComponentSpec spec;
                spec.type = type->get<std::string>();
                if (auto en = c.find("enabled"); en != c.end()) {
                    if (!en->is_boolean()) {
                        Fail(path, at + " (" + spec.type + "): 'enabled' must be true or false");
                        return nullptr;
                    }
                    spec.enabled = en->get<bool>();
                }
                // Kept: the type may be registered by the time a copy is made. Building
                // words the same line, so it is not logged twice.
                if (!ComponentRegistry::Has(spec.type)) {
                    std::string line = label + ": object '" + path + "': unknown component type '" +
                                       spec.type + "' skipped";
                    // The line holds no component index, so two unknown components of one type on
                    // the same object give a single warning.
                    if (reported.insert(line).second) Log::Warning(line);
                }
                spec.fields = c;
                node->components.push_back(std::move(spec));
            }
        }
        if (auto it = j.find("children"); it != j.end()) {
            if (!it->is_array()) {
                Fail(path, std::string("'children' must be an array, not ") + it->type_name());
                return nullptr;
            }
            for (const json& child : *it) {
                auto built = Node(child, path, "GameObject", depth + 1);
                if (!built) return nullptr;
                node->children.push_back(std::move(built));
            }
        }
        return node;
    }
};

std::string ReadLabel(const RefScope& scope) {
    return scope.label ? *scope.label : "<memory>";
}

}  // namespace

// The empty parent path makes the root's path its bare name. Pass the same reported set on in the
// build's RefScope, or the warnings given here are repeated.
std::unique_ptr<TreeNode> ParseTree(const json& node, const std::string& label,
                                    const std::string& defaultName, std::string& error,
                                    std::set<std::string>& reported) {
    Parser parser{label, error, reported};
    return parser.Node(node, "", defaultName, 0);
}

std::optional<json> ParseJson(std::string_view text, std::string& error) {
    std::optional<json> document;
    try {
        document = json::parse(text.begin(), text.end(), nullptr, true, true);
    } catch (const json::exception& e) {
        error = std::string("bad JSON: ") + e.what();
        return std::nullopt;
    }
    // Copying and printing values recurse, so a damaged file must not nest without end.
    std::vector<std::pair<const json*, int>> stack{{&*document, 0}};
    // Uses its own stack instead of recursion, so the check cannot itself exhaust the call stack.
    // The document is level 0: level 256 passes, 257 fails.
    while (!stack.empty()) {
        auto [j, depth] = stack.back();
        stack.pop_back();
        if (depth > MaxDepth) {
            error = "nested more than " + std::to_string(MaxDepth) + " levels deep";
            return std::nullopt;
        }
        if (j->is_structured())
            for (const auto& child : *j) stack.emplace_back(&child, depth + 1);
    }
    return document;
}

// Containers are printed only when they hold at most 8 plain values: [1, 2] appears as it is, nine
// numbers as "an array of 9". Longer text is cut to 57 bytes plus the dots, 60 in all.
std::string Shown(const json& j) {
    bool flat = !j.is_structured() ||
                (j.size() <= 8 &&
                 std::none_of(j.begin(), j.end(), [](const json& e) { return e.is_structured(); }));
    if (!flat) return j.is_array() ? "an array of " + std::to_string(j.size()) : "an object";
    std::string text = j.dump();
    if (text.size() > 60) text = text.substr(0, 57) + "...";
    return text;
}

std::string StemOf(const std::string& label) {
    std::string name = label.substr(label.find_last_of('/') + 1);
    // Longest first: with ".json" ahead, "Tip.prefab.json" would become "Tip.prefab". The strict
    // size test keeps a file called just ".json" from ending up with an empty name.
    for (const char* ext : {".prefab.json", ".scene.json", ".json"}) {
        std::string_view e(ext);
        if (name.size() > e.size() && name.compare(name.size() - e.size(), e.size(), e) == 0)
            return name.substr(0, name.size() - e.size());
    }
    return name;
}

// Leaves out untouched on failure. The range is tested in double, before the cast, because
// converting a value beyond float range is undefined.
bool ToFloat(const json& j, float& out) {
    if (!j.is_number()) return false;
    const double d = j.get<double>();
    if (!std::isfinite(d) || std::abs(d) > double(std::numeric_limits<float>::max())) return false;
    out = static_cast<float>(d);
    return true;
}

// The length must be exactly n, and out needs room for n floats. A bad element stops the loop with
// earlier ones already written, so callers must discard out on false.
bool ToVec(const json& j, int n, float* out) {
    if (!j.is_array() || j.size() != static_cast<std::size_t>(n)) return false;
    for (int i = 0; i < n; ++i)
        if (!ToFloat(j[i], out[i])) return false;
    return true;
}

// Takes three or four numbers, #RRGGBB or #RRGGBBAA. Alpha starts at 1 and stays so when only
// three parts are given. Numbers from an array are not clamped to 0..1.
std::optional<glm::vec4> ToColor(const json& j) {
    glm::vec4 c(1.0f);
    if (j.is_array() && j.size() == 3 && ToVec(j, 3, &c.x)) return c;
    if (j.is_array() && ToVec(j, 4, &c.x)) return c;
    if (!j.is_string()) return std::nullopt;
    const std::string& s = j.get_ref<const std::string&>();
    if (s.size() != 7 && s.size() != 9) return std::nullopt;
    if (s[0] != '#') return std::nullopt;
    if (!std::all_of(s.begin() + 1, s.end(), [](unsigned char ch) { return std::isxdigit(ch); }))
        return std::nullopt;
    // "#FF8000" splits into FF, 80 and 00, giving 1.0, about 0.502 and 0.0. At i = 3 the index 7
    // is past the 7 characters, so the loop ends and alpha stays 1.
    for (std::size_t i = 0; i * 2 + 1 < s.size(); ++i)
        c[static_cast<int>(i)] =
            static_cast<float>(std::stoi(s.substr(1 + i * 2, 2), nullptr, 16)) / 255.0f;
    return c;
}

// A root takes precedence over a scene. Under a root the empty path and "." mean the root itself;
// a scene gets them as written. A scope with neither finds nothing.
GameObject* RefScope::Resolve(std::string_view path) const {
    if (root) {
        if (path.empty() || path == ".") return root;
        return root->FindChild(path);
    }
    return scene ? scene->Find(path) : nullptr;
}

// A parent decides the scene and the scene argument is then ignored, which is why Fill can pass
// nullptr for children.
GameObject* CreateObject(const std::string& name, GameObject* parent, Scene* scene) {
    if (parent) {
        GameObject* go = GameObject::Create(name, parent->GetScene());
        go->SetParent(parent, false);
        return go;
    }
    return GameObject::Create(name, scene);
}

AwakeBatch::AwakeBatch() {
    Engine::Current().BeginAwakeBatch();
}
AwakeBatch::~AwakeBatch() {
    Engine::Current().EndAwakeBatch();
}

// The whole line is the key, without its level. A prefab's set outlives the build, so a second
// copy with the same problem logs nothing.
void TreeBuild::Report(const RefScope& scope, LogLevel level, const std::string& message) {
    std::string line = ReadLabel(scope) + ": " + message;
    if (scope.reported && !scope.reported->insert(line).second) return;
    Log::Write(level, line);
}

// The flag does not depend on the line being logged: a second Instantiate with the same unbound
// handler is silent, yet still fails.
void TreeBuild::Fail(const RefScope& scope, const std::string& message) {
    _failed = true;
    Report(scope, LogLevel::Error, message);
}

// Waits because the path may name an object not made yet, such as a later sibling. The scope is
// stored by value, as the caller's can be a local of Build or BuildCopy.
void TreeBuild::Defer(const RefScope& scope, std::string path, std::string where,
                      std::string typeName, std::function<bool(GameObject&)> bind, bool fatal) {
    _refs.push_back(
        {scope, std::move(path), std::move(where), std::move(typeName), std::move(bind), fatal});
}

// Goes on after a fatal problem, so one run logs them all; the caller learns of it through Failed.
void TreeBuild::ResolveRefs() {
    // Binding cannot add references, but take the list first all the same.
    auto refs = std::move(_refs);
    _refs.clear();
    for (auto& ref : refs) {
        GameObject* target = ref.scope.Resolve(ref.path);
        std::string problem;
        if (!target) {
            problem = ref.where + ": no object at '" + ref.path + "'";
        } else if (!ref.bind(*target)) {
            problem = ref.where + ": '" + ref.path + "' has no " + ref.typeName;
        }
        if (problem.empty()) continue;
        if (ref.fatal) {
            Fail(ref.scope, problem);
        } else {
            Report(ref.scope, LogLevel::Error, problem);
        }
    }
}

GameObject* TreeBuild::Build(const TreeNode& node, const RefScope& scope, GameObject* parent,
                             Scene* scene, const std::string* nameOverride) {
    if (!node.prefab.empty()) return BuildCopy(node, scope, parent, scene, nameOverride);
    GameObject* go = CreateObject(nameOverride ? *nameOverride : node.name, parent, scene);
    RefScope inner = scope;
    // Instantiate cannot name a root before the object exists, so the first object made becomes
    // it. Children inherit this scope, which keeps their paths starting at the top object and not
    // at themselves.
    if (!inner.root && !inner.scene) inner.root = go;
    Fill(node, *go, inner);
    return go;
}

// Fills one object twice: first from the prefab's tree, then from the node, so values given in the
// node win. Failures go through Report and not Fail, so a missing prefab costs this object while
// the rest is still built.
GameObject* TreeBuild::BuildCopy(const TreeNode& node, const RefScope& scope, GameObject* parent,
                                 Scene* scene, const std::string* nameOverride) {
    auto prefab = Resources::Load<Prefab>(node.prefab);
    if (!prefab) {
        Report(scope, LogLevel::Error,
               "object '" + node.path + "': no prefab at '" + node.prefab + "'; left out");
        return nullptr;
    }
    // If A holds B and B holds A, the stack is A, B when the inner A comes up, and it is left out.
    // The size limit ends chains the pointer comparison does not catch.
    if (std::find(_prefabs.begin(), _prefabs.end(), prefab.get()) != _prefabs.end() ||
        _prefabs.size() >= MaxPrefabNesting) {
        Report(scope, LogLevel::Error,
               "object '" + node.path + "': '" + node.prefab + "' would contain itself; left out");
        return nullptr;
    }
    _prefabs.push_back(prefab.get());
    const std::string& name = nameOverride   ? *nameOverride
                              : node.hasName ? node.name
                                             : prefab->Name();
    GameObject* go = CreateObject(name, parent, scene);
    // Paths written in the prefab's file start at this copy, and its problems carry the prefab's
    // label.
    RefScope own{&prefab->_label, &prefab->_reported, go, nullptr};
    Fill(*prefab->_root, *go, own);
    // Popped before the second pass: a node that copies Tip may also hold a child that copies Tip,
    // which is no loop.
    _prefabs.pop_back();
    // What this node adds to the copy belongs to the file that holds the node.
    RefScope outer = scope;
    if (!outer.root && !outer.scene) outer.root = go;
    Fill(node, *go, outer);
    return go;
}

// Empty optionals leave the object alone, so the second pass of BuildCopy overrides just what its
// node gives.
void TreeBuild::Fill(const TreeNode& node, GameObject& go, const RefScope& scope) {
    if (node.tag) go.SetTag(*node.tag);
    if (node.active) go.SetActive(*node.active);
    Transform& t = go.GetTransform();
    if (node.position) t.SetLocalPosition(*node.position);
    if (node.rotation) t.SetLocalEulerAngles(*node.rotation);
    if (node.scale) t.SetLocalScale(*node.scale);
    // Comes after the last use of t, since making a RectTransform replaces the plain transform,
    // and before the components, so they join an object that has its final one.
    if (node.rectTransform) ApplyRectTransform(node, go, scope);
    AddComponents(node, go, scope);
    for (auto& child : node.children) Build(*child, scope, &go, nullptr);
}

// A RectTransform may already be there, for instance from the first pass of BuildCopy; its fields
// are then read again and no second one is made.
void TreeBuild::ApplyRectTransform(const TreeNode& node, GameObject& go, const RefScope& scope) {
    static const std::string RectType = "RectTransform";
    Component* rect = &go.GetTransform();
    if (ComponentRegistry::NameOf(*rect) != RectType) {
        if (!ComponentRegistry::Has(RectType)) {
            Report(scope, LogLevel::Error,
                   "object '" + node.path +
                       "': 'rectTransform' needs the RectTransform type registered");
            return;
        }
        rect = ComponentRegistry::Create(RectType, go);
        if (!rect) return;
    }
    FieldReader reader(*node.rectTransform, *this, scope, go, RectType, node.path);
    try {
        rect->ReadFields(reader);
    } catch (const std::exception& e) {
        Report(scope, LogLevel::Error,
               "object '" + node.path + "': rectTransform could not be read: " + e.what());
    }
    for (auto& field : reader.UnreadFields())
        Report(scope, LogLevel::Warning,
               "object '" + node.path + "': field 'rectTransform." + field + "' is not used");
}

void TreeBuild::AddComponents(const TreeNode& node, GameObject& go, const RefScope& scope) {
    for (auto& spec : node.components) {
        // Unknown types stay in the tree: the registry may know them by now.
        Component* c =
            ComponentRegistry::Has(spec.type) ? ComponentRegistry::Create(spec.type, go) : nullptr;
        if (!c) {
            Report(
                scope, LogLevel::Warning,
                "object '" + node.path + "': unknown component type '" + spec.type + "' skipped");
            continue;
        }
        if (spec.enabled) c->SetEnabled(*spec.enabled);
        FieldReader reader(spec.fields, *this, scope, go, spec.type, node.path);
        // Called for their effect: both keys now count as read, otherwise each component would
        // warn that its type is not used.
        reader.Has("type");
        reader.Has("enabled");
        // Caught per component, so the ones after it are still made.
        try {
            c->ReadFields(reader);
        } catch (const std::exception& e) {
            Report(scope, LogLevel::Error,
                   "object '" + node.path + "': " + spec.type +
                       " could not read its fields: " + e.what());
        }
        for (auto& field : reader.UnreadFields())
            Report(
                scope, LogLevel::Warning,
                "object '" + node.path + "': field '" + spec.type + "." + field + "' is not used");
    }
}

}  // namespace engine::detail
