/*
 * Gives components their link to the running engine. Enable changes are reported to the engine's
 * life tracking, while timed calls and routines go to its scheduler with the component as their
 * owner, which is how they are cancelled later. Message handlers are kept in the component itself,
 * by name.
 */
#include "engine/core/Component.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace engine {

Component::~Component() {
    // Every path that frees a woken component tears it down first, which already took it
    // off the phase lists; this covers any path that does not.
    if (_listedPhases)
        if (Engine* engine = Engine::TryCurrent()) engine->Life().Forget(*this);
}

Transform& Component::GetTransform() const {
    // Needs an owning object; _gameObject is not tested here.
    return _gameObject->GetTransform();
}

bool Component::IsActiveAndEnabled() const {
    return _enabled && _gameObject && _gameObject->ActiveInHierarchy() && !IsDestroying();
}

void Component::SetEnabled(bool enabled) {
    if (_enabled == enabled) return;
    // Set before the notification, so that IsActiveAndEnabled already gives the new state during
    // it.
    _enabled = enabled;
    Engine::Current().Life().EnabledChanged(*this);
}

void Component::Invoke(const std::string& name, float delay, std::function<void()> fn) {
    auto& e = Engine::Current();
    // The scheduler takes an absolute time: a delay of 3 at time 12 is due at 15.
    e.GetScheduler().Invoke(this, name, e.GetTime().time + delay, std::move(fn));
}

void Component::InvokeRepeating(const std::string& name, float delay, float rate,
                                std::function<void()> fn) {
    auto& e = Engine::Current();
    e.GetScheduler().InvokeRepeating(this, name, e.GetTime().time + delay, rate, std::move(fn));
}

void Component::CancelInvoke(const std::string& name) {
    Engine::Current().GetScheduler().Cancel(this, name);
}

void Component::CancelInvoke() {
    Engine::Current().GetScheduler().CancelAll(this);
}

bool Component::IsInvoking(const std::string& name) const {
    return Engine::Current().GetScheduler().IsInvoking(this, name);
}

void Component::StartRoutine(Routine routine) {
    // A routine cannot start on an inactive object, as with deactivation ending it.
    if (!_gameObject || !_gameObject->ActiveInHierarchy() || IsDestroying()) return;
    auto& e = Engine::Current();
    e.GetScheduler().StartRoutine(this, std::move(routine), e.GetTime().time,
                                  e.GetTime().frameCount);
}

void Component::StopAllRoutines() {
    Engine::Current().GetScheduler().StopRoutines(this);
}

void Component::RegisterMessage(const std::string& method, MessageHandler handler) {
    // A second handler under the same name replaces the first.
    _messages[method] = std::move(handler);
}

const Component::MessageHandler* Component::FindMessageHandler(const std::string& method) const {
    auto it = _messages.find(method);
    // Points at the stored handler, not a copy; null means none is registered.
    return it == _messages.end() ? nullptr : &it->second;
}

}  // namespace engine
