#pragma once

#include <string_view>

namespace game {

// The texts of the game's dialogs, one row each. A button with an empty caption is
// hidden. Which action each button runs belongs to the caller that opens the dialog.
struct DialogTexts {
    std::string_view title;
    std::string_view content;
    std::string_view button1;
    std::string_view button2;
};

namespace Dialogs {

// Coin button of the money bar; button 2 plays a rewarded video worth 2000 coins.
inline constexpr DialogTexts FreeCoins{"免费金币", "观看广告获得 ￥2000 。", "取 消", "观看广告"};
// Return button on the main menu; button 1 quits.
inline constexpr DialogTexts Quit{"退出", "确认退出游戏", "确 认", "取 消"};
// Tapping a locked mission.
inline constexpr DialogTexts LockedMission{"解锁关卡", "请通关前一关卡来解锁此关卡。", "确认", ""};
// Buying a gun without enough coins.
inline constexpr DialogTexts NotEnoughMoney{"金钱不足", "你需要更多的金钱来购买这个水枪。", "确认",
                                            ""};
// Pause button of the mission; button 1 goes back to the main menu.
inline constexpr DialogTexts Pause{"游戏暂停", "休息一下。", "回到主菜单", "继续"};
// The pause dialog's third button, which opens the settings.
inline constexpr std::string_view PauseSettings = "设置";

}  // namespace Dialogs

}  // namespace game
