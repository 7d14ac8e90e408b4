#pragma once

#include <glm/vec4.hpp>
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/render/Sprite.h"
#include "engine/ui/PointerEvents.h"

namespace engine::ui {

class Graphic;
class Image;

// Base of the interactive controls: how they look while pressed or not interactable.
//
//   state        when                                     colour tint    sprite
//   Normal       otherwise                                normalColor    the image's own
//   Pressed      a pointer went down on it, still held    pressedColor   pressedSprite
//                and over it
//   Disabled     interactable is false                    disabledColor  disabledSprite
//
// The tint multiplies the target graphic's colour and fades over fadeDuration (on the
// frame clock); sprite swap replaces the target image's sprite while the state lasts.
class Selectable : public Component, public IPointerDownHandler, public IPointerUpHandler {
  public:
    enum class Transition { None, ColorTint, SpriteSwap };
    enum class State { Normal, Pressed, Disabled };

    Transition transition = Transition::ColorTint;
    Handle<Graphic> targetGraphic;  // defaults to the Graphic on this object
    glm::vec4 normalColor{1.0f};
    glm::vec4 pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    glm::vec4 disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    float fadeDuration = 0.1f;
    std::shared_ptr<Sprite> pressedSprite;
    std::shared_ptr<Sprite> disabledSprite;

    bool Interactable() const { return _interactable; }
    void SetInteractable(bool interactable);
    State CurrentState() const;
    bool IsPressed() const { return CurrentState() == State::Pressed; }

    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;

    void ReadFields(FieldReader& reader) override;

  protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update(float dt) override;

    // Applies the look of the current state; instant skips the fade.
    void ApplyState(bool instant);
    Graphic* Target() const;

  private:
    bool _interactable = true;
    int _pressPointer = 0;
    int _pressButton = 0;
    bool _held = false;
    glm::vec4 _tintFrom{1.0f}, _tintTo{1.0f};
    float _fadeTime = 0.0f;
    std::shared_ptr<Sprite> _normalSprite;
    bool _swapped = false;
    State _shown = State::Normal;
};

}  // namespace engine::ui
