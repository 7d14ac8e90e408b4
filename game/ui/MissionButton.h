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

// One mission of the list: title, picture, star rating and fixed reward (set once at
// Init), the lock while the mission is closed and the selection mark. Its click runs the
// list's action with its index.
class MissionButton : public engine::Component {
  public:
    static constexpr float PopInSeconds = 0.5f;

    // "奖励：￥{reward}".
    static std::string RewardLabel(int reward);
    // Whether star mark k (from 0, in child order) shows for a rating of `stars`.
    static bool StarShown(int k, int stars) { return stars >= k + 1; }

    void Init(int index, std::function<void(int)> action);
    void OnClick();
    // Selection mark iff `index` is this mission; lock iff not `isUnlock`.
    void SetSelect(int index, bool isUnlock);
    // Pops the button in from nothing with an elastic ease; false sets it whole at once.
    void ShowBtnAnim(bool isShow);
    void SetLockImg(bool isShowLock);

    int Index() const { return _index; }

  private:
    int _index = 0;
    std::function<void(int)> _action;
    engine::Handle<engine::ui::Image> _select;
    engine::Handle<engine::GameObject> _lock;
    engine::Handle<engine::ui::Image> _icon;
    engine::Handle<engine::GameObject> _stars;
    engine::Handle<engine::ui::Text> _missionTitleText;
    engine::Handle<engine::ui::Text> _rewardText;
    bool _bound = false;
};

}  // namespace game
