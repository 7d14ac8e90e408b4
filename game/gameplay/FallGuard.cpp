/*
 * Remembers where the player stands when Start runs and, on a fixed step that finds it below
 * floorY, puts it back there.
 */
#include "game/gameplay/FallGuard.h"

#include "engine/assets/FieldReader.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"

namespace game {

void FallGuard::ReadFields(engine::FieldReader& reader) {
    reader.Read("floorY", floorY);
}

void FallGuard::Start() {
    _start = GetTransform().Position();
}

void FallGuard::FixedUpdate(float) {
    auto& t = GetTransform();
    if (t.Position().y >= floorY) return;
    engine::Log::Warning("FallGuard: the player fell out of the world; back to the start");
    // Only the position goes back; the view direction stays as it was.
    t.SetPosition(_start);
}

}  // namespace game
