#include "game/services/ServicesComponents.h"

#include "game/services/PoolObject.h"

#include "engine/assets/ComponentRegistry.h"

namespace game {

void RegisterServicesComponents() { engine::ComponentRegistry::Register<PoolObject>("PoolObject"); }

}  // namespace game
