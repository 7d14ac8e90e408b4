#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

#include <cstdint>
#include <string_view>

namespace engine {

// Placement of a GameObject relative to its parent. The hierarchy itself lives in
// GameObject; these are conveniences over it. Subclassed by the UI's RectTransform.
class Transform : public Component {
public:
    glm::vec3 LocalPosition() const { return _localPosition; }
    glm::quat LocalRotation() const { return _localRotation; }
    glm::vec3 LocalScale() const { return _localScale; }
    glm::vec3 LocalEulerAngles() const { return EulerFromQuat(_localRotation); }
    virtual void SetLocalPosition(glm::vec3 p);
    void SetLocalRotation(glm::quat q);
    void SetLocalScale(glm::vec3 s);
    void SetLocalEulerAngles(glm::vec3 degrees) { SetLocalRotation(QuatFromEuler(degrees)); }

    glm::vec3 Position() const;
    glm::quat Rotation() const;
    glm::vec3 EulerAngles() const { return EulerFromQuat(Rotation()); }
    glm::vec3 LossyScale() const;
    void SetPosition(glm::vec3 p);
    void SetRotation(glm::quat q);
    void SetEulerAngles(glm::vec3 degrees) { SetRotation(QuatFromEuler(degrees)); }
    void SetPositionAndRotation(glm::vec3 p, glm::quat q);

    glm::vec3 Forward() const { return Rotation() * engine::Forward; }
    glm::vec3 Right() const { return Rotation() * engine::Right; }
    glm::vec3 Up() const { return Rotation() * engine::Up; }

    glm::mat4 LocalMatrix() const;
    glm::mat4 LocalToWorld() const;
    glm::mat4 WorldToLocal() const { return glm::inverse(LocalToWorld()); }
    glm::vec3 TransformPoint(glm::vec3 p) const;
    glm::vec3 TransformDirection(glm::vec3 d) const { return Rotation() * d; }
    glm::vec3 InverseTransformPoint(glm::vec3 p) const;
    glm::vec3 InverseTransformDirection(glm::vec3 d) const {
        return glm::inverse(Rotation()) * d;
    }

    void Translate(glm::vec3 worldDelta) { SetPosition(Position() + worldDelta); }
    // Turns so that forward points at `target`, up as close to world up as possible.
    void LookAt(glm::vec3 target, glm::vec3 worldUp = engine::Up);

    Transform* Parent() const;
    std::size_t ChildCount() const;
    Transform* Child(std::size_t index) const;
    // Descendant by path of names ("Panel/Buttons/Button1"), or nullptr.
    Transform* Find(std::string_view path) const;
    void SetParent(Transform* parent, bool keepWorld = true);

    // Bumped on every change of the local placement; lets caches notice moves.
    unsigned Version() const { return _version; }

    // Counts every move and re-parenting of the transforms some cache has watched: a cache
    // that finds the count where it left it knows none of them changed, without looking.
    static std::uint64_t WatchedChanges() { return _watchedChanges; }
    // Marks the transform watched from now on.
    void Watch() const { _watched = true; }

protected:
    friend class GameObject;
    friend class Lifecycle;
    // Hooks for subclasses that derive the local placement from something else.
    virtual void OnLocalChanged() {}
    virtual void OnParentChanged() {}
    // This object or the tree around it changed shape: it was activated or deactivated,
    // moved among its siblings, marked for destruction, or one of its components was
    // added, enabled, disabled or torn down (Lifecycle reports these).
    virtual void OnHierarchyChanged() {}
    void CopyPlacementFrom(const Transform& other);
    // Every change of the local placement or the parent goes through here.
    void Changed() {
        ++_version;
        Reparented();
    }
    void Reparented() {
        if (_watched) ++_watchedChanges;
    }

    glm::vec3 _localPosition{0.0f};
    glm::quat _localRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 _localScale{1.0f};
    unsigned _version = 0;

  private:
    mutable bool _watched = false;
    static inline std::uint64_t _watchedChanges = 0;
};

}  // namespace engine
