/*
 * Turns presses and the interactable flag into one of three states and shows that state on a
 * target graphic by a tint fade or a sprite swap. CurrentState derives the state afresh on each
 * call, ApplyState starts the change of look, and Update compares the derived state with _shown
 * and advances the fade. The image's own sprite is saved at the first swap and put back once no
 * swap applies or the component is disabled.
 */
#include "engine/ui/Selectable.h"

#include <algorithm>

#include "engine/assets/FieldReader.h"
#include "engine/core/GameObject.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiConvert.h"
#include "engine/ui/UiFields.h"

namespace engine::ui {

Graphic* Selectable::Target() const {
    if (targetGraphic) return targetGraphic.Get();
    return GetGameObject()->GetComponent<Graphic>();
}

void Selectable::SetInteractable(bool interactable) {
    if (_interactable == interactable) return;
    _interactable = interactable;
    // Forgetting the press means that a control made interactable again shows Normal, even if the
    // pointer never let go.
    if (!interactable) _held = false;
    ApplyState(false);
}

Selectable::State Selectable::CurrentState() const {
    if (!_interactable) return State::Disabled;
    if (!_held) return State::Normal;
    // Pressed only while the pressing pointer is over us: sliding off un-presses.
    auto* events = EventSystem::Current();
    const PointerEventData* p =
        events ? events->PointerState(_pressPointer, _pressButton) : nullptr;
    RectTransform* rt = RectOf(this);
    // Without pointer data or a rect the position can't be tested, and the held press alone counts
    // as Pressed.
    if (p && rt && !RectangleContainsScreenPoint(*rt, p->position)) return State::Normal;
    return State::Pressed;
}

void Selectable::OnPointerDown(PointerEventData& e) {
    if (e.button != 0 || !_interactable) return;
    _held = true;
    // Remembered so that only the release of this pointer and button ends the press.
    _pressPointer = e.pointerId;
    _pressButton = e.button;
    ApplyState(false);
}

void Selectable::OnPointerUp(PointerEventData& e) {
    if (!_held || e.pointerId != _pressPointer || e.button != _pressButton) return;
    _held = false;
    ApplyState(false);
}

void Selectable::Awake() {
    if (!targetGraphic) targetGraphic = GetGameObject()->GetComponent<Graphic>();
}

void Selectable::OnEnable() {
    ApplyState(true);
}

void Selectable::OnDisable() {
    _held = false;
    // Leave the graphic as it looks at rest.
    if (Graphic* g = Target()) g->SetTint(glm::vec4(1.0f));
    if (_swapped) {
        if (auto* img = dynamic_cast<Image*>(Target())) img->sprite = _normalSprite;
        _swapped = false;
    }
    _shown = State::Normal;
}

void Selectable::ApplyState(bool instant) {
    State state = CurrentState();
    _shown = state;
    Graphic* g = Target();
    if (!g) return;
    glm::vec4 tint(1.0f);
    if (transition == Transition::ColorTint) {
        tint = state == State::Pressed    ? pressedColor
               : state == State::Disabled ? disabledColor
                                          : normalColor;
    }
    // Starting from the tint on screen, not from the old state's colour, lets a fade that is
    // interrupted halfway turn round without a jump.
    _tintFrom = g->Tint();
    _tintTo = tint;
    _fadeTime = 0.0f;
    if (instant || fadeDuration <= 0.0f) {
        g->SetTint(tint);
        // Marks the fade as finished, so Update doesn't run it again from _tintFrom.
        _fadeTime = fadeDuration;
    }
    auto* img = dynamic_cast<Image*>(g);
    if (!img) return;
    std::shared_ptr<Sprite> swap;
    if (transition == Transition::SpriteSwap) {
        if (state == State::Pressed) swap = pressedSprite;
        if (state == State::Disabled) swap = disabledSprite;
    }
    if (swap) {
        // Saved only on the first swap. Going straight from Pressed to Disabled would otherwise
        // store pressedSprite as the image's own.
        if (!_swapped) _normalSprite = img->sprite;
        _swapped = true;
        img->sprite = swap;
    } else if (_swapped) {
        img->sprite = _normalSprite;
        _swapped = false;
    }
}

void Selectable::Update(float dt) {
    // A pointer sliding off or back on calls no handler of this class, so the state is polled each
    // frame.
    if (CurrentState() != _shown) ApplyState(false);
    if (_fadeTime >= fadeDuration) return;
    _fadeTime += dt;
    // Halfway through a 0.1 s fade t is 0.5, so a channel going from 1 to 0.78 shows 0.89.
    float t = fadeDuration > 0.0f ? std::min(_fadeTime / fadeDuration, 1.0f) : 1.0f;
    if (Graphic* g = Target()) g->SetTint(_tintFrom + (_tintTo - _tintFrom) * t);
}

void Selectable::ReadFields(FieldReader& reader) {
    bool interactable = _interactable;
    if (reader.Read("interactable", interactable)) SetInteractable(interactable);
    int t = static_cast<int>(transition);
    if (fields::ReadEnum(reader, "transition", {"None", "ColorTint", "SpriteSwap"}, t))
        transition = static_cast<Transition>(t);
    reader.ReadRef("targetGraphic", targetGraphic);
    reader.ReadColor("normalColor", normalColor);
    reader.ReadColor("pressedColor", pressedColor);
    reader.ReadColor("disabledColor", disabledColor);
    reader.Read("fadeDuration", fadeDuration);
    reader.ReadAsset("pressedSprite", pressedSprite);
    reader.ReadAsset("disabledSprite", disabledSprite);
}

}  // namespace engine::ui
