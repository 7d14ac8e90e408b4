/*
 * Stores a local position, rotation and scale and works out world values on demand by walking up
 * the parent chain, so no world matrix is kept that could go stale. The world setters convert
 * their input into the parent's space and then use the local setters, which store the value, call
 * Changed() and then run the OnLocalChanged() hook. Parent and child lookups are forwarded to the
 * owning GameObject.
 */
#include "engine/core/Transform.h"

#include "engine/core/GameObject.h"

#include <glm/gtc/matrix_transform.hpp>

namespace engine {

void Transform::SetLocalPosition(glm::vec3 p) {
    _localPosition = p;
    Changed();
    OnLocalChanged();
}

void Transform::SetLocalRotation(glm::quat q) {
    // mat4_cast gives a pure rotation only for a unit quaternion, so the stored one is kept
    // normalized.
    _localRotation = glm::normalize(q);
    Changed();
    OnLocalChanged();
}

void Transform::SetLocalScale(glm::vec3 s) {
    _localScale = s;
    Changed();
    OnLocalChanged();
}

Transform* Transform::Parent() const {
    GameObject* p = GetGameObject()->Parent();
    return p ? &p->GetTransform() : nullptr;
}

std::size_t Transform::ChildCount() const { return GetGameObject()->ChildCount(); }

Transform* Transform::Child(std::size_t index) const {
    GameObject* c = GetGameObject()->Child(index);
    return c ? &c->GetTransform() : nullptr;
}

Transform* Transform::Find(std::string_view path) const {
    GameObject* c = GetGameObject()->FindChild(path);
    return c ? &c->GetTransform() : nullptr;
}

void Transform::SetParent(Transform* parent, bool keepWorld) {
    GetGameObject()->SetParent(parent ? parent->GetGameObject() : nullptr, keepWorld);
}

glm::mat4 Transform::LocalMatrix() const {
    // Composes translation * rotation * scale, so a point is scaled first, then rotated, then
    // moved.
    glm::mat4 m = glm::translate(glm::mat4(1.0f), _localPosition);
    m *= glm::mat4_cast(_localRotation);
    return glm::scale(m, _localScale);
}

glm::mat4 Transform::LocalToWorld() const {
    Transform* p = Parent();
    return p ? p->LocalToWorld() * LocalMatrix() : LocalMatrix();
}

glm::vec3 Transform::Position() const {
    Transform* p = Parent();
    return p ? p->TransformPoint(_localPosition) : _localPosition;
}

glm::quat Transform::Rotation() const {
    Transform* p = Parent();
    return p ? glm::normalize(p->Rotation() * _localRotation) : _localRotation;
}

// The componentwise product ignores rotation: under a parent scaled (2, 1, 1), an unscaled child
// turned 90 degrees about z still reports (2, 1, 1), although its local y axis is the stretched
// one.
glm::vec3 Transform::LossyScale() const {
    Transform* p = Parent();
    return p ? p->LossyScale() * _localScale : _localScale;
}

glm::vec3 Transform::TransformPoint(glm::vec3 pt) const {
    return glm::vec3(LocalToWorld() * glm::vec4(pt, 1.0f));
}

glm::vec3 Transform::InverseTransformPoint(glm::vec3 pt) const {
    return glm::vec3(glm::inverse(LocalToWorld()) * glm::vec4(pt, 1.0f));
}

void Transform::SetPosition(glm::vec3 p) {
    Transform* parent = Parent();
    SetLocalPosition(parent ? parent->InverseTransformPoint(p) : p);
}

void Transform::SetRotation(glm::quat q) {
    Transform* parent = Parent();
    // Solves parent * local = q for local, the reverse of what Rotation() computes.
    SetLocalRotation(parent ? glm::inverse(parent->Rotation()) * q : q);
}

void Transform::SetPositionAndRotation(glm::vec3 p, glm::quat q) {
    SetPosition(p);
    SetRotation(q);
}

void Transform::LookAt(glm::vec3 target, glm::vec3 worldUp) {
    glm::vec3 d = target - Position();
    // A target this close gives no usable direction, so the rotation stays as it is.
    if (glm::length(d) < 1e-6f) return;
    SetRotation(LookRotation(d, worldUp));
}

void Transform::CopyPlacementFrom(const Transform& other) {
    _localPosition = other._localPosition;
    _localRotation = other._localRotation;
    _localScale = other._localScale;
    // Unlike the setters, this bumps the version without calling OnLocalChanged().
    Changed();
}

}  // namespace engine
