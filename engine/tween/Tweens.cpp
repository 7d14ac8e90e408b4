/*
 * Builds the tweens that animate Transform properties or plain values and hands them to the active
 * TweenManager. The public factories choose a node type and fill in its end value and duration;
 * Register then passes the node on and returns the handle. A node reads its start value in
 * Startup, and Apply writes values relative to that start, so Startup has to run first. Transform
 * tweens hold a Handle that is tested at each use, so once the Transform is gone their writes are
 * dropped.
 */
#include "engine/tween/Tweens.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/tween/TweenNode.h"

namespace engine {

namespace {

using detail::TweenerNode;

// Start read on the first step, then mixed toward the end; Incremental loops shift both.
template <class T>
struct ValueTweener final : TweenerNode {
    std::function<T()> get;
    std::function<void(T)> set;
    T start{};
    T end{};

    void Startup() override { start = get(); }
    // The increment adds whole start-to-end spans: with start 2, end 5, increment 2 and eased 0.5,
    // the shift is 6 and the value set is 2 + 6 + 1.5 = 9.5. eased is not clamped, so an
    // overshooting ease passes the ends.
    void Apply(float eased, long long increment) override {
        T shift = (end - start) * static_cast<float>(increment);
        set(start + shift + (end - start) * eased);
    }
};

// The shortest turn from the start rotation; Incremental loops add the whole turn again.
struct QuatTweener final : TweenerNode {
    std::function<glm::quat()> get;
    std::function<void(glm::quat)> set;
    glm::quat start{1.0f, 0.0f, 0.0f, 0.0f};
    glm::quat end{1.0f, 0.0f, 0.0f, 0.0f};

    void Startup() override {
        // Both ends must have unit length, because Slerp treats their dot product as a cosine. The
        // end was normalized when the node was built.
        start = glm::normalize(get());
        if (glm::dot(start, end) < 0.0f) end = -end;  // same rotation, the short way round
    }
    void Apply(float eased, long long increment) override {
        glm::quat q = Slerp(start, end, eased);
        if (increment != 0) {
            // delta is the turn that leads from start to end. Multiplying from the left applies it
            // after q, about the same fixed axis, so a 90 degree turn with increment 2 is carried
            // 180 degrees further.
            glm::quat delta = end * glm::inverse(start);
            float angle = glm::angle(delta);
            // A turn this small has no dependable axis, and repeating it would change nothing
            // visible.
            if (angle > 1e-6f)
                q = glm::angleAxis(angle * static_cast<float>(increment), glm::axis(delta)) * q;
        }
        set(glm::normalize(q));
    }
    // Also extrapolates (Back and Elastic overshoot past the ends).
    static glm::quat Slerp(glm::quat a, glm::quat b, float t) {
        // Rounding can push the dot product slightly past 1, where acos would return NaN.
        float c = std::clamp(glm::dot(a, b), -1.0f, 1.0f);
        // Nearly equal rotations make sin(theta) approach zero, so a normalized straight blend
        // replaces the division below.
        if (c > 0.9995f) return glm::normalize(a + (b - a) * t);
        float theta = std::acos(c);
        float s = std::sin(theta);
        // The weights stay valid outside [0, 1]: with theta at 90 degrees and t = 1.1 they are
        // about -0.16 and 0.99, which carries the rotation past b.
        return a * (std::sin((1.0f - t) * theta) / s) + b * (std::sin(t * theta) / s);
    }
};

enum class ShakeKind { Rotation, Position, Scale };

// A run through random offsets, each roughly opposite the one before, ending at zero.
struct ShakeTweener final : TweenerNode {
    Handle<Transform> transform;
    ShakeKind kind = ShakeKind::Rotation;
    glm::vec3 strength{0.0f};
    int vibrato = 10;
    float randomness = 90.0f;
    bool fadeOut = true;

