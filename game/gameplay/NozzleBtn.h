#pragma once

#include <functional>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Transform;
namespace ui {
class Button;
class Image;
}  // namespace ui
}  // namespace engine

namespace game {

// One of the four nozzle buttons of the mission canvas. A locked nozzle opens after a
// watched rewarded video and is chosen at once.
class NozzleBtn : public engine::Component {
  public:
    void Init(bool unLock);
    void Set(int index, std::function<void(int)> action);
    void OnClick();
    void SetSelect(int index);

    bool IsUnlocked() const { return _unLock; }
    int Index() const { return _index; }

  private:
    engine::Handle<engine::ui::Button> _button;
    engine::Handle<engine::ui::Image> _selectImg;
    engine::Handle<engine::ui::Image> _nozzleImg;
    engine::Handle<engine::Transform> _lock;
    int _index = 0;
    std::function<void(int)> _action;
    bool _unLock = false;
    int _clickListener = 0;
};

}  // namespace game
