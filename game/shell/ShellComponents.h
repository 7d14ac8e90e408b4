#pragma once

namespace game {

// Registers the components of this module with the component registry ("GameManager").
void RegisterShellComponents();

}  // namespace game
