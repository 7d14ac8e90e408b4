#include "game/data/DataComponents.h"

#include "game/data/GameManager.h"

#include "engine/assets/ComponentRegistry.h"

namespace game {

void RegisterDataComponents() { engine::ComponentRegistry::Register<GameManager>("GameManager"); }

}  // namespace game
