#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tween.h"

namespace game {

// The gun in the player's hand: two jet effects and the spray point (origin and direction
// of the rays, and the part that turns and shakes).
//
//   nozzle kind   RotateNozzle(v)                      SetSprayActive(on / off)
//   Angle_0       spray point reset at once, plane     straight jet shown / hidden
//                 unchanged
//   fan kinds     plane = v, spray point tweened to    fan shown and shaking / hidden, shake
//                 roll 90 (vertical) or 0 in 0.2 s     stopped, spray point back at rest
class WaterGun : public engine::Component {
  public:
    enum class SprayAngle { Angle_0 = 0, Angle_10 = 1, Angle_20 = 2, Angle_30 = 3 };

    engine::Handle<engine::GameObject> _spray_0;  // straight jet
    engine::Handle<engine::GameObject> _spray_1;  // fan jet; its local x scale is its width
    engine::Handle<engine::Transform> _sprayPos;
    bool _isVertical = false;
    SprayAngle _sprayAngle = SprayAngle::Angle_0;

    void SetSprayType(SprayAngle sprayAngle);
    void SetSprayActive(bool isActive);
    void RotateNozzle(bool isVertical);
    void DoShake();
    void ResetSprayRotate();

    void ReadFields(engine::FieldReader& reader) override;

  private:
    // Stops the spray point's tweens: a shake puts the point back where it started shaking;
    // a turn stops where it is, or with `finishTurn` ends at its goal.
    void StopSprayTweens(bool finishTurn);
    engine::Tween _shake;
    engine::Tween _turn;
    glm::quat _shakeRest{1.0f, 0.0f, 0.0f, 0.0f};
};

}  // namespace game
