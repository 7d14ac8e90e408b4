/*
 * Each LateUpdate casts a ray from the nozzle and moves the mark to where the camera projects the
 * hit, or hides the mark when there is nothing to point at.
 */
#include "game/gameplay/AimMark.h"

#include "engine/assets/FieldReader.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Transform.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/ui/Graphic.h"
#include "game/gameplay/PlayerController.h"

namespace game {

void AimMark::ReadFields(engine::FieldReader& reader) {
    reader.ReadRef("player", player);
}

void AimMark::Show(bool show) {
    if (show == _showing) return;
    _showing = show;
    // The graphics are disabled, not this component, so LateUpdate keeps running and can show the
    // mark again.
    for (auto* g : GetGameObject()->GetComponentsInChildren<engine::ui::Graphic>(true))
        g->SetEnabled(show);
}

void AimMark::LateUpdate(float) {
    auto* p = player.Get();
    auto* nozzle = p ? p->SprayPoint() : nullptr;
    auto* world = engine::PhysicsWorld::TryCurrent();
    auto* camera = engine::Camera::Main();
    // p->Won() is reached only with a nozzle, which implies that p is not null.
    if (!nozzle || !world || !camera || p->Won()) {
        Show(false);
        return;
    }
    auto hit = world->Raycast(nozzle->Position(), nozzle->Forward(), PlayerController::RayReach);
    if (!hit) {
        Show(false);
        return;
    }
    glm::vec2 screen = engine::Engine::Current().GetInput().ScreenSize();
    glm::vec3 at = camera->WorldToScreenPoint(hit->point, screen);
    // Without a positive depth the point is not in front of the camera, so its x and y are not
    // used.
    if (at.z <= 0.0f) {
        Show(false);
        return;
    }
    // A screen-space canvas's world coordinates are screen pixels.
    glm::vec3 here = GetTransform().Position();
    GetTransform().SetPosition({at.x, at.y, here.z});
    Show(true);
}

}  // namespace game