    // Rotation shakes offset the Euler angles the object had when the shake began, as the
    // other rotation tweens do: a nozzle rolled to (0, 0, 90) and shaken on x tilts along
    // its rolled fan instead of across it.
    glm::vec3 startVec{0.0f};
    // Offsets from startVec in the order they are visited. Empty until MakePoints has run, and the
    // last one is zero.
    std::vector<glm::vec3> points;

    // Sample gives each segment an equal share of the eased progress, so a linear ease gives every
    // swing the same time.
    Ease DefaultEaseFor() const override { return Ease::Linear; }

    void Startup() override {
        // If the Transform is already gone no points are made, and Apply does nothing when points
        // is empty.
        Transform* t = transform.Get();
        if (!t) return;
        if (kind == ShakeKind::Rotation)
            startVec = t->LocalEulerAngles();
        else
            startVec = kind == ShakeKind::Position ? t->LocalPosition() : t->LocalScale();
        MakePoints();
    }

    // The loop increment is ignored, so Incremental loops do not move a shake along. Offsets are
    // added to startVec and not to the current value, so they never accumulate and the zero point
    // at the end restores the start.
    void Apply(float eased, long long) override {
        Transform* t = transform.Get();
        if (!t || points.empty()) return;
        // The path exists only between 0 and 1, so an ease that overshoots is held at the ends.
        glm::vec3 offset = Sample(std::clamp(eased, 0.0f, 1.0f));
        switch (kind) {
            case ShakeKind::Rotation:
                t->SetLocalEulerAngles(startVec + offset);
                break;
            case ShakeKind::Position:
                t->SetLocalPosition(startVec + offset);
                break;
            case ShakeKind::Scale:
                t->SetLocalScale(startVec + offset);
                break;
        }
    }

    // Joins the points by straight lines, starting from zero. With 4 points and e = 0.625, x is
    // 2.5, so the result lies halfway between points[1] and points[2]. Needs at least one point,
    // since size() - 1 would otherwise wrap; Apply checks this.
    glm::vec3 Sample(float e) const {
        const auto n = static_cast<float>(points.size());
        float x = e * n;
        // At e = 1 the index would be one past the end; the cap selects the last segment with u =
        // 1, which gives the last point exactly.
        auto seg = std::min(static_cast<std::size_t>(x), points.size() - 1);
        float u = x - static_cast<float>(seg);
        glm::vec3 from = seg == 0 ? glm::vec3(0.0f) : points[seg - 1];
        return from + (points[seg] - from) * u;
    }

    // Directions live on the axes that have a strength, so a one-axis shake always swings
    // the full amount.
    glm::vec3 OnAxes(glm::vec3 d, glm::vec3 fallback) const {
        // The mask is 1 on axes with a strength and 0 elsewhere. With strength (5, 0, 0) and d =
        // (0.3, 0.8, 0.5), the masked vector (0.3, 0, 0) is stretched to (1, 0, 0).
        glm::vec3 mask(strength.x != 0.0f, strength.y != 0.0f, strength.z != 0.0f);
        glm::vec3 m = d * mask;
        float len = glm::length(m);
        if (len > 1e-4f) return m / len;
        // d was almost perpendicular to the usable axes, so normalizing it would only amplify
        // rounding noise.
        m = fallback * mask;
        len = glm::length(m);
        if (len > 1e-4f) return m / len;
        // Reached when the fallback vanishes on the masked axes too. The first axis with a
        // strength is taken; with no strength at all mask.z is 0, so the result is a zero vector
        // and nothing is divided by zero.
        if (mask.x != 0.0f) return {1.0f, 0.0f, 0.0f};
        if (mask.y != 0.0f) return {0.0f, 1.0f, 0.0f};
        return {0.0f, 0.0f, mask.z};
    }

