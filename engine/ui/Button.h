#pragma once

#include "engine/ui/Selectable.h"
#include "engine/ui/UiTypes.h"

namespace engine::ui {

// Runs its click listeners when clicked with the left button (or a touch) while
// interactable.
class Button : public Selectable, public IPointerClickHandler {
  public:
    UiEvent<> onClick;

    // The Selectable fields and "onClick": handler calls bound by name (FieldReader::
    // ReadHandlers), added to onClick in file order.
    void ReadFields(FieldReader& reader) override;
    void OnPointerClick(PointerEventData& e) override;
    // As a click would (for scripts and keyboard shortcuts); nothing when not
    // interactable or inactive.
    void Press();
};

}  // namespace engine::ui
