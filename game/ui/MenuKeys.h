#pragma once

#include "engine/core/Component.h"

namespace engine {
class GameObject;
}

namespace game {

// Desktop keys for the menus, on the menus' canvas. Enter presses the first visible
// button of the dialog on top; Esc does what tapping beside a dialog does (the tip panel
// and the free-trial offer close; the privacy terms wait for an answer), and without a
// dialog it is the money bar's return button in the menus.
//
//   on top                 Enter                  Esc
//   tip panel              first shown button     close (as the mask)
//   privacy panel          agree                  nothing
//   free-trial offer       watch                  decline (as the mask)
//   no dialog, a menu      nothing                the return button
class MenuKeys : public engine::Component {
  public:
    // The dialog drawn on top under the canvas, or nullptr.
    static engine::GameObject* TopDialog(const engine::GameObject& canvas);

    // What the keys do; Update calls these for the keys pressed this frame.
    static void PressEnter(const engine::GameObject& canvas);
    static void PressEscape(const engine::GameObject& canvas);

  protected:
    void Update(float dt) override;
};

}  // namespace game
