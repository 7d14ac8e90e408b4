/*
 * Turns left-button clicks and direct Press calls into onClick, with both passing through Press so
 * that the same state checks apply to each.
 */
#include "engine/ui/Button.h"

#include "engine/assets/FieldReader.h"

namespace engine::ui {

void Button::ReadFields(FieldReader& reader) {
    Selectable::ReadFields(reader);
    reader.ReadHandlers(
        "onClick", [this](std::function<void()> call) { onClick.AddListener(std::move(call)); });
}

void Button::OnPointerClick(PointerEventData& e) {
    if (e.button != 0) return;
    Press();
}

void Button::Press() {
    if (!IsActiveAndEnabled() || IsDestroying() || !Interactable()) return;
    onClick.Invoke();
}

}  // namespace engine::ui
