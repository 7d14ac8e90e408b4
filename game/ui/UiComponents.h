#pragma once

namespace game {

// Registers the menu components by type name, so the interface's prefabs can create them.
void RegisterUiComponents();

}  // namespace game
