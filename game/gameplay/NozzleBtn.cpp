/*
 * Drives one nozzle button. Init finds the button's parts by child name and hooks up the click;
 * Set then gives it its index, action and picture, and must come second because it needs the image
 * Init found. A click on an open button runs the action with the index, while a locked one goes
 * through the ad call first.
 */
#include "game/gameplay/NozzleBtn.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/ads/AndroidTool.h"
#include "game/data/Constants.h"
#include "game/data/GameShell.h"
#include "game/data/GameState.h"

namespace game {

void NozzleBtn::Init(bool unLock) {
    _unLock = unLock;
    auto& go = *GetGameObject();
    if (auto* b = go.GetComponent<engine::ui::Button>()) {
        _button = engine::Handle<engine::ui::Button>(b);
        // Without this a second Init would leave two listeners and run each click twice; 0 means
        // none was added yet.
        if (_clickListener) b->onClick.RemoveListener(_clickListener);
        engine::Handle<NozzleBtn> self(this);
        _clickListener = b->onClick.AddListener([self] {
            if (auto* n = self.Get()) n->OnClick();
        });
    }
    auto find = [&go](const char* path) { return go.FindChild(path); };
    if (auto* c = find("SelectImg"))
        _selectImg = engine::Handle<engine::ui::Image>(c->GetComponent<engine::ui::Image>());
    if (auto* c = find("NozzleImg"))
        _nozzleImg = engine::Handle<engine::ui::Image>(c->GetComponent<engine::ui::Image>());
    if (auto* c = find("Lock")) {
        _lock = engine::Handle<engine::Transform>(&c->GetTransform());
        c->SetActive(!_unLock);
    }
}

void NozzleBtn::Set(int index, std::function<void(int)> action) {
    _index = index;
    _action = std::move(action);
    auto* gm = GameShell::Current();
    auto* img = _nozzleImg.Get();
    if (!gm || !img) return;
    if (auto sprite = gm->LoadSprite(Constants::NozzleSpritePath(index), false)) {
        img->sprite = sprite;
        img->SetNativeSize();
    }
}

void NozzleBtn::OnClick() {
    if (!_unLock) {
        engine::Handle<NozzleBtn> self(this);
        AndroidTool::single().CallAdEvent(AndroidToolEnum::OnAdd, [self] {
            auto* n = self.Get();
            if (!n) return;
            // Kept only in this object, so a button built anew is locked or open as Init says.
            n->_unLock = true;
            if (auto* l = n->_lock.Get()) l->GetGameObject()->SetActive(false);
            if (n->_action) n->_action(n->_index);
        });
        return;
    }
    if (_action) _action(_index);
}

void NozzleBtn::SetSelect(int index) {
    // Each button compares the chosen index with its own, so calling this on all of them leaves
    // one mark.
    if (auto* s = _selectImg.Get()) s->GetGameObject()->SetActive(index == _index);
}

}  // namespace game
