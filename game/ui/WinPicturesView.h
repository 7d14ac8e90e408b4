#pragma once

#include "engine/core/Component.h"

namespace game {

// The before-and-after pair on the win panel: each time the panel shows, its children
// "Before" and "After" (images) take the last win's pictures when they belong to the
// mission just won; without them (a run that draws nothing) the pair stays hidden.
class WinPicturesView : public engine::Component {
  public:
    bool Showing() const { return _showing; }
    void Refresh();

  protected:
    void OnEnable() override { Refresh(); }

  private:
    bool _showing = false;
};

}  // namespace game
