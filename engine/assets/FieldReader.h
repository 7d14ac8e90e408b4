#pragma once

#include <cstddef>
#include <functional>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "engine/assets/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

namespace engine {

namespace detail {
class TreeBuild;
struct RefScope;
std::string TypeName(std::type_index type);
}  // namespace detail

// Typed access to one component's fields in a prefab or scene file, handed to
// Component::ReadFields while the object tree is being built.
//
// Every read checks the JSON type. A field of the wrong type logs one line naming the file,
// the object path and the field, and the field keeps its default; an absent (or null) field
// is simply absent. Value forms:
//   number            Float, Int (an integral number in int range)
//   bool, string      Bool, String
//   [x, y], [x, y, z], [x, y, z, w]                          Vec2, Vec3, Vec4
//   [r, g, b] or [r, g, b, a] in 0..1, "#RRGGBB" or "#RRGGBBAA"   Color
//   child reference   "Panel/Buttons/Button1" or {"ref": "..."}: a path from the root of
//                     the tree being built ("" is the root itself; in a scene file the
//                     path starts with a root object's name)
//   asset reference   "Sprites/StarIcon" or {"asset": "Sprites/StarIcon"}: a resource path
//                     loaded through Resources::Load<T>
class FieldReader {
  public:
    // `owner` names the component type in messages, `objectPath` the object in its file.
    FieldReader(const nlohmann::json& fields, detail::TreeBuild& build,
                const detail::RefScope& scope, GameObject& object, std::string owner,
                std::string objectPath);
    FieldReader(const FieldReader&) = delete;
    FieldReader& operator=(const FieldReader&) = delete;
    ~FieldReader();

    // Present and not null.
    bool Has(std::string_view field) const;

    float Float(std::string_view field, float fallback = 0.0f);
    int Int(std::string_view field, int fallback = 0);
    bool Bool(std::string_view field, bool fallback = false);
    std::string String(std::string_view field, std::string fallback = {});
    glm::vec2 Vec2(std::string_view field, glm::vec2 fallback = glm::vec2(0.0f));
    glm::vec3 Vec3(std::string_view field, glm::vec3 fallback = glm::vec3(0.0f));
    glm::vec4 Vec4(std::string_view field, glm::vec4 fallback = glm::vec4(0.0f));
    glm::vec4 Color(std::string_view field, glm::vec4 fallback = glm::vec4(1.0f));

    // Presence form: `value` changes only when the field is there with the right type.
    bool Read(std::string_view field, float& value);
    bool Read(std::string_view field, int& value);
    bool Read(std::string_view field, bool& value);
    bool Read(std::string_view field, std::string& value);
    bool Read(std::string_view field, glm::vec2& value);
    bool Read(std::string_view field, glm::vec3& value);
    bool Read(std::string_view field, glm::vec4& value);
    bool ReadColor(std::string_view field, glm::vec4& value);

    // Arrays of plain values; T is float, int, bool, std::string, glm::vec2, glm::vec3 or
    // glm::vec4. A wrong element type drops the whole array (logged) and keeps `values`.
    template <class T>
    bool ReadArray(std::string_view field, std::vector<T>& values);
    template <class T>
    std::vector<T> Array(std::string_view field) {
        std::vector<T> out;
        ReadArray(field, out);
        return out;
    }
    bool ReadColors(std::string_view field, std::vector<glm::vec4>& values);

    // A nested object: `read` runs with a reader over it. False when absent or not an object.
    bool Nested(std::string_view field, const std::function<void(FieldReader&)>& read);
    // An array of objects: `read` runs once per element. Returns how many elements ran.
    std::size_t ForEach(std::string_view field,
                        const std::function<void(FieldReader&, std::size_t index)>& read);

    // Child references, filled in once the whole tree exists and before any of it wakes,
    // so a reference may point forward. T is GameObject, Transform or a component type
    // (the first of that type on the object). The handles must stay where they are (a
    // member of the component) until the build finishes; ReadRefs sizes `targets` now.
    template <class T>
    bool ReadRef(std::string_view field, Handle<T>& target) {
        return DeferRef(field, detail::TypeName(typeid(T)), [&target](GameObject& go) {
            T* found = Pick<T>(go);
            if (found) target = Handle<T>(found);
            return found != nullptr;
        });
    }
    template <class T>
    bool ReadRefs(std::string_view field, std::vector<Handle<T>>& targets) {
        std::size_t count = 0;
        if (!CountRefs(field, count)) return false;
        targets.assign(count, Handle<T>());
        for (std::size_t i = 0; i < count; ++i) {
            DeferRefAt(field, i, detail::TypeName(typeid(T)), [&targets, i](GameObject& go) {
                T* found = Pick<T>(go);
                if (found) targets[i] = Handle<T>(found);
                return found != nullptr;
            });
        }
        return true;
    }

