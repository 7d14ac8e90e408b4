/*
 * Holds one table for the whole process that maps a type name to a factory, the exact C++ type and
 * the type's named handlers. A type has to be registered before its handlers, which are attached
 * by C++ type, while lookups from asset files go by name. The table has no lock, so registering
 * must not overlap with other use from another thread.
 */
#include "engine/assets/ComponentRegistry.h"

#include <map>

#include "engine/assets/FieldReader.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace engine {

namespace {

// `type` links an entry to live components and to handler registration. The transparent comparison
// lets the maps be searched with a string_view without building a string.
struct Entry {
    std::type_index type;
    ComponentRegistry::Factory make;
    std::map<std::string, ComponentRegistry::Handler, std::less<>> handlers;
};

// A local static is made on the first call, so the table is ready even for code that runs during
// static initialisation.
std::map<std::string, Entry, std::less<>>& Entries() {
    static std::map<std::string, Entry, std::less<>> entries;
    return entries;
}

}  // namespace

void ComponentRegistry::RegisterFactory(std::string typeName, std::type_index type, Factory make) {
    if (typeName.empty() || !make) {
        Log::Error("ComponentRegistry::RegisterFactory(): a type needs a name and a factory");
        return;
    }
    auto& entries = Entries();
    if (auto it = entries.find(typeName); it != entries.end()) {
        if (it->second.type != type) {
            Log::Warning("ComponentRegistry::RegisterFactory(): '" + typeName + "' now makes " +
                         detail::TypeName(type) + " instead of " +
                         detail::TypeName(it->second.type));
            // The old handlers cast to the old type and would do nothing on the new one. When the
            // type is unchanged they are kept, so registering a module again loses nothing.
            it->second.handlers.clear();
        }
        it->second.type = type;
        it->second.make = std::move(make);
        return;
    }
    entries.emplace(std::move(typeName), Entry{type, std::move(make), {}});
}

// Walks the table in name order and stops at the first entry of this type. A type registered as
// both "A" and "B" therefore gets the handler under "A" only.
void ComponentRegistry::RegisterHandlerFor(std::type_index type, std::string handlerName,
                                           Handler handler) {
    for (auto& [name, entry] : Entries()) {
        if (entry.type != type) continue;
        if (handlerName.empty() || !handler) {
            Log::Error("ComponentRegistry::RegisterHandler(): a handler of '" + name +
                       "' needs a name and a function");
            return;
        }
        // A handler name used before on this type is replaced without a message.
        entry.handlers[std::move(handlerName)] = std::move(handler);
        return;
    }
    Log::Error("ComponentRegistry::RegisterHandler(): " + detail::TypeName(type) +
               " is not registered; register the type before its handler '" + handlerName + "'");
}

// The pointer leads into the table. It stops being valid when Reset runs or the name is given a
// different type, so a caller that keeps the handler should copy it.
const ComponentRegistry::Handler* ComponentRegistry::FindHandler(std::string_view typeName,
                                                                 std::string_view handlerName) {
    auto it = Entries().find(typeName);
    if (it == Entries().end()) return nullptr;
    auto h = it->second.handlers.find(handlerName);
    return h == it->second.handlers.end() ? nullptr : &h->second;
}

// An unknown type gives an empty list, the same as a type without handlers; Has tells them apart.
std::vector<std::string> ComponentRegistry::HandlerNames(std::string_view typeName) {
    std::vector<std::string> out;
    if (auto it = Entries().find(typeName); it != Entries().end())
        for (auto& [name, handler] : it->second.handlers) out.push_back(name);
    return out;
}

Component* ComponentRegistry::Find(const GameObject& object, std::string_view typeName) {
    auto it = Entries().find(typeName);
    if (it == Entries().end()) return nullptr;
    for (auto& c : object.Components()) {
        const Component& component = *c;  // typeid of a plain reference: no call inside it
        // Types must match exactly, so a component of a class derived from the registered one is
        // passed over, as is one already being destroyed.
        if (std::type_index(typeid(component)) == it->second.type && !c->IsDestroying())
            return c.get();
    }
    return nullptr;
}

bool ComponentRegistry::Has(std::string_view typeName) {
    return Entries().find(typeName) != Entries().end();
}

Component* ComponentRegistry::Create(std::string_view typeName, GameObject& object) {
    auto it = Entries().find(typeName);
    if (it == Entries().end()) {
        Log::Error("ComponentRegistry::Create(): no component type named '" +
                   std::string(typeName) + "'");
        return nullptr;
    }
    auto component = it->second.make();
    if (!component) {
        Log::Error("ComponentRegistry::Create(): the factory of '" + std::string(typeName) +
                   "' made nothing");
        return nullptr;
    }
    // The object takes ownership; the caller gets a plain pointer to the component.
    return object.AddComponent(std::move(component));
}

// A type registered under several names yields the first in sorted order.
std::string ComponentRegistry::NameOf(const Component& component) {
    std::type_index type = typeid(component);
    for (auto& [name, entry] : Entries())
        if (entry.type == type) return name;
    return {};
}

std::vector<std::string> ComponentRegistry::Names() {
    std::vector<std::string> out;
    for (auto& [name, entry] : Entries()) out.push_back(name);
    return out;
}

void ComponentRegistry::Reset() {
    Entries().clear();
}

}  // namespace engine
