#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "engine/core/Component.h"

namespace engine {

class GameObject;

// Component types by the names prefab and scene files use ("Image", "MeshRenderer").
// Each module registers its types from a plain function called at start-up (for example
// RegisterRenderComponents()); self-registering statics would be dropped by the linker
// from a static library nothing else references.
class ComponentRegistry {
  public:
    using Factory = std::function<std::unique_ptr<Component>()>;
    using Handler = std::function<void(Component&)>;

    template <class T>
    static void Register(std::string typeName) {
        static_assert(std::is_base_of_v<Component, T>, "only components can be registered");
        static_assert(std::is_default_constructible_v<T>,
                      "register a factory for types without a default constructor");
        RegisterFactory(std::move(typeName), typeid(T),
                        [] { return std::unique_ptr<Component>(std::make_unique<T>()); });
    }
    // Registering a name again replaces it (with a warning when the type differs, which
    // also forgets the old type's handlers).
    static void RegisterFactory(std::string typeName, std::type_index type, Factory make);

    // A method files may bind a button's click to by name, on a type registered before:
    //   RegisterHandler("OnNextBtnClick", &WinPanel::OnNextBtnClick);
    // Name the type where the method is inherited: RegisterHandler<WinPanel>("OnClose",
    // &Panel::OnClose).
    template <class T = void, class M>
    static void RegisterHandler(std::string handlerName, void (M::*method)()) {
        using Owner = std::conditional_t<std::is_void_v<T>, M, T>;
        static_assert(std::is_base_of_v<Component, Owner>, "handlers belong to components");
        static_assert(std::is_base_of_v<M, Owner>, "the method must be the type's own");
        RegisterHandlerFor(typeid(Owner), std::move(handlerName), [method](Component& c) {
            if (auto* owner = dynamic_cast<Owner*>(&c)) (owner->*method)();
        });
    }
    static void RegisterHandlerFor(std::type_index type, std::string handlerName, Handler handler);
    // The handler of the type named `typeName`, or nullptr.
    static const Handler* FindHandler(std::string_view typeName, std::string_view handlerName);
    // The handler names of a type, sorted (for messages).
    static std::vector<std::string> HandlerNames(std::string_view typeName);
    // The first live component on `object` whose exact type is registered as `typeName`.
    static Component* Find(const GameObject& object, std::string_view typeName);

    static bool Has(std::string_view typeName);
    // A new component of that type on `object`, as AddComponent would add it: a Transform
    // type (the UI's RectTransform) replaces the object's transform. Nullptr, with a log
    // line, for an unknown name.
    static Component* Create(std::string_view typeName, GameObject& object);
    // The name `component`'s exact type is registered under, or empty.
    static std::string NameOf(const Component& component);
    // Every registered name, sorted.
    static std::vector<std::string> Names();
    // Forgets every registration (tests).
    static void Reset();
};

}  // namespace engine
