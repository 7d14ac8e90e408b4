#pragma once

#include <array>
#include <functional>
#include <string_view>

#include "engine/core/Object.h"
#include "game/ui/Panel.h"

namespace engine::ui {
class Button;
class Image;
class Text;
}  // namespace engine::ui

namespace game {

// The game's one modal dialog: a title, a message and up to two buttons, each of which
// runs its action (if any) and then closes the dialog. One lives on the persistent
// interface; everything opens it through Instance.
//
//   state    event                      next     what happens
//   any      ShowPanel                  Showing  texts, buttons and actions replaced,
//                                                pop-in replayed, interstitial requested
//   Showing  Button1 / Button2 click    Hidden   click sound, that button's action, hide
//   Showing  Mask click                 Hidden   hide only: no sound, no action
//
// A hidden panel never runs its stored actions; the next ShowPanel replaces them.
class TipPanel : public TipDialog {
  public:
    // The tip panel that first ran Init; later ones leave it unchanged.
    static engine::Handle<TipPanel> Instance;

    // The dialog box, which the pop-in scales; and the two labels.
    engine::Handle<engine::ui::Image> panel;
    engine::Handle<engine::ui::Text> titleText;
    engine::Handle<engine::ui::Text> contentText;

    // Finds the children ("Panel", "Panel/TitleText", "Panel/ContentText",
    // "Panel/Buttons/Button1" with "Button1Text", the same for Button2, "Mask") and binds
    // the clicks. A missing child is logged; the rest still works.
    void Init() override;

    // Opens the dialog. A button shows only when its caption is not empty, sized to the
    // caption's preferred width + 100 by 70; an action may be empty (the button only
    // closes the dialog).
    void ShowPanel(std::string_view title, std::string_view content, std::function<void()> action1,
                   std::function<void()> action2, std::string_view button1Str,
                   std::string_view button2Str);
    void ShowPanel(const TipRequest& request) override;
    // Adds a third button to the dialog now showing, beside the two (the next ShowPanel
    // takes it away again); it closes the dialog and runs `action` as the others do.
    void ShowExtraButton(std::string_view caption, std::function<void()> action);
    void HidePanel();
    void OnButton1Click();
    void OnButton2Click();

    bool IsShowing() const;
    // Whether button 0, 1 or the extra one (2) shows, for the panels and tests that check a
    // dialog's look.
    bool IsButtonShown(int index) const;
    engine::ui::Button* GetButton(int index) const;
    engine::ui::Text* GetButtonText(int index) const;

    static constexpr float PopInSeconds = 0.3f;
    static constexpr float ButtonPadding = 100.0f;
    static constexpr float ButtonHeight = 70.0f;

  private:
    // One of the two buttons: the table ShowPanel and the click handlers read.
    struct Slot {
        engine::Handle<engine::ui::Button> button;
        engine::Handle<engine::ui::Text> caption;
        std::function<void()> action;
        int listener = 0;
    };

    void SetButton(Slot& slot, std::function<void()> action, std::string_view caption);
    void OnButtonClick(Slot& slot);

    std::array<Slot, 2> _buttons;
    Slot _extra;
    engine::Handle<engine::ui::Button> _mask;
    int _maskListener = 0;
};

}  // namespace game
