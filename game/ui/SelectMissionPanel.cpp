/*
 * Fills a scrolling row with pooled mission buttons and keeps their marks in step with the game
 * state. The selection lives in the game state, not here: a tap on an open mission writes it
 * there, and RefreshSelection reads it back for the whole row. Init recycles the buttons of an
 * earlier run before spawning, then sizes the row to the number actually made. The play button
 * starts the scene load, switches the panel state and hides the panel.
 */
#include "game/ui/SelectMissionPanel.h"

#include "engine/assets/FieldReader.h"
#include "engine/core/GameObject.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "game/data/Constants.h"
#include "game/data/GameShell.h"
#include "game/data/GameState.h"
#include "game/services/ObjectPool.h"
#include "game/ui/MenuUi.h"
#include "game/ui/MissionButton.h"

namespace game {

engine::Handle<SelectMissionPanel> SelectMissionPanel::Instance;

namespace {
constexpr std::string_view Who = "SelectMissionPanel";

// An index outside the list counts as closed, so a tap with such an index ends in the
// locked-mission dialog.
bool IsOpen(GameState& state, int index) {
    const auto& missions = state.MissionDatas();
    return index >= 0 && index < static_cast<int>(missions.size()) &&
           missions[static_cast<std::size_t>(index)].IsUnlock;
}
}  // namespace

// Gaps lie only between buttons, hence count - 1: three buttons with spacing 20 and margins of 10
// need 3 * 900 + 2 * 20 + 10 + 10 = 2760. Zero buttons are handled apart, because the formula
// would then subtract one spacing from the margins.
float SelectMissionPanel::RowWidth(int count, float spacing, float left, float right) {
    if (count <= 0) return left + right;
    return static_cast<float>(count) * ButtonWidth + spacing * static_cast<float>(count - 1) +
           left + right;
}

void SelectMissionPanel::ReadFields(engine::FieldReader& reader) {
    reader.ReadRef("contentRect", contentRect);
}

void SelectMissionPanel::Init() {
    if (!Instance) Instance = this;
    auto& pool = ObjectPool::GetInstance();
    // Buttons from an earlier Init go back to the pool before new ones are spawned, and
    // _missionBtns is emptied so that position k keeps meaning mission k.
    pool.RecycleGo(_missions);
    _missionBtns.clear();
    menu::BindClick(
        *GetGameObject(), "PlayButton", [this] { OnPlayButtonClick(); }, Who);
    auto* shell = GameShell::Current();
    if (!shell || !contentRect) {
        engine::Log::Error("SelectMissionPanel::Init(): no game manager or no contentRect");
        return;
    }
    GameState& state = shell->State();
    const int count = static_cast<int>(state.MissionDatas().size());
    for (int i = 0; i < count; ++i) {
        engine::GameObject* go = pool.SpawnObject(Constants::PathMissionBtn);
        auto* button = go ? go->GetComponent<MissionButton>() : nullptr;
        if (!button) {
            engine::Log::Error("SelectMissionPanel::Init(): no mission button template at " +
                               std::string(Constants::PathMissionBtn));
            // Stopping here keeps positions equal to mission indexes; the code below still marks
            // and sizes the row for the buttons made so far.
            break;
        }
        go->SetParent(contentRect->GetGameObject(), true);
        _missions.emplace_back(go);
        _missionBtns.emplace_back(button);
        button->Init(i, [this](int index) { MissionBtnCallback(index); });
    }
    RefreshSelection();
    // Without a layout group these stay zero and the row is exactly 900 units per button.
    float spacing = 0.0f, left = 0.0f, right = 0.0f;
    if (auto* row =
            contentRect->GetGameObject()->GetComponent<engine::ui::HorizontalLayoutGroup>()) {
        spacing = row->spacing;
        left = row->padding.left;
        right = row->padding.right;
    }
    contentRect->SetSizeWithCurrentAnchors(
        engine::ui::Axis::Horizontal,
        RowWidth(static_cast<int>(_missionBtns.size()), spacing, left, right));
}

void SelectMissionPanel::RefreshSelection() {
    auto* shell = GameShell::Current();
    if (!shell) return;
    GameState& state = shell->State();
    int selected = state.MissionIndex();
    // Each button gets the same selected index but its own open flag, so one pass both moves the
    // mark and updates the locks.
    for (std::size_t k = 0; k < _missionBtns.size(); ++k)
        if (_missionBtns[k])
            _missionBtns[k]->SetSelect(selected, IsOpen(state, static_cast<int>(k)));
}

void SelectMissionPanel::SetPanelActive(bool isActive) {
    Panel::SetPanelActive(isActive);
    // Hiding needs no refresh, since the next showing runs the steps below.
    if (!isActive) return;
    RefreshSelection();
    for (auto& button : _missionBtns)
        if (button) button->ShowBtnAnim(true);
}

void SelectMissionPanel::MissionBtnCallback(int missinIndex) {
    menu::PlayClick();
    auto* shell = GameShell::Current();
    if (!shell) return;
    if (!IsOpen(shell->State(), missinIndex)) {
        shell->ShowTip(menu::Dialog(Dialogs::LockedMission));
        return;
    }
    shell->State().SetMissionIndex(missinIndex);
    RefreshSelection();
}

void SelectMissionPanel::OnPlayButtonClick() {
    menu::PlayClick();
    auto* shell = GameShell::Current();
    if (!shell) return;
    shell->LoadSceneAsync(Constants::MainScene);
    shell->SetPanelState(PanelState::Mission);
    Panel::SetPanelActive(false);
}

void SelectMissionPanel::OnDestroy() {
    // Only the registered panel clears Instance, so destroying another one leaves the first
    // reachable.
    if (Instance.Get() == this) Instance = {};
}

}  // namespace game