    static glm::vec3 RandomUnit(Random& r) {
        // Drawing the height and the angle evenly spreads directions evenly over the sphere,
        // without crowding at the poles. The max() below keeps rounding from putting a negative
        // number under the root.
        float z = r.Range(-1.0f, 1.0f);
        float a = r.Range(0.0f, 2.0f * std::numbers::pi_v<float>);
        float xy = std::sqrt(std::max(0.0f, 1.0f - z * z));
        return {xy * std::cos(a), xy * std::sin(a), z};
    }

    void MakePoints() {
        // The node must already have its manager here, which is why the points are made in Startup
        // and not while the node is being built.
        Random& r = manager->GetRandom();
        // 10 per second over 0.55 s gives 5.5, cut to 5 points. The minimum of 2 leaves one swing
        // and the return even for zero vibrato or duration, and keeps count - 1 from being zero in
        // the fade below.
        const int count = std::max(2, static_cast<int>(static_cast<float>(vibrato) * duration));
        const float spread = std::clamp(randomness, 0.0f, 180.0f);
        points.clear();
        glm::vec3 dir = OnAxes(RandomUnit(r), glm::vec3(1.0f));
        for (int i = 0; i < count - 1; ++i) {
            if (i > 0) {
                // An axis at right angles to dir makes the random angle the exact deviation from
                // straight back. The cross product vanishes when the random vector is parallel to
                // dir; the up axis is tried next, and the x axis serves when dir itself points
                // along y.
                glm::vec3 axis = glm::cross(dir, RandomUnit(r));
                if (glm::length(axis) < 1e-4f) axis = glm::cross(dir, glm::vec3(0.0f, 1.0f, 0.0f));
                if (glm::length(axis) < 1e-4f) axis = glm::vec3(1.0f, 0.0f, 0.0f);
                glm::vec3 turned = AngleAxis(r.Range(0.0f, spread), axis) * -dir;
                // Masking can undo part of the turn: on an x-only shake, a direction turned 60
                // degrees off straight back has x = -0.5 and becomes -1 again. If nothing is left
                // on the usable axes, the shake goes straight back.
                dir = OnAxes(turned, -dir);
            }
            // With 5 points the fading amplitudes are 1, 0.75, 0.5 and 0.25, and the zero point
            // added after the loop completes the series.
            float amp =
                fadeOut ? 1.0f - static_cast<float>(i) / static_cast<float>(count - 1) : 1.0f;
            points.push_back(dir * strength * amp);
        }
        points.emplace_back(0.0f);
    }
};

// Negative, infinite and NaN durations all become 0.
float ValidDuration(float d) {
    return std::isfinite(d) && d > 0.0f ? d : 0.0f;
}

template <class Node>
Tween Register(std::shared_ptr<Node> node, Object* target) {
    TweenManager* m = TweenManager::Active();
    if (!m) {
        Log::Error("Tweens: no tween manager (no engine and none made by hand)");
        return {};
    }
    // Binding comes before Add, because the node is moved away there. A null target leaves the
    // tween unbound.
    if (target) node->targets.emplace_back(target);
    return m->Add(std::move(node));
}

template <class T>
Tween Value(std::function<T()> get, std::function<void(T)> set, T to, float duration,
            Object* target) {
    // Calling an empty std::function throws, so it is refused here and not in the middle of an
    // update.
    if (!get || !set) {
        Log::Error("Tweens::To(): a getter and a setter are needed");
        return {};
    }
    auto node = std::make_shared<ValueTweener<T>>();
    node->get = std::move(get);
    node->set = std::move(set);
    node->end = to;
    node->duration = ValidDuration(duration);
    return Register(std::move(node), target);
}

// A vec3 property of a Transform, read and written through the handle.
Tween TransformVec3(Transform& t, glm::vec3 to, float duration, glm::vec3 (Transform::*get)() const,
                    void (Transform::*set)(glm::vec3)) {
    Handle<Transform> h(&t);
    // The value type is spelled out because a lambda cannot be used to deduce T from a
    // std::function parameter.
    return Value<glm::vec3>([h, get] { return h ? (h.Get()->*get)() : glm::vec3(0.0f); },
                            [h, set](glm::vec3 v) {
                                if (h) (h.Get()->*set)(v);
                            },
                            to, duration, &t);
}

// One axis of a position, leaving the others free for other tweens.
Tween PositionAxis(Transform& t, int axis, float to, float duration, bool world) {
    Handle<Transform> h(&t);
    return Value<float>(
        [h, axis, world] {
            if (!h) return 0.0f;
            return (world ? h->Position() : h->LocalPosition())[axis];
        },
        [h, axis, world](float v) {
            if (!h) return;
            // The whole position is read again at each write, so when axis is 0, whatever other
            // tweens have written to y and z since the last step is kept.
            glm::vec3 p = world ? h->Position() : h->LocalPosition();
            p[axis] = v;
            if (world)
                h->SetPosition(p);
            else
                h->SetLocalPosition(p);
        },
        to, duration, &t);
}

Tween Quat(Transform& t, glm::quat to, float duration, bool world) {
    Handle<Transform> h(&t);
    auto node = std::make_shared<QuatTweener>();
    node->get = [h, world] {
        if (!h) return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
        return world ? h->Rotation() : h->LocalRotation();
    };
    node->set = [h, world](glm::quat q) {
        if (!h) return;
        if (world)
            h->SetRotation(q);
        else
            h->SetLocalRotation(q);
    };
    // Startup may negate this value but does not change its length, so normalizing it once is
    // enough.
    node->end = glm::normalize(to);
    node->duration = ValidDuration(duration);
    return Register(std::move(node), &t);
}

Tween Shake(Transform& t, ShakeKind kind, float duration, glm::vec3 strength, int vibrato,
            float randomness, bool fadeOut) {
    auto node = std::make_shared<ShakeTweener>();
    node->transform = Handle<Transform>(&t);
    node->kind = kind;
    node->duration = ValidDuration(duration);
    node->strength = strength;
    // A negative vibrato counts as 0, which MakePoints raises to its minimum of two points.
    node->vibrato = std::max(0, vibrato);
    node->randomness = randomness;
    node->fadeOut = fadeOut;
    return Register(std::move(node), &t);
}

}  // namespace

namespace Tweens {

Tween Scale(Transform& t, glm::vec3 to, float duration) {
    return TransformVec3(t, to, duration, &Transform::LocalScale, &Transform::SetLocalScale);
}
Tween Scale(Transform& t, float to, float duration) {
    return Scale(t, glm::vec3(to), duration);
}

Tween LocalMove(Transform& t, glm::vec3 to, float duration) {
    return TransformVec3(t, to, duration, &Transform::LocalPosition, &Transform::SetLocalPosition);
}
Tween LocalMoveX(Transform& t, float to, float d) {
    return PositionAxis(t, 0, to, d, false);
}
Tween LocalMoveY(Transform& t, float to, float d) {
    return PositionAxis(t, 1, to, d, false);
}
Tween LocalMoveZ(Transform& t, float to, float d) {
    return PositionAxis(t, 2, to, d, false);
}

Tween Move(Transform& t, glm::vec3 to, float duration) {
    return TransformVec3(t, to, duration, &Transform::Position, &Transform::SetPosition);
}
Tween MoveX(Transform& t, float to, float d) {
    return PositionAxis(t, 0, to, d, true);
}
Tween MoveY(Transform& t, float to, float d) {
    return PositionAxis(t, 1, to, d, true);
}
Tween MoveZ(Transform& t, float to, float d) {
    return PositionAxis(t, 2, to, d, true);
}

// Fast blends quaternions, while the other mode runs the three angles as plain numbers. From 350
// to 10 degrees on one axis, Fast turns 20 degrees forward, and Beyond360 runs 340 degrees back.
Tween LocalRotate(Transform& t, glm::vec3 toDegrees, float duration, RotateMode mode) {
    if (mode == RotateMode::Fast) return Quat(t, QuatFromEuler(toDegrees), duration, false);
    return TransformVec3(t, toDegrees, duration, &Transform::LocalEulerAngles,
                         &Transform::SetLocalEulerAngles);
}

Tween Rotate(Transform& t, glm::vec3 toDegrees, float duration, RotateMode mode) {
    if (mode == RotateMode::Fast) return Quat(t, QuatFromEuler(toDegrees), duration, true);
    return TransformVec3(t, toDegrees, duration, &Transform::EulerAngles,
                         &Transform::SetEulerAngles);
}

// There is no RotateMode here, because a quaternion cannot express more than one full turn.
Tween LocalRotateQuaternion(Transform& t, glm::quat to, float duration) {
    return Quat(t, to, duration, false);
}
Tween RotateQuaternion(Transform& t, glm::quat to, float duration) {
    return Quat(t, to, duration, true);
}

Tween ShakeRotation(Transform& t, float duration, glm::vec3 strength, int vibrato, float randomness,
                    bool fadeOut) {
    return Shake(t, ShakeKind::Rotation, duration, strength, vibrato, randomness, fadeOut);
}
// The single strength goes to all three axes, so the shake swings in every direction, unlike a
// vector with zeros in it.
Tween ShakeRotation(Transform& t, float duration, float strength, int vibrato, float randomness,
                    bool fadeOut) {
    return Shake(t, ShakeKind::Rotation, duration, glm::vec3(strength), vibrato, randomness,
                 fadeOut);
}
Tween ShakePosition(Transform& t, float duration, glm::vec3 strength, int vibrato, float randomness,
                    bool fadeOut) {
    return Shake(t, ShakeKind::Position, duration, strength, vibrato, randomness, fadeOut);
}
Tween ShakeScale(Transform& t, float duration, glm::vec3 strength, int vibrato, float randomness,
                 bool fadeOut) {
    return Shake(t, ShakeKind::Scale, duration, strength, vibrato, randomness, fadeOut);
}

// The To overloads differ only in value type. ValueTweener asks of that type just addition,
// subtraction and scaling by a float.
Tween To(std::function<float()> get, std::function<void(float)> set, float to, float duration,
         Object* target) {
    return Value<float>(std::move(get), std::move(set), to, duration, target);
}
Tween To(std::function<glm::vec2()> get, std::function<void(glm::vec2)> set, glm::vec2 to,
         float duration, Object* target) {
    return Value<glm::vec2>(std::move(get), std::move(set), to, duration, target);
}
Tween To(std::function<glm::vec3()> get, std::function<void(glm::vec3)> set, glm::vec3 to,
         float duration, Object* target) {
    return Value<glm::vec3>(std::move(get), std::move(set), to, duration, target);
}
Tween To(std::function<glm::vec4()> get, std::function<void(glm::vec4)> set, glm::vec4 to,
         float duration, Object* target) {
    return Value<glm::vec4>(std::move(get), std::move(set), to, duration, target);
}

Sequence MakeSequence() {
    auto node = std::make_shared<detail::SequenceNode>();
    // Taken before the node is moved into Register, which returns only a plain Tween. The weak
    // pointer does not keep the node alive, so the sequence lives as long as its other owners hold
    // it.
    std::weak_ptr<detail::TweenNode> weak = node;
    if (!Register(std::move(node), nullptr).IsActive()) return {};
    return Sequence(weak);
}

int KillTweensOf(const Object* target, bool complete) {
    // Without a manager there is nothing to stop, so the answer is 0 and, unlike in Register, no
    // error is logged here.
    TweenManager* m = TweenManager::Active(false);
    return m ? m->KillTweensOf(target, complete) : 0;
}

bool IsTweening(const Object* target) {
    TweenManager* m = TweenManager::Active(false);
    return m && m->IsTweening(target);
}

int KillAll(bool complete) {
    TweenManager* m = TweenManager::Active(false);
    return m ? m->KillAll(complete) : 0;
}

}  // namespace Tweens

}  // namespace engine
