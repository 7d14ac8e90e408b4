#pragma once

#include <memory>
#include <string>
#include <utility>

namespace engine {

class Object;

namespace detail {
// Shared between an object and every handle to it. The object clears `object` when it
// is freed, so a handle can never reach freed memory.
struct LifeToken {
    Object* object = nullptr;
};
}  // namespace detail

// Base of everything a handle can point at: game objects and components.
class Object {
  public:
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    const std::string& Name() const { return _name; }
    virtual void SetName(std::string name) { _name = std::move(name); }

    // True once Destroy was called; the object is freed at the end of the frame.
    bool IsDestroying() const { return _destroying; }

    const std::shared_ptr<detail::LifeToken>& Token() const { return _token; }

  protected:
    Object();
    void MarkDestroying() { _destroying = true; }
    friend class Engine;
    friend class GameObject;
    friend class Lifecycle;

  private:
    std::string _name;
    std::shared_ptr<detail::LifeToken> _token;
    bool _destroying = false;
};

// Weak reference to an Object (or subclass). Reads as empty once the target is freed.
template <class T>
class Handle {
  public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(T* target) {
        if (target) _token = static_cast<const Object*>(target)->Token();
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Handle(const Handle<U>& other) : Handle(other.Get()) {}

    T* Get() const {
        if (!_token || !_token->object) return nullptr;
        return static_cast<T*>(_token->object);
    }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }

    // Empty, or the target is being destroyed this frame.
    bool Alive() const {
        T* p = Get();
        return p && !static_cast<const Object*>(p)->IsDestroying();
    }

    template <class U>
    Handle<U> As() const {
        return Handle<U>(dynamic_cast<U*>(Get()));
    }

    void Reset() { _token.reset(); }

    friend bool operator==(const Handle& a, const Handle& b) { return a.Get() == b.Get(); }
    friend bool operator==(const Handle& a, const T* b) { return a.Get() == b; }

  private:
    std::shared_ptr<detail::LifeToken> _token;
};

}  // namespace engine
