#pragma once

#include "engine/ui/Selectable.h"
#include "engine/ui/UiTypes.h"

namespace engine::ui {

// Runs its click listeners when clicked with the left button (or a touch) while
// interactable.
class Button : public Selectable, public IPointerClickHandler {
  public:
    UiEvent<> onClick;

    void OnPointerClick(PointerEventData& e) override;
    // As a click would (for scripts and keyboard shortcuts); nothing when not
    // interactable or inactive.
    void Press();
};

}  // namespace engine::ui
