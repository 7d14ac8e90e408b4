/*
 * Turns a JSON array of handler calls into callbacks handed to `add`. Type and handler names are
 * checked against ComponentRegistry while the field is read, but finding the target object is
 * deferred to the build. A bad entry is reported and skipped, and the ones after it are still
 * read.
 */
#include <nlohmann/json.hpp>

#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/FieldReader.h"
#include "engine/assets/ObjectTree.h"

namespace engine {

namespace {

// Gives null both for a missing key and for a value that is not a string. The pointer refers to
// text inside `entry`, so it must not outlive the JSON.
const std::string* TextAt(const nlohmann::json& entry, const char* key) {
    auto it = entry.find(key);
    return it != entry.end() && it->is_string() ? &it->get_ref<const std::string&>() : nullptr;
}

std::string Listed(const std::vector<std::string>& names) {
    if (names.empty()) return " (it registers none)";
    std::string out = " (it has ";
    for (std::size_t i = 0; i < names.size(); ++i) out += (i ? ", " : "") + names[i];
    return out + ")";
}

}  // namespace

// False means the field is absent or not an array. True means the array was gone through, even if
// some of its entries failed.
bool FieldReader::ReadHandlers(std::string_view field,
                               std::function<void(std::function<void()>)> add) {
    const nlohmann::json* list = Find(field);
    if (!list) return false;
    if (!list->is_array()) {
        _build->Fail(*_scope, FieldLabel(field) + ": expected an array of handler calls, got " +
                                  list->type_name() + " " + detail::Shown(*list));
        return false;
    }
    for (std::size_t i = 0; i < list->size(); ++i) {
        const nlohmann::json& entry = (*list)[i];
        std::string where = FieldLabel(std::string(field) + "[" + std::to_string(i) + "]");
        const std::string* target = entry.is_object() ? TextAt(entry, "target") : nullptr;
        const std::string* type = entry.is_object() ? TextAt(entry, "component") : nullptr;
        const std::string* name = entry.is_object() ? TextAt(entry, "handler") : nullptr;
        if (!target || !type || !name) {
            _build->Fail(*_scope, where +
                                      ": a handler call needs \"target\", \"component\" and "
                                      "\"handler\" texts, got " +
                                      detail::Shown(entry));
            continue;
        }
        // FindHandler returns null for an unknown type too, so the type is checked first to give
        // each mistake its own message.
        if (!ComponentRegistry::Has(*type)) {
            _build->Fail(*_scope, where + ": no component type named '" + *type + "'");
            continue;
        }
        const ComponentRegistry::Handler* handler = ComponentRegistry::FindHandler(*type, *name);
        if (!handler) {
            _build->Fail(*_scope, where + ": " + *type + " has no handler '" + *name + "'" +
                                      Listed(ComponentRegistry::HandlerNames(*type)));
            continue;
        }
        // The lambda runs later, so it holds its own copies of the handler and the type name
        // instead of pointers into the registry and the JSON.
        _build->Defer(
            *_scope, *target, where, *type,
            [add, call = *handler, typeName = *type](GameObject& go) {
                Component* c = ComponentRegistry::Find(go, typeName);
                // The target exists but has no live component of that type; false tells the build
                // so, and `add` is not called.
                if (!c) return false;
                // The component may be destroyed before the callback fires. The handle is checked
                // at each call, and a dead one makes the call do nothing.
                add([owner = Handle<Component>(c), call] {
                    if (owner.Alive()) call(*owner);
                });
                return true;
            },
            true);
    }
    return true;
}

}  // namespace engine
