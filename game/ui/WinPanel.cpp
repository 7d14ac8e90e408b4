/*
 * Runs the screen after a won mission. Opening copies four reward amounts out of the game state,
 * adds them to the wallet and starts a coroutine that reveals the stars and then the rows. The
 * copies feed the payment, the rows and the extra payment for an ad, so these agree even if the
 * state moves on. The button handlers reach the game through the current GameShell and do nothing
 * to its state when there is none.
 */
#include "game/ui/WinPanel.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "engine/assets/FieldReader.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Text.h"
#include "game/ads/AdManager.h"
#include "game/ads/AndroidTool.h"
#include "game/data/Constants.h"
#include "game/data/GameShell.h"
#include "game/data/GameState.h"
#include "game/services/ObjectPool.h"

namespace game {

engine::Handle<WinPanel> WinPanel::Instance;

void Reward::ReadFields(engine::FieldReader& reader) {
    reader.ReadRef("_titilText", _titilText);
    reader.ReadRef("_countText", _countText);
}

void Reward::SetReward(std::string_view title, int count) {
    // The row is a reused pool object, so its scale is set here and not assumed.
    GetTransform().SetLocalScale({1.0f, 1.0f, 1.0f});
    if (auto* t = _titilText.Get()) t->SetText(std::string(title));
    if (auto* t = _countText.Get()) t->SetText(std::to_string(count));
}

void WinPanel::ReadFields(engine::FieldReader& reader) {
    reader.ReadRefs("_stars", _stars);
}

void WinPanel::Init() {
    if (!Instance) Instance = engine::Handle<WinPanel>(this);
    _panel = engine::Handle<engine::GameObject>(GetGameObject()->FindChild("Panel"));
    _rewardParent =
        engine::Handle<engine::GameObject>(GetGameObject()->FindChild("Panel/RewardContent"));
}

void WinPanel::SetPanelActive(bool isActive) {
    if (!isActive) {
        // Deactivating ends a reveal still running, so no row can appear later.
        GetGameObject()->SetActive(false);
        ObjectPool::GetInstance().RecycleGo(_rewardGos);
        return;
    }
    GetGameObject()->SetActive(true);
    AdManager::ShowNative();
    if (auto* box = _panel.Get())
        PopIn(box->GetTransform(), PopInSeconds, engine::Ease::OutElastic);
    for (auto& star : _stars)
        if (auto* s = star.Get()) s->SetActive(false);

    auto* shell = GameShell::Current();
    // With no shell there is no state to read or pay into: the box stays up with its stars hidden
    // and no reveal starts.
    if (!shell) return;
    shell->StopAudio();
    GameState& state = shell->State();
    rewardMissionEarn = state.GetRewardMissionEarn();
    rewardAccuracy = state.GetRewardAccuracy();
    rewardQuality = state.GetRewardQuality();
    rewardTime = state.GetRewardTime();
    // Paid in full before the reveal starts, so closing the panel early costs the player nothing.
    // Every call with true pays, so a win must open the panel once.
    for (int amount : Rewards()) state.AddCoin(amount);
    StartRoutine(ShowStarsCo());
}

engine::Routine WinPanel::ShowStarsCo() {
    for (int i = 0; i < _starCount; ++i) {
        co_await engine::WaitSeconds(StarPause);
        // A star missing from the scene's list still takes its pause, so the rows start at the
        // same time however many stars there are.
        if (i < static_cast<int>(_stars.size()))
            if (auto* s = _stars[static_cast<std::size_t>(i)].Get()) s->SetActive(true);
    }
    co_await engine::WaitSeconds(RowPause);
    for (int row = 0; row < static_cast<int>(RowTitles.size()); ++row) {
        // Row 0 has had its pause just before the loop; waiting again would move it from 2.5 s to
        // 3.5 s.
        if (row > 0) co_await engine::WaitSeconds(RowPause);
        AddRow(row);
    }
}

void WinPanel::AddRow(int row) {
    auto* go = ObjectPool::GetInstance().SpawnObject(Constants::PathReward, _rewardParent.Get());
    if (!go) return;
    if (auto* reward = go->GetComponent<Reward>())
        reward->SetReward(RowTitles[static_cast<std::size_t>(row)],
                          Rewards()[static_cast<std::size_t>(row)]);
    _rewardGos.emplace_back(go);
}

int WinPanel::Total() const {
    // Summed in 64 bits: two amounts of 2,000,000,000 make 4,000,000,000, which the clamp turns
    // into 2,147,483,647.
    std::int64_t sum = 0;
    for (int amount : Rewards()) sum += amount;
    // The wallet saturates too; the sum must not wrap before it gets there.
    return static_cast<int>(std::clamp<std::int64_t>(sum, std::numeric_limits<int>::min(),
                                                     std::numeric_limits<int>::max()));
}

void WinPanel::OnNextBtnClick() {
    auto* shell = GameShell::Current();
    if (!shell) return;
    shell->SetPanelState(PanelState::Mission);
    shell->PlayBtnClickAudio();
    shell->State().NextMission();
}

void WinPanel::OnDoubleBtnClick() {
    if (auto* shell = GameShell::Current()) shell->PlayBtnClickAudio();
    engine::Handle<WinPanel> self(this);
    // The bridge keeps the callback: every reported success pays the recorded sum again.
    AndroidTool::single().CallAdEvent(AndroidToolEnum::OnAdd, [self] {
        // Success can be reported long after the click, so the panel and the shell are looked up
        // then, and Total is read then as well.
        auto* panel = self.Get();
        auto* shell = GameShell::Current();
        if (panel && shell) shell->State().AddCoin(panel->Total());
    });
}

void WinPanel::OnResumeBtnClick() {
    auto* shell = GameShell::Current();
    if (!shell) return;
    shell->PlayBtnClickAudio();
    GameState& state = shell->State();
    // Unlocks the next mission but leaves the index alone: at index 2, mission 3 opens and the
    // index stays 2. OnMainMenuBtnClick also moves the index to 3.
    state.UnlockMission(state.MissionIndex() + 1);
    shell->LoadScene(Constants::MainScene);
}

void WinPanel::OnMainMenuBtnClick() {
    auto* shell = GameShell::Current();
    if (!shell) return;
    shell->PlayBtnClickAudio();
    GameState& state = shell->State();
    const int k = state.MissionIndex() + 1;
    state.SetMissionIndex(k);
    state.UnlockMission(k);
    shell->LoadScene(Constants::StartScene);
}

}  // namespace game
