/*
 * Makes PoolObject known to the engine's component registry under the name "PoolObject".
 */
#include "game/services/ServicesComponents.h"

#include "engine/assets/ComponentRegistry.h"
#include "game/services/PoolObject.h"

namespace game {

void RegisterServicesComponents() {
    engine::ComponentRegistry::Register<PoolObject>("PoolObject");
}

}  // namespace game
