#pragma once

#include "engine/core/Object.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiTypes.h"

namespace engine::ui {

class RectTransform;

// A value between minValue and maxValue shown by a fill rect (whose anchors span the
// filled part of its parent) and an optional handle. Interactable sliders follow the
// pointer; a progress bar is a slider with interactable off.
class Slider : public Selectable, public IDragHandler, public IInitializePotentialDragHandler {
  public:
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

    Handle<RectTransform> fillRect;
    Handle<RectTransform> handleRect;
    Direction direction = Direction::LeftToRight;
    UiEvent<float> onValueChanged;

    float MinValue() const { return _min; }
    float MaxValue() const { return _max; }
    void SetRange(float min, float max);
    bool WholeNumbers() const { return _wholeNumbers; }
    void SetWholeNumbers(bool whole);

    float Value() const { return _value; }
    void SetValue(float value);  // clamped (and rounded with wholeNumbers); notifies
    void SetValueWithoutNotify(float value);
    float NormalizedValue() const;
    void SetNormalizedValue(float v);

    void OnPointerDown(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnInitializePotentialDrag(PointerEventData& e) override { e.useDragThreshold = false; }

    void ReadFields(FieldReader& reader) override;

  protected:
    void OnEnable() override;

  private:
    void Set(float value, bool notify);
    void UpdateVisuals();
    void UpdateFromPointer(glm::vec2 screenPoint);
    float ClampValue(float v) const;

    float _min = 0.0f;
    float _max = 1.0f;
    bool _wholeNumbers = false;
    float _value = 0.0f;
};

}  // namespace engine::ui
