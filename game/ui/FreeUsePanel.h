#pragma once

#include <functional>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class GameObject;
}
namespace engine::ui {
class Button;
class Image;
}  // namespace engine::ui

namespace game {

// The free-trial offer in a mission: one gun for a rewarded video. Watching asks the host
// for the video and closes the offer at once (the reward arrives later, carried by the
// video's callback); tapping outside the box declines without a sound or a video.
class FreeUsePanel : public engine::Component {
  public:
    static constexpr float PopInSeconds = 0.3f;

    // A new offer of gun `index` under "Canvas"; `action` runs with `index` after a
    // successful video. Empty when the template, the shell or the canvas is missing.
    static engine::Handle<FreeUsePanel> Show(int index, std::function<void(int)> action);

    // Finds the children and binds the watch button and the mask.
    void Init();
    void ShowPanel(int index, std::function<void(int)> action);
    void OnButtonClick();

    int Index() const { return _index; }

  private:
    engine::Handle<engine::GameObject> _panel;
    engine::Handle<engine::ui::Button> _button;
    engine::Handle<engine::ui::Image> _content;
    std::function<void(int)> _action;
    int _index = 0;
};

}  // namespace game