    // Calls of named component handlers in the tree being built, such as a button's clicks:
    //   [{"target": "WinPanel", "component": "WinPanel", "handler": "OnNextBtnClick"}, ...]
    // "target" is a child path as above; the handler is one the component type registered
    // (ComponentRegistry::RegisterHandler). Each call reaches `add` once the tree exists, in
    // file order, and does nothing once its component is gone. An unknown type or handler,
    // a missing object or one without that component fails the whole file's load.
    // Defined in FieldHandlers.cpp.
    bool ReadHandlers(std::string_view field, std::function<void(std::function<void()>)> add);

    // Asset references, loaded now through the resource cache. A miss logs the file, object
    // and field and leaves `target` empty.
    template <class T>
    bool ReadAsset(std::string_view field, std::shared_ptr<T>& target) {
        std::string path;
        if (!AssetPath(field, path)) return false;
        auto loaded = Resources::Load<T>(path);
        if (!loaded) ReportMissingAsset(field, path);
        target = std::move(loaded);
        return true;
    }
    // The resource path a field names, checked like ReadAsset's but not loaded: for a
    // component that loads what it needs later, if at all. False when the field is absent
    // or not a path (reported).
    bool ReadAssetPath(std::string_view field, std::string& path) { return AssetPath(field, path); }
    template <class T>
    std::shared_ptr<T> Asset(std::string_view field) {
        std::shared_ptr<T> out;
        ReadAsset(field, out);
        return out;
    }
    template <class T>
    bool ReadAssets(std::string_view field, std::vector<std::shared_ptr<T>>& targets) {
        std::vector<std::string> paths;
        if (!AssetPaths(field, paths)) return false;
        targets.clear();
        for (auto& path : paths) {
            auto loaded = Resources::Load<T>(path);
            if (!loaded) ReportMissingAsset(field, path);
            targets.push_back(std::move(loaded));
        }
        return true;
    }

    // The JSON of a field as written, or nullptr; for shapes the typed reads do not cover.
    const nlohmann::json* Raw(std::string_view field);
    // A problem the component found itself: one line naming file, object and field.
    void Error(std::string_view field, std::string_view problem);

    GameObject& Target() const { return *_object; }
    // The file being built (relative to the assets root) and the object's path in it.
    const std::string& File() const;
    const std::string& ObjectPath() const { return _objectPath; }
    // Fields present in the file that no read asked about (typos, usually).
    std::vector<std::string> UnreadFields() const;

  private:
    template <class T>
    static T* Pick(GameObject& go) {
        if constexpr (std::is_same_v<T, GameObject>) {
            return &go;
        } else if constexpr (std::is_same_v<T, Transform>) {
            return &go.GetTransform();
        } else {
            return go.GetComponent<T>();
        }
    }

    const nlohmann::json* Find(std::string_view field) const;
    template <class T>
    bool ReadValue(std::string_view field, T& value);
    void TypeError(std::string_view field, std::string_view expected, const nlohmann::json& got);
    bool DeferRef(std::string_view field, std::string typeName,
                  std::function<bool(GameObject&)> bind);
    bool CountRefs(std::string_view field, std::size_t& count);
    void DeferRefAt(std::string_view field, std::size_t index, std::string typeName,
                    std::function<bool(GameObject&)> bind);
    bool AssetPath(std::string_view field, std::string& path);
    bool AssetPaths(std::string_view field, std::vector<std::string>& paths);
    void ReportMissingAsset(std::string_view field, const std::string& path);
    std::string FieldLabel(std::string_view field) const;

    const nlohmann::json* _fields;
    detail::TreeBuild* _build;
    const detail::RefScope* _scope;
    GameObject* _object;
    std::string _owner;  // "Image", or "Image.material" inside a nested object
    std::string _objectPath;
    mutable std::vector<std::string> _asked;
};

}  // namespace engine
