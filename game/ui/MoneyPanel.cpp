/*
 * Runs the bar with the coin total, the page title and the return button. Init binds both buttons,
 * finds the texts and writes the current total; after that the texts change only through
 * RefreshMoney and SetMenuTitle, as nothing here watches the state. Both click handlers play the
 * sound first and then act through the current shell.
 */
#include "game/ui/MoneyPanel.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"
#include "game/ads/AdManager.h"
#include "game/ads/AndroidTool.h"
#include "game/data/GameShell.h"
#include "game/data/GameState.h"
#include "game/ui/MenuUi.h"

namespace game {

engine::Handle<MoneyPanel> MoneyPanel::Instance;

namespace {
constexpr std::string_view Who = "MoneyPanel";
}

std::string_view MoneyPanel::MenuTitle(PanelState state) {
    // There is no default case, so compilers that check enum switches can point out a new
    // PanelState that has no title.
    switch (state) {
        case PanelState::MainMenu:
            return "主页面";
        case PanelState::Store:
            return "商店";
        case PanelState::LevelSelections:
            return "选择任务";
        case PanelState::Mission:
        case PanelState::Win:
        case PanelState::Pause:
            break;
    }
    return "游戏";
}

void MoneyPanel::Init() {
    // The first panel keeps the slot; a second one does not replace it while the first is alive.
    if (!Instance) Instance = this;
    auto& root = *GetGameObject();
    menu::BindClick(
        root, "CoinButton", [this] { OnAddClick(); }, Who);
    menu::BindClick(
        root, "ReturnButton", [this] { OnReturnBtnClick(); }, Who);
    coinText = menu::Find<engine::ui::Text>(root, "CoinButton/Text", Who);
    menuText = menu::Find<engine::ui::Text>(root, "ReturnButton/MenuText", Who);
    RefreshMoney();
}

void MoneyPanel::RefreshMoney() {
    auto* shell = GameShell::Current();
    if (coinText && shell) coinText->SetText(menu::Money(shell->State().Coin()));
}

void MoneyPanel::SetMenuTitle(PanelState state) {
    if (menuText) menuText->SetText(std::string(MenuTitle(state)));
}

void MoneyPanel::OnAddClick() {
    menu::PlayClick();
    auto* shell = GameShell::Current();
    if (!shell) return;
    // Captures nothing of this panel and asks for the shell again when the result arrives, as
    // either may be gone by then.
    auto watch = [] {
        AndroidTool::single().CallAdEvent(AndroidToolEnum::OnAdd, [] {
            if (auto* s = GameShell::Current()) s->State().AddCoin(FreeCoins);
        });
    };
    // Watching is the second button's action; the first has none.
    shell->ShowTip(menu::Dialog(Dialogs::FreeCoins, nullptr, watch));
}

void MoneyPanel::OnReturnBtnClick() {
    menu::PlayClick();
    auto* shell = GameShell::Current();
    if (!shell) return;
    // Each press goes back one page, from LevelSelections to Store to MainMenu, where it offers to
    // quit instead. In other states only the click is heard.
    switch (shell->GetPanelState()) {
        case PanelState::LevelSelections:
            shell->SetPanelState(PanelState::Store);
            break;
        case PanelState::Store:
            shell->SetPanelState(PanelState::MainMenu);
            break;
        case PanelState::MainMenu:
            shell->ShowTip(menu::Dialog(Dialogs::Quit, [] { AdManager::Quit(); }));
            break;
        default:
            break;
    }
}

void MoneyPanel::OnDestroy() {
    // Only the panel that holds the slot empties it, so destroying another one leaves Instance
    // valid.
    if (Instance.Get() == this) Instance = {};
}

}  // namespace game
