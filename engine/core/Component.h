#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "engine/core/Lifecycle.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace engine {

class GameObject;
class Transform;
class Engine;
class FieldReader;

// A behaviour attached to a GameObject. Lifecycle, in order (Lifecycle.h has the table
// of transitions, and is the only code that makes them):
//   Awake       once, when created on an active object (or when the object first
//               becomes active); all objects of a freshly built tree wake before any
//               of them is enabled
//   OnEnable    each time it becomes enabled and active in the hierarchy
//   Start       once, before its first FixedUpdate/Update
//   FixedUpdate every fixed step; Update and LateUpdate every frame
//   OnDisable   each time it stops being enabled and active
//   OnDestroy   once, when freed at the end of the frame Destroy was called in
class Component : public Object {
  public:
    ~Component() override;

    GameObject* GetGameObject() const { return _gameObject; }
    Transform& GetTransform() const;

    bool Enabled() const { return _enabled; }
    void SetEnabled(bool enabled);
    // Enabled and its object active in the hierarchy.
    bool IsActiveAndEnabled() const;
    LifeState State() const { return _state; }
    bool Started() const { return _started; }

    // Interfaces this component implements besides its class, found without a dynamic_cast
    // where that is hot (the UI's layout pass): `tag` is the address of the interface's
    // tag; the answer is this component as that interface, or nullptr.
    virtual void* Interface(const void* /*tag*/) { return nullptr; }

    // Order among Start calls of one batch (lower first).
    virtual int ExecutionOrder() const { return 0; }

    // Fields from a prefab or scene file. Child references resolve against the tree being
    // built; asset references through Resources.
    virtual void ReadFields(FieldReader&) {}

    // Timed calls by name. They end when this component is destroyed or the call is
    // cancelled; deactivation does not stop them.
    void Invoke(const std::string& name, float delay, std::function<void()> fn);
    void InvokeRepeating(const std::string& name, float delay, float rate,
                         std::function<void()> fn);
    void CancelInvoke(const std::string& name);
    void CancelInvoke();
    bool IsInvoking(const std::string& name) const;

    // Routines end when this object is deactivated or destroyed.
    void StartRoutine(Routine routine);
    void StopAllRoutines();

    // Messages sent to this object by name (SendMessage) reach the handler of that method.
    using MessageHandler = std::function<void(const std::string&)>;
    void RegisterMessage(const std::string& method, MessageHandler handler);
    const MessageHandler* FindMessageHandler(const std::string& method) const;

  protected:
    Component() = default;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    // The empty defaults tell the frame that this type has no body for the phase, so it
    // stops calling them; an override must not call them.
    virtual void FixedUpdate(float /*dt*/) { MarkIdle(UpdatePhase::FixedUpdate); }
    virtual void Update(float /*dt*/) { MarkIdle(UpdatePhase::Update); }
    virtual void LateUpdate(float /*dt*/) { MarkIdle(UpdatePhase::LateUpdate); }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

  private:
    friend class GameObject;
    friend class Engine;  // the frame's updates
    friend class Lifecycle;
    friend class PhaseList;

    static std::uint8_t Bit(UpdatePhase phase) {
        return static_cast<std::uint8_t>(1u << static_cast<unsigned>(phase));
    }
    void MarkIdle(UpdatePhase phase) { _idlePhases |= Bit(phase); }
    bool IsIdle(UpdatePhase phase) const { return (_idlePhases & Bit(phase)) != 0; }

    GameObject* _gameObject = nullptr;
    bool _enabled = true;
    LifeState _state = LifeState::Created;
    bool _started = false;
    bool _startQueued = false;
    std::uint8_t _idlePhases = 0;
    std::uint8_t _listedPhases = 0;  // the phase lists (PhaseList) that hold it
    std::map<std::string, MessageHandler> _messages;
};

}  // namespace engine
