/*
 * Registers GameManager with the engine's component registry under the string key "GameManager".
 */
#include "game/data/DataComponents.h"

#include "engine/assets/ComponentRegistry.h"
#include "game/data/GameManager.h"

namespace game {

void RegisterDataComponents() {
    engine::ComponentRegistry::Register<GameManager>("GameManager");
}

}  // namespace game
