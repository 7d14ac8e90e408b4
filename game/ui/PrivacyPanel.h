#pragma once

#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace game {

// The privacy terms in a scrolling text with agree and disagree. Agreeing stores the
// consent (1 under KEY_AGREEPRIVACY, committed at once) and closes the panel; disagreeing
// quits the game. Each Show makes a new panel over the whole canvas.
class PrivacyPanel : public engine::Component {
  public:
    // A new panel under "Canvas", filled and wired; empty when the template, the shell
    // or the canvas is missing (logged).
    static engine::Handle<PrivacyPanel> Show();

    // The terms as the label shows them (rich text: the company's name is bold).
    static std::string Terms(std::string_view company, std::string_view email);

    // Binds the two buttons and fills the terms from the ad manager's company and contact.
    void Init();

  private:
    void OnAgreeButtonClick();
    void OnDisagreeButtonClick();
};

}  // namespace game
