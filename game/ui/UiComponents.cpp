#include "game/ui/UiComponents.h"

#include "engine/assets/ComponentRegistry.h"
#include "game/ui/TipPanel.h"
#include "game/ui/Toast.h"

namespace game {

void RegisterUiComponents() {
    engine::ComponentRegistry::Register<TipPanel>("TipPanel");
    engine::ComponentRegistry::Register<Tip>("Tip");
}

}  // namespace game
