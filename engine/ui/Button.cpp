#include "engine/ui/Button.h"

namespace engine::ui {

void Button::OnPointerClick(PointerEventData& e) {
    if (e.button != 0) return;
    Press();
}

void Button::Press() {
    if (!IsActiveAndEnabled() || IsDestroying() || !Interactable()) return;
    onClick.Invoke();
}

}  // namespace engine::ui
