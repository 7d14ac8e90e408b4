#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "game/ui/Panel.h"

namespace engine {
class GameObject;
namespace ui {
class Text;
}
}  // namespace engine

namespace game {

// One row of the win panel's reward list: a title and an amount.
class Reward : public engine::Component {
  public:
    engine::Handle<engine::ui::Text> _titilText;
    engine::Handle<engine::ui::Text> _countText;

    // Full size, the title, the amount as plain digits.
    void SetReward(std::string_view title, int count);

    void ReadFields(engine::FieldReader& reader) override;
};

// The panel over a won mission. Opening pays the mission's four rewards at once, then
// lights the stars one by one and lists the rewards row by row (rows come from the object
// pool and go back there when the panel closes). Its four buttons are bound in the scene.
//
//   time from opening   what shows
//   0                   box pops in (elastic), stars hidden, coins already paid
//   0.5 / 1.0 / 1.5 s   star 1 / 2 / 3
//   2.5 / 3.5 / 4.5 / 5.5 s   rows: mission reward, accuracy, quality, time
//
// Hiding the panel ends the reveal where it stands.
class WinPanel : public Panel {
  public:
    // The win panel that first ran Init.
    static engine::Handle<WinPanel> Instance;

    static constexpr float PopInSeconds = 0.8f;
    static constexpr float StarPause = 0.5f;
    static constexpr float RowPause = 1.0f;
    static constexpr std::array<std::string_view, 4> RowTitles = {"任务奖励", "准确性", "清洗质量",
                                                                  "时间奖励"};

    void Init() override;
    void SetPanelActive(bool isActive) override;

    void OnNextBtnClick();
    void OnDoubleBtnClick();
    void OnResumeBtnClick();
    void OnMainMenuBtnClick();

    // The rewards of the current win, in row order (zeros before the first win).
    std::array<int, 4> Rewards() const {
        return {rewardMissionEarn, rewardAccuracy, rewardQuality, rewardTime};
    }
    // The reward rows of the current showing, in the order they appeared.
    const std::vector<engine::Handle<engine::GameObject>>& Rows() const { return _rewardGos; }
    const std::vector<engine::Handle<engine::GameObject>>& Stars() const { return _stars; }

    // "_stars": the star marks in reveal order.
    void ReadFields(engine::FieldReader& reader) override;

  private:
    engine::Routine ShowStarsCo();
    void AddRow(int row);
    int Total() const;

    std::vector<engine::Handle<engine::GameObject>> _stars;
    engine::Handle<engine::GameObject> _rewardParent;
    engine::Handle<engine::GameObject> _panel;
    int _starCount = 3;
    std::vector<engine::Handle<engine::GameObject>> _rewardGos;
    int rewardMissionEarn = 0;
    int rewardAccuracy = 0;
    int rewardQuality = 0;
    int rewardTime = 0;
};

}  // namespace game
