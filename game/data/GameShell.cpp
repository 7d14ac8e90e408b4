/*
 * Keeps the single process-wide reference to the running shell, which code below the shell fetches
 * through Current.
 */
#include "game/data/GameShell.h"

#include "engine/core/Component.h"

namespace game {

namespace {
engine::Handle<engine::Component> current;
}  // namespace

GameShell* GameShell::Current() {
    // Casts sideways from component to shell interface; an empty handle gives nullptr.
    return dynamic_cast<GameShell*>(current.Get());
}

void GameShell::Register(engine::Component& owner) {
    current = engine::Handle<engine::Component>(&owner);
}

void GameShell::Unregister() {
    current.Reset();
}

}  // namespace game
