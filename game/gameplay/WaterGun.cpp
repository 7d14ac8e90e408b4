#include "game/gameplay/WaterGun.h"

#include "engine/assets/FieldReader.h"
#include "engine/tween/Tweens.h"

namespace game {

void WaterGun::ReadFields(engine::FieldReader& reader) {
    reader.ReadRef("_spray_0", _spray_0);
    reader.ReadRef("_spray_1", _spray_1);
    reader.ReadRef("_sprayPos", _sprayPos);
}

void WaterGun::SetSprayType(SprayAngle sprayAngle) {
    _sprayAngle = sprayAngle;
    auto* fan = _spray_1.Get();
    switch (sprayAngle) {
        case SprayAngle::Angle_0:
            ResetSprayRotate();
            break;
        case SprayAngle::Angle_10:
            if (fan) fan->GetTransform().SetLocalScale({0.3f, 1.0f, 1.0f});
            break;
        case SprayAngle::Angle_20:
            if (fan) fan->GetTransform().SetLocalScale({0.6f, 1.0f, 1.0f});
            break;
        case SprayAngle::Angle_30:
            if (fan) fan->GetTransform().SetLocalScale({1.0f, 1.0f, 1.0f});
            break;
    }
}

void WaterGun::SetSprayActive(bool isActive) {
    auto* jet = _spray_0.Get();
    auto* fan = _spray_1.Get();
    if (_sprayAngle == SprayAngle::Angle_0) {
        if (jet) jet->SetActive(isActive);
        if (fan) fan->SetActive(false);
        return;
    }
    if (jet) jet->SetActive(false);
    if (fan) fan->SetActive(isActive);
    if (isActive)
        DoShake();
    else
        StopSprayTweens(true);
}

void WaterGun::RotateNozzle(bool isVertical) {
    auto* t = _sprayPos.Get();
    StopSprayTweens(false);
    if (_sprayAngle == SprayAngle::Angle_0) {
        if (t) t->SetLocalEulerAngles({0.0f, 0.0f, 0.0f});
        return;
    }
    _isVertical = isVertical;
    if (t)
        _turn =
            engine::Tweens::LocalRotate(*t, isVertical ? glm::vec3(0, 0, 90) : glm::vec3(0), 0.2f);
}

void WaterGun::DoShake() {
    auto* t = _sprayPos.Get();
    if (!t) return;
    StopSprayTweens(true);
    glm::vec3 strength = 3.0f * (_isVertical ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0));
    _shakeRest = t->LocalRotation();
    _shake = engine::Tweens::ShakeRotation(*t, 0.01f, strength, 0, 150.0f, false);
    _shake.SetLoops(-1);
}

void WaterGun::ResetSprayRotate() {
    if (auto* t = _sprayPos.Get()) t->SetLocalRotation(glm::quat(1, 0, 0, 0));
}

void WaterGun::StopSprayTweens(bool finishTurn) {
    auto* t = _sprayPos.Get();
    if (!t) return;
    // A shake stopped mid-cycle would leave the nozzle up to 3 degrees off, and every press
    // would add to it until the jet no longer went where the player looks. A turn cut short
    // by pressing or letting go of the spray would leave the fan effect slanted against the
    // plane the rays keep; only a new turn takes over from where the last one is.
    bool shaking = _shake.IsActive();
    if (finishTurn && _turn.IsActive()) _turn.Kill(true);
    engine::Tweens::KillTweensOf(t);
    if (shaking) t->SetLocalRotation(_shakeRest);
    _shake = {};
    _turn = {};
}

}  // namespace game
