/*
 * Moves a content rect under a view rect in response to drags, leftover velocity and direct
 * position requests. The pointer handlers convert the cursor into the view's local space and place
 * the content relative to where the drag began. LateUpdate springs or coasts the content while no
 * drag is held, measures velocity while one is, and reports changes of the normalized position.
 * Both paths rely on CalculateOffset, which compares the two bounds in view space. OnBeginDrag has
 * to succeed before OnDrag has any effect, because it stores the start points and the pointer id.
 */
#include "engine/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/assets/FieldReader.h"
#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiConvert.h"
#include "engine/ui/UiFields.h"

namespace engine::ui {

namespace {

// How far an elastic view lets the content follow a pull past its end.
float RubberDelta(float overStretching, float viewSize) {
    // The result keeps the sign of the pull and approaches viewSize without reaching it. In a view
    // of 100, a pull of 100 gives (1 - 1 / 1.55) * 100, about 35.5. An empty view returns early
    // because the formula divides by its size.
    if (viewSize <= 0.0f) return 0.0f;
    float sign = overStretching < 0.0f ? -1.0f : 1.0f;
    return (1.0f - 1.0f / (std::abs(overStretching) * 0.55f / viewSize + 1.0f)) * viewSize * sign;
}

// A critically damped spring towards target, as game engines' SmoothDamp.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * dt;
    // The polynomial approximates e^x, so this factor is close to e^-x. It stays between 0 and 1
    // however long the frame is, which keeps the spring stable on slow frames.
    float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * exp;
    float out = target + (change + temp) * exp;
    // No overshoot past the target.
    if ((target - current > 0.0f) == (out > target)) {
        out = target;
        // With out already set to target this yields zero, ending the motion. It needs a positive
        // dt, which LateUpdate checks before it calls.
        velocity = (out - target) / dt;
    }
    return out;
}

}  // namespace

RectTransform* ScrollRect::View() const {
    if (viewport) return viewport.Get();
    return RectOf(this);
}

Rect ScrollRect::ViewBounds() const {
    RectTransform* view = View();
    return view ? view->GetRect() : Rect{};
}

Rect ScrollRect::ContentBounds() const {
    RectTransform* view = View();
    RectTransform* c = content.Get();
    if (!view || !c) return {};
    auto corners = c->GetWorldCorners();
    // The corners go through world space so that the bounds can be compared with the view's rect
    // even when the content has its own scale or rotation.
    glm::mat4 toView = view->WorldToLocal();
    glm::vec2 min(std::numeric_limits<float>::max()), max(std::numeric_limits<float>::lowest());
    for (auto& w : corners) {
        glm::vec2 p(toView * glm::vec4(w, 1.0f));
        min = glm::min(min, p);
        max = glm::max(max, p);
    }
    Rect bounds = Rect::MinMax(min, max);
    // Content smaller than the view counts as view-sized, placed by its pivot, so a short
    // row rests where its pivot puts it instead of wandering.
    Rect view2 = ViewBounds();
    glm::vec2 size = bounds.Size(), center = bounds.Center();
    glm::vec2 excess = view2.Size() - size;
    glm::vec2 pivot = c->Pivot();
    for (int i = 0; i < 2; ++i) {
        if (excess[i] > 0.0f) {
            // Grows the bounds away from the pivot. Content 60 wide in a view of 100 with pivot 0
            // has an excess of 40, so the centre moves by +20 and the left edge stays where it
            // was.
            center[i] -= excess[i] * (pivot[i] - 0.5f);
            size[i] = view2.Size()[i];
        }
    }
    return Rect::MinMax(center - size * 0.5f, center + size * 0.5f);
}

glm::vec2 ScrollRect::CalculateOffset(glm::vec2 delta) const {
    glm::vec2 offset(0.0f);
    // A zero offset means "nothing to correct", so an unrestricted view is neither clamped nor
    // sprung back by the callers.
    if (movementType == MovementType::Unrestricted || !content) return offset;
    Rect view = ViewBounds();
    Rect bounds = ContentBounds();
    glm::vec2 min = bounds.Min() + delta, max = bounds.Max() + delta;
    if (horizontal) {
        // A negative minOffset means a gap at the left, a positive maxOffset a gap at the right.
        // With the view at 0..100 and the content moved to 10..210, minOffset is -10 and the
        // content has to go back by 10. The 0.001 margin keeps rounding noise from counting as a
        // gap.
        float minOffset = view.Min().x - min.x;
        float maxOffset = view.Max().x - max.x;
        if (minOffset < -0.001f)
            offset.x = minOffset;
        else if (maxOffset > 0.001f)
            offset.x = maxOffset;
    }
    if (vertical) {
        float minOffset = view.Min().y - min.y;
        float maxOffset = view.Max().y - max.y;
        if (maxOffset > 0.001f)
            offset.y = maxOffset;
        else if (minOffset < -0.001f)
            offset.y = minOffset;
    }
    return offset;
}

