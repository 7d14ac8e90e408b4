#pragma once

#include "engine/core/Component.h"

namespace app {

// Shows the desktop host's simulated rewarded video: the overlay's children are visible
// while a video plays, with a countdown; the close button ends the video without reward.
class VideoOverlay : public engine::Component {
  protected:
    void Start() override;
    void Update(float dt) override;

  private:
    bool _shown = true;
    int _secondsShown = -1;
};

void RegisterAppComponents();

}  // namespace app
