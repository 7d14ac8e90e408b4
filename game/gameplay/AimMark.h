#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace game {

class PlayerController;

// A small mark on the mission canvas where the nozzle's centre ray lands, so a player
// without a phone's sense of where the jet goes can aim. Hidden while nothing is within
// the spray's reach (and while the mission is won).
class AimMark : public engine::Component {
  public:
    engine::Handle<PlayerController> player;

    bool Showing() const { return _showing; }

    void ReadFields(engine::FieldReader& reader) override;

  protected:
    void LateUpdate(float dt) override;

  private:
    void Show(bool show);
    bool _showing = true;
};

}  // namespace game
