#pragma once

#include <glm/vec2.hpp>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class GameObject;
class Input;
namespace ui {
class Selectable;
}
}  // namespace engine

namespace game {

// Desktop keys and the gamepad for the menus, on the menus' canvas. Enter presses the
// first visible button of the dialog on top; Esc does what tapping beside a dialog does
// (the tip panel and the free-trial offer close; the privacy terms wait for an answer), and
// without a dialog it is the money bar's return button in the menus. Keys that a dialog
// answers are taken, so nothing behind it sees them too. A modal layer that is not one of
// these dialogs (the video) keeps the keys to itself.
//
//   on top                 Enter, A on the pad      Esc, B on the pad
//   tip panel              first shown button       close (as the mask)
//   privacy panel          agree                    nothing
//   free-trial offer       watch                    decline (as the mask)
//   no dialog, a menu      nothing                  the return button
//
// The pad's d-pad or left stick moves a focus between the buttons a tap could reach (in
// the dialog on top, if one is open; anywhere in the menus otherwise, never behind a
// mission that is being played); A presses the focused button, left and right move a
// focused slider. The focused control shows a little larger.
class MenuKeys : public engine::Component {
  public:
    // The dialog drawn on top under the canvas, or nullptr.
    static engine::GameObject* TopDialog(const engine::GameObject& canvas);

    // What the keys do; Update calls these for the keys pressed this frame.
    static void PressEnter(const engine::GameObject& canvas);
    static void PressEscape(const engine::GameObject& canvas);

    // The pad's focus: moves it one step toward `direction` (x right, y up), or onto the
    // control nearest the middle when nothing is focused. Returns the focused control (a
    // button, or a slider, which left and right then move instead of the focus).
    engine::ui::Selectable* MoveFocus(glm::vec2 direction);
    engine::ui::Selectable* Focused() const;
    // A slider steps a twentieth of its range a press.
    static constexpr float SliderSteps = 20.0f;

    static constexpr float FocusScale = 1.12f;

  protected:
    void Update(float dt) override;
    void OnDisable() override;

  private:
    void Navigate(engine::Input& input);
    void SetFocus(engine::ui::Selectable* control);
    engine::Handle<engine::ui::Selectable> _focus;
    glm::vec2 _stick{0.0f};
};

}  // namespace game
