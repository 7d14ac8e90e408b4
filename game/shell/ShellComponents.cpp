/*
 * Pairs three component types of the shell with the string names the component registry knows them
 * by; each string equals its class name.
 */
#include "game/shell/ShellComponents.h"

#include "engine/assets/ComponentRegistry.h"
#include "game/shell/GameManager.h"
#include "game/shell/HealthPanel.h"
#include "game/shell/LoadingPanel.h"

namespace game {

void RegisterShellComponents() {
    engine::ComponentRegistry::Register<GameManager>("GameManager");
    engine::ComponentRegistry::Register<HealthPanel>("HealthPanel");
    engine::ComponentRegistry::Register<LoadingPanel>("LoadingPanel");
}

}  // namespace game
