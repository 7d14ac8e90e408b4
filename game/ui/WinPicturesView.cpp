/*
 * Decides, each time it is refreshed, whether the stored pictures belong to the mission in the
 * game state, and shows or hides its children to match.
 */
#include "game/ui/WinPicturesView.h"

#include "engine/core/GameObject.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/ui/Image.h"
#include "game/data/GameShell.h"
#include "game/data/GameState.h"
#include "game/data/WinPictures.h"

namespace game {

void WinPicturesView::Refresh() {
    const WinPictures& last = WinPictures::Last();
    auto* shell = GameShell::Current();
    // A negative mission number never counts as a match, and one picture without the other is not
    // enough.
    _showing = shell && last.mission >= 0 && last.mission == shell->State().MissionIndex() &&
               last.before && last.after;
    auto& go = *GetGameObject();
    // Switches every child, so anything placed beside the two images hides with them.
    for (std::size_t i = 0; i < go.ChildCount(); ++i) go.Child(i)->SetActive(_showing);
    if (!_showing) return;
    auto show = [&go](const char* name, const std::shared_ptr<engine::Texture>& picture) {
        auto* child = go.FindChild(name);
        auto* image = child ? child->GetComponent<engine::ui::Image>() : nullptr;
        if (image) image->sprite = engine::Sprite::FromTexture(picture);
    };
    show("Before", last.before);
    show("After", last.after);
}

}  // namespace game
