/*
 * Fills a dialog bubble, sizes it to its words and pops it in, holding the words back until the
 * pop-in ends. Set does the work in one pass: it looks up the child controls through Init, picks
 * the avatar sprite, measures the text, then starts a scale tween whose completion writes the text
 * and calls the caller's callback. The label is emptied after measuring, so the size is final
 * before the animation begins.
 */
#include "game/guide/DialogBubble.h"

#include "engine/core/GameObject.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/data/Constants.h"
#include "game/data/GameShell.h"
#include "game/data/GameState.h"

namespace game {

void DialogBubble::Awake() {
    _frameWidth = 50;
    _speed = 0.5f;
}

void DialogBubble::Init() {
    auto& self = GetTransform();
    _rect = engine::Handle<engine::ui::RectTransform>(engine::ui::RectOf(GetGameObject()));
    engine::Transform* text = self.Find("Text");
    engine::Transform* avatar = self.Find("Avatar");
    _text = engine::Handle<engine::ui::Text>(
        text ? text->GetGameObject()->GetComponent<engine::ui::Text>() : nullptr);
    _avatar = engine::Handle<engine::ui::Image>(
        avatar ? avatar->GetGameObject()->GetComponent<engine::ui::Image>() : nullptr);
}

void DialogBubble::Set(const std::string& text, Character character, std::function<void()> cb) {
    // The children are looked up afresh on each call, so Set doesn't depend on an earlier setup
    // step. A missing child leaves its handle empty and its part is skipped.
    Init();
    if (auto* avatar = _avatar.Get()) {
        auto* gm = GameShell::Current();
        avatar->sprite =
            gm ? gm->LoadSprite(Constants::AvatarSpritePath(character), true) : nullptr;
    }
    auto* label = _text.Get();
    auto* rect = _rect.Get();
    if (label && rect) {
        // Measured with the words in, shown empty until the pop-in ends.
        label->GetGameObject()->SetActive(false);
        label->SetText(text);
        // A preferred height of 30 gives a bubble 80 high. The width grows by 25 from its current
        // value, so a bubble 400 wide becomes 425.
        float height = label->PreferredHeight() + static_cast<float>(_frameWidth);
        rect->SetSizeWithCurrentAnchors(engine::ui::Axis::Horizontal,
                                        rect->Width() + static_cast<float>(_frameWidth / 2));
        rect->SetSizeWithCurrentAnchors(engine::ui::Axis::Vertical, height);
        label->GetGameObject()->SetActive(true);
        label->SetText("");
    }
    auto& t = GetTransform();
    t.SetLocalScale(glm::vec3(0.0f));
    engine::Handle<DialogBubble> self(this);
    // The callback holds its own copy of the text, since the caller's string may be gone 0.4 s
    // later, and a handle in place of a raw pointer, since the bubble may be too. `cb` still runs
    // if the bubble has died by the time the tween completes.
    engine::Tweens::Scale(t, 1.0f, PopSeconds)
        .SetEase(engine::Ease::OutBounce)
        .OnComplete([self, text, cb = std::move(cb)] {
            if (auto* bubble = self.Get())
                if (auto* l = bubble->_text.Get()) l->SetText(text);
            if (cb) cb();
        });
}

}  // namespace game
