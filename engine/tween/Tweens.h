#pragma once

#include <functional>

#include "engine/core/Math.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenManager.h"

namespace engine {

class Object;
class Transform;

// How a rotation tween given in Euler angles travels:
//   Fast       the shortest way from the current rotation to the target
//   Beyond360  each angle runs from its current value (in [0, 360)) to the target as
//              written, so (0, 720, 0) turns twice
enum class RotateMode { Fast, Beyond360 };

// Tween factories on the active manager (TweenManager::Active()). Transform tweens are
// bound to the Transform: they stop silently when it is destroyed, and
// KillTweensOf(&transform) or KillTweensOf(gameObject) stops them. Without a manager
// (no engine, none made by hand) they log an error and return an inactive handle.
namespace Tweens {

Tween Scale(Transform& t, glm::vec3 to, float duration);
Tween Scale(Transform& t, float to, float duration);

Tween LocalMove(Transform& t, glm::vec3 to, float duration);
Tween LocalMoveX(Transform& t, float to, float duration);
Tween LocalMoveY(Transform& t, float to, float duration);
Tween LocalMoveZ(Transform& t, float to, float duration);
// World position.
Tween Move(Transform& t, glm::vec3 to, float duration);
Tween MoveX(Transform& t, float to, float duration);
Tween MoveY(Transform& t, float to, float duration);
Tween MoveZ(Transform& t, float to, float duration);

// Euler angles in degrees (applied Z, X, Y).
Tween LocalRotate(Transform& t, glm::vec3 toDegrees, float duration,
                  RotateMode mode = RotateMode::Fast);
Tween Rotate(Transform& t, glm::vec3 toDegrees, float duration, RotateMode mode = RotateMode::Fast);
Tween LocalRotateQuaternion(Transform& t, glm::quat to, float duration);
Tween RotateQuaternion(Transform& t, glm::quat to, float duration);

// Shakes of the local placement around where it was when the shake started, and back
// there at the end. `strength`: largest offset on each axis (degrees for rotation, added to
// the Euler angles it had, as the other rotation tweens read them). `vibrato`: direction changes
// per second (at least two in all). `randomness` in [0, 180] degrees: how far each new direction
// may stray from straight back. `fadeOut`: the offsets shrink to nothing over the shake. Random
// draws come from the manager's Random (the engine's) when the shake starts. Default ease: Linear.
Tween ShakeRotation(Transform& t, float duration, glm::vec3 strength, int vibrato = 10,
                    float randomness = 90.0f, bool fadeOut = true);
Tween ShakeRotation(Transform& t, float duration, float strength = 90.0f, int vibrato = 10,
                    float randomness = 90.0f, bool fadeOut = true);
Tween ShakePosition(Transform& t, float duration, glm::vec3 strength, int vibrato = 10,
                    float randomness = 90.0f, bool fadeOut = true);
Tween ShakeScale(Transform& t, float duration, glm::vec3 strength, int vibrato = 10,
                 float randomness = 90.0f, bool fadeOut = true);

// Any value through a getter and a setter (a colour is a glm::vec4). The start value is
// read with `get` when the tween starts. With a `target` the tween is bound to it like a
// Transform tween; without one, the lambdas must stay valid for the tween's life.
Tween To(std::function<float()> get, std::function<void(float)> set, float to, float duration,
         Object* target = nullptr);
Tween To(std::function<glm::vec2()> get, std::function<void(glm::vec2)> set, glm::vec2 to,
         float duration, Object* target = nullptr);
Tween To(std::function<glm::vec3()> get, std::function<void(glm::vec3)> set, glm::vec3 to,
         float duration, Object* target = nullptr);
Tween To(std::function<glm::vec4()> get, std::function<void(glm::vec4)> set, glm::vec4 to,
         float duration, Object* target = nullptr);

Sequence MakeSequence();

int KillTweensOf(const Object* target, bool complete = false);
bool IsTweening(const Object* target);
int KillAll(bool complete = false);

}  // namespace Tweens

}  // namespace engine
