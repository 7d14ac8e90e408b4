#pragma once

#include "engine/core/Component.h"

namespace game {

// Put on a template whose copies go back to the pool by themselves: one second after each
// activation the object recycles itself. Deactivated earlier, it recycles nothing.
class PoolObject : public engine::Component {
  public:
    static constexpr float RecycleDelay = 1.0f;

    engine::Routine DelayRecycle(float interval);

  protected:
    void OnEnable() override;
};

}  // namespace game
