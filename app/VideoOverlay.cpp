/*
 * Mirrors the desktop host's video state onto the overlay's children by polling it on each update,
 * so nothing has to tell the overlay that a video began or ended. Closing goes through the host
 * too, and the next update that finds no video hides the children.
 */
#include "app/VideoOverlay.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/host/DesktopHost.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace app {

namespace {
// Null when the current host is of another kind; Update then sees no video and keeps the children
// hidden.
engine::DesktopHost* Desktop() {
    return dynamic_cast<engine::DesktopHost*>(&engine::Host::Current());
}
}  // namespace

void VideoOverlay::Start() {
    if (auto* close = GetGameObject()->FindChild("Card/CloseButton"))
        if (auto* b = close->GetComponent<engine::ui::Button>())
            b->onClick.AddListener([] {
                if (auto* host = Desktop()) host->CloseVideo();
            });
}

void VideoOverlay::Update(float) {
    auto* host = Desktop();
    const auto* video = host ? host->CurrentVideo() : nullptr;
    bool show = video != nullptr;
    // _shown starts true, so a first update without a video hides the children.
    if (show != _shown) {
        _shown = show;
        for (std::size_t i = 0; i < GetGameObject()->ChildCount(); ++i)
            GetGameObject()->Child(i)->SetActive(show);
    }
    if (!video) return;
    // The overlay is modal: Esc (B on a pad) closes it as the close button does.
    auto& input = engine::Engine::Current().GetInput();
    if (input.ConsumePress("escape") || input.ConsumePress("pad:b")) {
        host->CloseVideo();
        return;
    }
    int left = video->SecondsLeft();
    if (left == _secondsShown) return;
    _secondsShown = left;
    if (auto* t = GetGameObject()->FindChild("Card/Countdown"))
        if (auto* text = t->GetComponent<engine::ui::Text>())
            text->SetText(std::to_string(left) + " 秒后获得奖励");
}

void RegisterAppComponents() {
    engine::ComponentRegistry::Register<VideoOverlay>("VideoOverlay");
}

}  // namespace app
