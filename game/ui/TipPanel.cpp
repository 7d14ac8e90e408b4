/*
 * Drives one reusable dialog, where each ShowPanel call replaces the texts, captions and actions
 * of the one before. Init finds the children and binds each button to its slot; later calls only
 * swap the action held in the slot, so the listeners stay as they are. A button click plays the
 * sound, runs the slot's action and hides the panel, while the mask just hides it. Children that
 * were not found leave empty handles, which are tested before use.
 */
#include "game/ui/TipPanel.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/ads/AdManager.h"
#include "game/data/GameShell.h"

namespace game {

engine::Handle<TipPanel> TipPanel::Instance;

namespace {

struct ButtonPaths {
    const char* button;
    const char* caption;
};
// Entry i belongs to _buttons[i]. Init indexes this table by the size of _buttons, so the two must
// grow together.
constexpr std::array<ButtonPaths, 2> Paths = {{
    {"Panel/Buttons/Button1", "Panel/Buttons/Button1/Button1Text"},
    {"Panel/Buttons/Button2", "Panel/Buttons/Button2/Button2Text"},
}};

// A missing child and a child without the wanted component end alike: one warning and an empty
// handle.
template <class T>
engine::Handle<T> Find(const engine::GameObject& root, const char* path) {
    engine::GameObject* child = root.FindChild(path);
    T* found = child ? child->GetComponent<T>() : nullptr;
    if (!found) engine::Log::Warning(std::string("TipPanel::Init(): nothing usable at ") + path);
    return engine::Handle<T>(found);
}

// Binds `fn` to `button`, replacing what an earlier Init bound there.
void Bind(engine::ui::Button* button, int& listener, std::function<void()> fn) {
    if (!button) return;
    // `listener` holds the id AddListener returned, with zero meaning nothing is bound yet.
    // Without the removal, a second Init would make one click run the action twice.
    if (listener) button->onClick.RemoveListener(listener);
    listener = button->onClick.AddListener(std::move(fn));
}

}  // namespace

void TipPanel::Init() {
    if (!Instance) Instance = this;
    const engine::GameObject& root = *GetGameObject();
    panel = Find<engine::ui::Image>(root, "Panel");
    titleText = Find<engine::ui::Text>(root, "Panel/TitleText");
    contentText = Find<engine::ui::Text>(root, "Panel/ContentText");
    _mask = Find<engine::ui::Button>(root, "Mask");

    engine::Handle<TipPanel> self(this);
    for (std::size_t i = 0; i < _buttons.size(); ++i) {
        Slot& slot = _buttons[i];
        slot.button = Find<engine::ui::Button>(root, Paths[i].button);
        slot.caption = Find<engine::ui::Text>(root, Paths[i].caption);
        // Captures the index and reaches the slot at click time, so the handler runs whatever
        // action the latest ShowPanel stored.
        Bind(slot.button.Get(), slot.listener, [self, i] {
            if (auto* p = self.Get()) p->OnButtonClick(p->_buttons[i]);
        });
    }
    // The extra button is optional: dialogs made before it simply have none.
    if (auto* b3 = root.FindChild("Panel/Buttons/Button3")) {
        _extra.button = engine::Handle<engine::ui::Button>(b3->GetComponent<engine::ui::Button>());
        if (auto* t = b3->FindChild("Button3Text"))
            _extra.caption = engine::Handle<engine::ui::Text>(t->GetComponent<engine::ui::Text>());
        Bind(_extra.button.Get(), _extra.listener, [self] {
            if (auto* p = self.Get()) p->OnButtonClick(p->_extra);
        });
    }
    Bind(_mask.Get(), _maskListener, [self] {
        if (auto* p = self.Get()) p->HidePanel();
    });
}

void TipPanel::ShowPanel(std::string_view title, std::string_view content,
                         std::function<void()> action1, std::function<void()> action2,
                         std::string_view button1Str, std::string_view button2Str) {
    GetGameObject()->SetActive(true);
    if (auto* box = panel.Get()) PopIn(box->GetGameObject()->GetTransform(), PopInSeconds);
    if (auto* t = titleText.Get()) t->SetText(std::string(title));
    if (auto* t = contentText.Get()) t->SetText(std::string(content));
    SetButton(_buttons[0], std::move(action1), button1Str);
    SetButton(_buttons[1], std::move(action2), button2Str);
    // The extra button is emptied on every showing, so ShowExtraButton has to be called after
    // ShowPanel; called before, its caption and action are lost here.
    SetButton(_extra, {}, "");
    engine::Trace::Emit("dialog", {{"title", std::string(title)}});
    AdManager::ShowNative();
}

void TipPanel::ShowPanel(const TipRequest& request) {
    // The request is const, so its actions are copied into the by-value parameters and moved into
    // the slots from there.
    ShowPanel(request.title, request.content, request.action1, request.action2, request.button1Str,
              request.button2Str);
}

// The action is stored even when the button is missing; the caption then decides visibility. An
// empty caption hides the button, which is how a dialog with a single button is made.
void TipPanel::SetButton(Slot& slot, std::function<void()> action, std::string_view caption) {
    slot.action = std::move(action);
    auto* button = slot.button.Get();
    if (!button) return;
    button->GetGameObject()->SetActive(!caption.empty());
    auto* text = slot.caption.Get();
    if (!text) return;
    text->SetText(std::string(caption));
    // Measured after SetText, so the width follows the new caption: text 120 units wide gives a
    // button of 120 + ButtonPadding.
    if (auto* rect = engine::ui::RectOf(button))
        rect->SetSize({text->PreferredWidth() + ButtonPadding, ButtonHeight});
}

void TipPanel::ShowExtraButton(std::string_view caption, std::function<void()> action) {
    SetButton(_extra, std::move(action), caption);
}

void TipPanel::HidePanel() {
    // The texts and actions stay in place until the next ShowPanel overwrites them.
    GetGameObject()->SetActive(false);
}

// Takes the same path as a real click, sound and hiding included, but goes straight to the slot
// and so needs no button object.
void TipPanel::OnButton1Click() {
    OnButtonClick(_buttons[0]);
}

void TipPanel::OnButton2Click() {
    OnButtonClick(_buttons[1]);
}

void TipPanel::OnButtonClick(Slot& slot) {
    if (auto* shell = GameShell::Current()) shell->PlayBtnClickAudio();
    // The action may open another dialog, which replaces the stored action while it runs:
    // run a copy so the running function is not destroyed under itself.
    if (auto action = slot.action) action();
    HidePanel();
}

bool TipPanel::IsShowing() const {
    return GetGameObject()->ActiveSelf();
}

// False for an unknown index or a missing button as well as for one hidden by an empty caption.
bool TipPanel::IsButtonShown(int index) const {
    auto* button = GetButton(index);
    return button && button->GetGameObject()->ActiveSelf();
}

// Indexes 0 and 1 are the main buttons and 2 is the extra one. It is tested first because it lives
// outside _buttons, whose range check would otherwise decide the result.
engine::ui::Button* TipPanel::GetButton(int index) const {
    if (index == 2) return _extra.button.Get();
    if (index < 0 || index >= static_cast<int>(_buttons.size())) return nullptr;
    return _buttons[static_cast<std::size_t>(index)].button.Get();
}

// Uses the numbering of GetButton, and also gives null when the button exists but its label was
// not found.
engine::ui::Text* TipPanel::GetButtonText(int index) const {
    if (index == 2) return _extra.caption.Get();
    if (index < 0 || index >= static_cast<int>(_buttons.size())) return nullptr;
    return _buttons[static_cast<std::size_t>(index)].caption.Get();
}

}  // namespace game