void ScrollRect::SetContentAnchoredPosition(glm::vec2 p) {
    RectTransform* c = content.Get();
    if (!c) return;
    glm::vec2 current = c->AnchoredPosition();
    // A locked axis keeps its present coordinate, so callers can compute both axes without
    // checking the flags.
    if (!horizontal) p.x = current.x;
    if (!vertical) p.y = current.y;
    if (p != current) c->SetAnchoredPosition(p);
}

bool ScrollRect::LocalCursor(glm::vec2 screen, glm::vec2& out) const {
    RectTransform* view = View();
    if (!view) return false;
    auto local = ScreenPointToLocalPointInRectangle(*view, screen);
    if (!local) return false;
    out = *local;
    return true;
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData& e) {
    if (e.button != 0) return;
    // Stops coasting before a drag has begun. Elastic content that is past its end still springs
    // back, as LateUpdate also acts on a non-zero offset.
    _velocity = glm::vec2(0.0f);
}

void ScrollRect::OnBeginDrag(PointerEventData& e) {
    if (e.button != 0 || !IsActiveAndEnabled() || !content) return;
    if (!LocalCursor(e.position, _pointerStartLocal)) return;
    // OnDrag measures from these two start points instead of adding up small steps, so rounding
    // errors don't accumulate and the content stays under the pointer.
    _contentStart = content->AnchoredPosition();
    _dragging = true;
    _dragPointer = e.pointerId;
}

void ScrollRect::OnDrag(PointerEventData& e) {
    if (!_dragging || e.pointerId != _dragPointer || !content) return;
    glm::vec2 local;
    if (!LocalCursor(e.position, local)) return;
    glm::vec2 position = _contentStart + (local - _pointerStartLocal);
    // The bounds describe the content where it is now, so the proposed move is passed as a
    // difference from the current position.
    glm::vec2 offset = CalculateOffset(position - content->AnchoredPosition());
    position += offset;
    if (movementType == MovementType::Elastic) {
        Rect view = ViewBounds();
        // The position now sits exactly at the end, and this lets it out again by the damped
        // amount. A pull 100 past the left end of a 100-wide view has offset -100, so the content
        // ends up about 35.5 past the end.
        if (offset.x != 0.0f) position.x -= RubberDelta(offset.x, view.width);
        if (offset.y != 0.0f) position.y -= RubberDelta(offset.y, view.height);
    }
    SetContentAnchoredPosition(position);
}

void ScrollRect::OnEndDrag(PointerEventData& e) {
    // Releasing another pointer must not end this drag. The velocity is left alone so that
    // LateUpdate can coast with it.
    if (e.pointerId != _dragPointer) return;
    _dragging = false;
}

