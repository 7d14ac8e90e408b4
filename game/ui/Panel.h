#pragma once

#include <string_view>

#include "engine/core/Component.h"
#include "engine/tween/Ease.h"
#include "game/data/Enums.h"

namespace engine {
class Transform;
}

namespace game {

struct TipRequest;

// A menu panel as the shell sees it. The game manager runs Init once at start-up and
// tells every state-driven panel its visibility on every panel-state change, so a panel's
// own show and hide work runs each time. Panels reach the shell through GameShell.
class Panel : public engine::Component {
  public:
    // Looks up children, binds buttons; run once by the game manager's start-up.
    virtual void Init() {}
    // Shows or hides the panel; the default switches the panel's object.
    virtual void SetPanelActive(bool isActive);

  protected:
    // The pop-in every panel shares: `box` scales from zero to one over `seconds`. A pop-in
    // started again while it runs starts from nothing.
    static void PopIn(engine::Transform& box, float seconds = 0.3f,
                      engine::Ease ease = engine::Ease::OutBounce);
};

// The money bar: shows the balance and names the return button after the panel state.
class MoneyBar : public Panel {
  public:
    virtual void RefreshMoney() = 0;
    virtual void SetMenuTitle(PanelState state) = 0;
};

// The loading screen: loads a scene asynchronously behind its progress bar.
class LoadingBar : public Panel {
  public:
    virtual void LoadSceneAsync(std::string_view sceneName) = 0;
};

// The one modal dialog.
class TipDialog : public Panel {
  public:
    virtual void ShowPanel(const TipRequest& request) = 0;
};

}  // namespace game
