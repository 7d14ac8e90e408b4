/*
 * Ties each gameplay component class to the string that stands for it in data files, with one
 * registry call per class. It holds no state of its own, and it has to run before a file naming
 * these components is loaded.
 */
#include "game/gameplay/GameplayComponents.h"

#include "engine/assets/ComponentRegistry.h"
#include "game/gameplay/AimMark.h"
#include "game/gameplay/CleanManager.h"
#include "game/gameplay/DesktopControls.h"
#include "game/gameplay/DirtArrow.h"
#include "game/gameplay/FallGuard.h"
#include "game/gameplay/JoystickManager.h"
#include "game/gameplay/MissionPictures.h"
#include "game/gameplay/NozzleBtn.h"
#include "game/gameplay/PieceWatch.h"
#include "game/gameplay/PlayerController.h"
#include "game/gameplay/WaterGun.h"

namespace game {

void RegisterGameplayComponents() {
    using engine::ComponentRegistry;
    // The string is written out apart from the class name, so a renamed class must keep its old
    // string here, or files that hold it would no longer find their component.
    ComponentRegistry::Register<CleanManager>("CleanManager");
    ComponentRegistry::Register<CleanTest>("CleanTest");
    ComponentRegistry::Register<ParticleManager>("ParticleManager");
    ComponentRegistry::Register<VictoryParticle>("VictoryParticle");
    ComponentRegistry::Register<PlayerController>("PlayerController");
    ComponentRegistry::Register<JoystickManager>("JoystickManager");
    ComponentRegistry::Register<PEListener>("PEListener");
    ComponentRegistry::Register<WaterGun>("WaterGun");
    ComponentRegistry::Register<NozzleBtn>("NozzleBtn");
    ComponentRegistry::Register<DesktopControls>("DesktopControls");
    ComponentRegistry::Register<FallGuard>("FallGuard");
    ComponentRegistry::Register<PieceWatch>("PieceWatch");
    ComponentRegistry::Register<DirtArrow>("DirtArrow");
    ComponentRegistry::Register<MissionPictures>("MissionPictures");
    ComponentRegistry::Register<AimMark>("AimMark");
}

}  // namespace game
