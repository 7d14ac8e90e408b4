#pragma once

#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class GameObject;
}
namespace engine::ui {
class Image;
class Text;
}  // namespace engine::ui

namespace game {

class GameState;

// One gun of the shop: picture, the price or the equipped label, the lock while the gun
// is not owned, and the selection frame. Its click runs the shop's action with its index.
class EquipButton : public engine::Component {
  public:
    // The gun label by the catalogue: "￥{price}" while locked, "已装备" on the owned gun
    // in hand, empty on other owned guns.
    static std::string Label(const GameState& state, int index);

    void Init(int index, std::function<void(int)> action);
    // Brings lock and label up to date.
    void Refresh(int index);
    void OnClick();
    void SetSelect(bool isShow);
    // A selection animation the scene may use: the frame pops in and the picture wobbles.
    void ShowBtnAnim(bool isShow);

    int Index() const { return _index; }

  private:
    int _index = 0;
    std::function<void(int)> _action;
    engine::Handle<engine::GameObject> _select;
    engine::Handle<engine::ui::Image> _equip;
    engine::Handle<engine::ui::Text> _text;
    engine::Handle<engine::GameObject> _lock;
    bool _bound = false;
};

}  // namespace game