void ScrollRect::LateUpdate(float dt) {
    RectTransform* c = content.Get();
    if (!c) return;
    // The motion code divides by dt, so a frame without elapsed time skips it but still records
    // the position and reports changes.
    if (dt > 0.0f) {
        glm::vec2 offset = CalculateOffset(glm::vec2(0.0f));
        if (!_dragging && (offset != glm::vec2(0.0f) || _velocity != glm::vec2(0.0f))) {
            glm::vec2 position = c->AnchoredPosition();
            for (int axis = 0; axis < 2; ++axis) {
                bool enabledAxis = axis == 0 ? horizontal : vertical;
                if (!enabledAxis) {
                    _velocity[axis] = 0.0f;
                    continue;
                }
                // The spring takes over an axis only while it is past its end; the other axis can
                // go on coasting in the same frame.
                if (movementType == MovementType::Elastic && offset[axis] != 0.0f) {
                    float speed = _velocity[axis];
                    position[axis] = SmoothDamp(position[axis], position[axis] + offset[axis],
                                                speed, elasticity, dt);
                    if (std::abs(speed) < 1.0f) speed = 0.0f;
                    _velocity[axis] = speed;
                } else if (inertia) {
                    // Raising the rate to dt makes the slowdown independent of the frame rate: at
                    // 0.135, two half-second steps keep about 0.367 each, which multiplies to the
                    // same 0.135.
                    _velocity[axis] *= std::pow(decelerationRate, dt);
                    if (std::abs(_velocity[axis]) < 1.0f) _velocity[axis] = 0.0f;
                    position[axis] += _velocity[axis] * dt;
                } else {
                    _velocity[axis] = 0.0f;
                }
            }
            if (movementType == MovementType::Clamped) {
                glm::vec2 clamp = CalculateOffset(position - c->AnchoredPosition());
                position += clamp;
                // Coasting into an end stops there.
                for (int axis = 0; axis < 2; ++axis)
                    if (clamp[axis] != 0.0f) _velocity[axis] = 0.0f;
            }
            SetContentAnchoredPosition(position);
        }
        if (_dragging && inertia && _hasPrev) {
            glm::vec2 fresh = (c->AnchoredPosition() - _prevPosition) / dt;
            // Blends towards the measured speed to smooth out jitter: a frame of 0.02 s takes 20%
            // of the difference, one of 0.1 s or longer takes all of it. Holding the pointer still
            // before release therefore lets the velocity die down.
            _velocity += (fresh - _velocity) * std::min(dt * 10.0f, 1.0f);
        }
    }
    _prevPosition = c->AnchoredPosition();
    _hasPrev = true;
    glm::vec2 normalized = NormalizedPosition();
    // The stored value starts at (-1, -1), outside the 0 to 1 range of content within its ends, so
    // the first pass reports such a position too.
    if (normalized != _lastNormalized) {
        _lastNormalized = normalized;
        onValueChanged.Invoke(normalized);
    }
}

glm::vec2 ScrollRect::NormalizedPosition() const {
    Rect view = ViewBounds();
    Rect bounds = ContentBounds();
    glm::vec2 out(0.0f);
    for (int i = 0; i < 2; ++i) {
        // The length that doesn't fit in the view. With the view at 0..100 and the content at
        // -50..250 it is 200, and the position is 50 / 200 = 0.25. Content that fits has no range
        // to divide by and reads as 0 or 1.
        float hidden = bounds.Size()[i] - view.Size()[i];
        if (hidden <= 0.0f)
            out[i] = view.Min()[i] > bounds.Min()[i] ? 1.0f : 0.0f;
        else
            out[i] = (view.Min()[i] - bounds.Min()[i]) / hidden;
    }
    return out;
}

void ScrollRect::SetNormalizedPosition(glm::vec2 p) {
    RectTransform* c = content.Get();
    if (!c) return;
    Rect view = ViewBounds();
    Rect bounds = ContentBounds();
    glm::vec2 anchored = c->AnchoredPosition();
    for (int i = 0; i < 2; ++i) {
        float hidden = bounds.Size()[i] - view.Size()[i];
        // Inverts NormalizedPosition: 0.25 with 200 hidden puts the content's low edge 50 below
        // the view's. The input isn't clamped, and the write bypasses SetContentAnchoredPosition,
        // so it also moves axes closed to dragging. Listeners hear of it from the next LateUpdate.
        float wantMin = view.Min()[i] - p[i] * hidden;
        anchored[i] += wantMin - bounds.Min()[i];
    }
    if (anchored != c->AnchoredPosition()) c->SetAnchoredPosition(anchored);
    _velocity = glm::vec2(0.0f);
}

void ScrollRect::SetHorizontalNormalizedPosition(float v) {
    // Reading the other axis back keeps it in place, though the velocity of both axes is cleared.
    SetNormalizedPosition({v, NormalizedPosition().y});
}

void ScrollRect::SetVerticalNormalizedPosition(float v) {
    SetNormalizedPosition({NormalizedPosition().x, v});
}

void ScrollRect::ReadFields(FieldReader& reader) {
    reader.ReadRef("content", content);
    reader.ReadRef("viewport", viewport);
    reader.Read("horizontal", horizontal);
    reader.Read("vertical", vertical);
    int m = static_cast<int>(movementType);
    if (fields::ReadEnum(reader, "movementType", {"Unrestricted", "Elastic", "Clamped"}, m))
        movementType = static_cast<MovementType>(m);
    reader.Read("elasticity", elasticity);
    reader.Read("inertia", inertia);
    reader.Read("decelerationRate", decelerationRate);
}

}  // namespace engine::ui
