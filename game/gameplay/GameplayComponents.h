#pragma once

namespace game {

// Makes the mission scene's components known by type name to prefab and scene files.
void RegisterGameplayComponents();

}  // namespace game
