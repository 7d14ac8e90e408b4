#pragma once

namespace game {

// Registers the components of this module with the component registry ("PoolObject").
void RegisterServicesComponents();

}  // namespace game
