/*
 * Maps a number within a range to the anchors of a fill and a handle, and maps pointer positions
 * back to that number. Setters and pointer input meet in Set, which clamps, stores, updates the
 * visuals and then notifies, so listeners see a finished change. ReadFields only stores what it
 * loads, and OnEnable brings the visuals in line.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/FieldReader.h"
#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiConvert.h"
#include "engine/ui/UiFields.h"

namespace engine::ui {

namespace {

bool Reversed(Slider::Direction d) {
    return d == Slider::Direction::RightToLeft || d == Slider::Direction::TopToBottom;
}
int AxisOf(Slider::Direction d) {
    return d == Slider::Direction::LeftToRight || d == Slider::Direction::RightToLeft ? 0 : 1;
}

}  // namespace

void Slider::SetRange(float min, float max) {
    _min = min;
    _max = max;
    // Setting the old value again fits it to the new limits: 8 becomes 5 when the range shrinks to
    // 0..5, and listeners are told. The visuals move even if the value stays, because its fraction
    // of the range has changed.
    Set(_value, true);
}

void Slider::SetWholeNumbers(bool whole) {
    _wholeNumbers = whole;
    Set(_value, true);
}

float Slider::ClampValue(float v) const {
    // The range may run downwards, but std::clamp requires its low bound not to exceed the high
    // one.
    float lo = std::min(_min, _max), hi = std::max(_min, _max);
    v = std::clamp(v, lo, hi);
    if (_wholeNumbers) v = std::round(v);
    return v;
}

void Slider::SetValue(float value) {
    Set(value, true);
}
void Slider::SetValueWithoutNotify(float value) {
    Set(value, false);
}

float Slider::NormalizedValue() const {
    // An empty range would divide by zero. A descending one works as it is: 8 in a range from 10
    // to 0 gives -2 / -10 = 0.2.
    if (_max == _min) return 0.0f;
    return std::clamp((_value - _min) / (_max - _min), 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float v) {
    SetValue(_min + (_max - _min) * std::clamp(v, 0.0f, 1.0f));
}

void Slider::Set(float value, bool notify) {
    float v = ClampValue(value);
    // Compared after clamping, so pushing further against a limit doesn't notify again.
    bool changed = v != _value;
    _value = v;
    UpdateVisuals();
    if (changed && notify) onValueChanged.Invoke(_value);
}

void Slider::UpdateVisuals() {
    float n = NormalizedValue();
    int axis = AxisOf(direction);
    bool reverse = Reversed(direction);
    if (RectTransform* fill = fillRect.Get()) {
        // The fill spans its parent across, and the filled part along the axis.
        glm::vec2 min(0.0f), max(1.0f);
        // At n = 0.3 the fill covers 0 to 0.3 of its parent, or 0.7 to 1 when reversed.
        if (reverse)
            min[axis] = 1.0f - n;
        else
            max[axis] = n;
        fill->SetAnchors(min, max);
    }
    if (RectTransform* handle = handleRect.Get()) {
        glm::vec2 min(0.0f), max(1.0f);
        // Equal anchors along the axis make the handle a point there, so it keeps its own length
        // while it moves.
        min[axis] = max[axis] = reverse ? 1.0f - n : n;
        handle->SetAnchors(min, max);
    }
}

void Slider::UpdateFromPointer(glm::vec2 screenPoint) {
    // The area the handle (else the fill) moves in: its parent's rect.
    RectTransform* moving = handleRect ? handleRect.Get() : fillRect.Get();
    GameObject* areaObject = moving ? moving->GetGameObject()->Parent() : nullptr;
    // With neither a handle nor a fill, or with one that has no parent, the slider's own rect
    // serves as the track.
    RectTransform* area = areaObject ? RectOf(areaObject) : RectOf(this);
    if (!area) return;
    auto local = ScreenPointToLocalPointInRectangle(*area, screenPoint);
    if (!local) return;
    int axis = AxisOf(direction);
    Rect r = area->GetRect();
    float length = r.Size()[axis];
    if (length <= 0.0f) return;
    // With the area starting at -100 and 200 long, a local 50 gives 150 / 200 = 0.75, which a
    // reversed slider reads as 0.25. Points beyond the ends stick to them.
    float n = std::clamp(((*local)[axis] - r.Min()[axis]) / length, 0.0f, 1.0f);
    SetNormalizedValue(Reversed(direction) ? 1.0f - n : n);
}

void Slider::OnPointerDown(PointerEventData& e) {
    // The base records the press and starts the pressed look; the value then jumps to the pointer
    // without waiting for a drag.
    Selectable::OnPointerDown(e);
    if (e.button == 0 && Interactable() && IsActiveAndEnabled()) UpdateFromPointer(e.position);
}

void Slider::OnDrag(PointerEventData& e) {
    if (e.button == 0 && Interactable() && IsActiveAndEnabled()) UpdateFromPointer(e.position);
}

void Slider::OnEnable() {
    Selectable::OnEnable();
    UpdateVisuals();
}

void Slider::ReadFields(FieldReader& reader) {
    Selectable::ReadFields(reader);
    reader.ReadRef("fillRect", fillRect);
    reader.ReadRef("handleRect", handleRect);
    int d = static_cast<int>(direction);
    if (fields::ReadEnum(reader, "direction",
                         {"LeftToRight", "RightToLeft", "BottomToTop", "TopToBottom"}, d))
        direction = static_cast<Direction>(d);
    reader.Read("minValue", _min);
    reader.Read("maxValue", _max);
    reader.Read("wholeNumbers", _wholeNumbers);
    float v = _value;
    reader.Read("value", v);
    // Clamping comes after the limits and the whole-number flag are read, so the value is fitted
    // to the loaded range. Assigning directly leaves listeners uncalled during loading.
    _value = ClampValue(v);
}

}  // namespace engine::ui
