#include "game/shell/ShellComponents.h"

#include "engine/assets/ComponentRegistry.h"
#include "game/shell/GameManager.h"

namespace game {

void RegisterShellComponents() {
    engine::ComponentRegistry::Register<GameManager>("GameManager");
}

}  // namespace game
