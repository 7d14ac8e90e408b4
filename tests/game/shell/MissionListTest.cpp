// The mission list: the row, the buttons' contents, selection and the lock dialog.
#include "MenuFixture.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "game/data/Constants.h"
#include "game/data/MissionData.h"
#include "game/ui/MissionButton.h"
#include "game/ui/SelectMissionPanel.h"

namespace game::test {
namespace {

// Checks the mission list against the mission tables, the stored unlocks and the selected index in
// the game state. Open must run before the helpers, since it writes the stored values, starts the
// game, switches to the list and sets the list pointer that Mission, Marked and Locked read
// through. Tests then tap a button, or call the list's callback for one out of reach, and compare
// the marks on the buttons with the selected mission. The last test follows Play into the mission
// scene.
class MissionListTest : public MenuTest {
  protected:
    // Starts with consent and missions 0 to `lastOpen` open, in the mission list.
    void Open(int lastOpen = 0) {
        // Start calls this at once, before loading the scene, so capturing lastOpen by reference
        // is fine and the game finds the values when it starts.
        Start([&] {
            auto& prefs = engine::Prefs::Instance();
            prefs.SetInt("KEY_AGREEPRIVACY", 1);
            // Open(1) stores 1 under Mission0 and Mission1; missions 2 to 7 have no value and stay
            // locked.
            for (int i = 0; i <= lastOpen; ++i) prefs.SetInt("Mission" + std::to_string(i), 1);
        });
        gm->SetPanelState(PanelState::LevelSelections);
        Frames(1);
        list = SelectMissionPanel::Instance.Get();
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->Buttons().size(), 8u);
    }
    // The index is not checked here; it must be 0 to 7, the range Open has asserted.
    engine::GameObject* Mission(int i) {
        return list->Buttons()[static_cast<std::size_t>(i)]->GetGameObject();
    }
    // ActiveSelf reads the mark's own flag, so the result does not depend on whether the list
    // around it is visible.
    bool Marked(int i) { return Mission(i)->FindChild("Select")->ActiveSelf(); }
    bool Locked(int i) { return Mission(i)->FindChild("Lock")->ActiveSelf(); }

    SelectMissionPanel* list = nullptr;
};

TEST_F(MissionListTest, TheRowIsEightButtonsPlusSpacingsPlusMargins) {
    Open();
    auto* row =
        list->ContentRect()->GetGameObject()->GetComponent<engine::ui::HorizontalLayoutGroup>();
    ASSERT_NE(row, nullptr);
    // Spacing and margins come from the scene's layout, so they may be changed there without
    // touching the test; the button width of 900 is fixed here.
    float want = 8 * 900.0f + 7 * row->spacing + row->padding.left + row->padding.right;
    EXPECT_FLOAT_EQ(list->ContentRect()->Width(), want);
    // The arguments are count, spacing and the two margins: 7200 + 420 + 320 = 7940.
    EXPECT_FLOAT_EQ(SelectMissionPanel::RowWidth(8, 60, 160, 160), 8 * 900 + 7 * 60 + 320);
    EXPECT_FLOAT_EQ(SelectMissionPanel::RowWidth(1, 60, 10, 20), 930);
    // With no buttons only the margins remain, 10 + 20; the spacing must not go in as minus one
    // gap.
    EXPECT_FLOAT_EQ(SelectMissionPanel::RowWidth(0, 60, 10, 20), 30);
}

TEST_F(MissionListTest, ButtonsShowTitleRewardPictureAndTheirStars) {
    Open();
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        auto* go = Mission(i);
        EXPECT_EQ(go->FindChild("MissionTitleText")->GetComponent<engine::ui::Text>()->GetText(),
                  MissionCatalogue[static_cast<std::size_t>(i)].name);
        EXPECT_EQ(go->FindChild("RewardText")->GetComponent<engine::ui::Text>()->GetText(),
                  "奖励：￥" + std::to_string(Constants::MissonRewrd[static_cast<std::size_t>(i)]));
        EXPECT_NE(go->FindChild("Icon")->GetComponent<engine::ui::Image>()->sprite, nullptr);
        auto* stars = go->FindChild("Stars");
        int rating = MissionCatalogue[static_cast<std::size_t>(i)].stars;
        // Marks count from 0, so a rating of 3 lights marks 0, 1 and 2 and leaves the rest off.
        for (std::size_t k = 0; k < stars->ChildCount(); ++k)
            EXPECT_EQ(stars->Child(k)->ActiveSelf(), rating >= static_cast<int>(k) + 1)
                << "star " << k;
        // Open() without an argument unlocks mission 0 only, and that is also the one selected at
        // the start.
        EXPECT_EQ(Locked(i), i != 0);
        EXPECT_EQ(Marked(i), i == 0);
    }
    EXPECT_EQ(TextAt("RewardText"), "奖励：￥1000");
}

TEST_F(MissionListTest, StarMarksFollowTheRating) {
    struct Row {
        int stars, k;
        bool shown;
    };
    // Covers both sides of the limit and ratings outside the marks: 1 star lights mark 0 but not
    // 1, 9 stars still light mark 4, and -1 lights none. The rows give stars first, while
    // StarShown takes the mark first.
    const Row rows[] = {{0, 0, false}, {1, 0, true}, {1, 1, false}, {3, 2, true},
                        {3, 3, false}, {9, 4, true}, {-1, 0, false}};
    for (auto row : rows)
        EXPECT_EQ(MissionButton::StarShown(row.k, row.stars), row.shown)
            << row.stars << " stars, mark " << row.k;
}

// Mission 1 is selected first so that the refused tap has something other than the default to
// preserve; falling back to mission 0 would fail as well.
TEST_F(MissionListTest, ALockedMissionExplainsItselfAndKeepsTheSelection) {
    Open(1);
    TapObject(Mission(1));
    EXPECT_EQ(State().MissionIndex(), 1);
    EXPECT_TRUE(Marked(1));
    EXPECT_FALSE(Marked(0));

    int clicks = ClickSounds();
    // A locked mission still clicks, then opens a dialog with a single button instead of moving
    // the selection.
    list->MissionBtnCallback(4);
    EXPECT_EQ(ClickSounds(), clicks + 1);
    EXPECT_EQ(DialogTitle(), "解锁关卡");
    EXPECT_EQ(Tip().contentText->GetText(), "请通关前一关卡来解锁此关卡。");
    EXPECT_TRUE(Tip().IsButtonShown(0));
    EXPECT_EQ(Tip().GetButtonText(0)->GetText(), "确认");
    EXPECT_FALSE(Tip().IsButtonShown(1));
    EXPECT_EQ(State().MissionIndex(), 1);
    EXPECT_TRUE(Marked(1));
    EXPECT_FALSE(Marked(4));
    SettleDialog();
    Tap("Buttons/Button1");
    EXPECT_EQ(DialogTitle(), "");
    EXPECT_EQ(State().MissionIndex(), 1);
}

TEST_F(MissionListTest, ShowingTheListPopsEveryButtonInAndRefreshesLocks) {
    Open(0);
    // A mission opened while the list was hidden loses its lock at the next showing.
    gm->SetPanelState(PanelState::Store);
    // Changed while the store is showing, so the lock can only disappear when the list refreshes
    // itself on the way back.
    State().UnlockMission(2);
    gm->SetPanelState(PanelState::LevelSelections);
    Frames(1);
    EXPECT_FALSE(Locked(2));
    // One frame in, the button must still be below half size; after the full pop-in time plus a
    // margin of five frames all eight must be at exactly 1.
    EXPECT_LT(Mission(0)->GetTransform().LocalScale().x, 0.5f) << "popping in";
    RunFor(MissionButton::PopInSeconds + 0.1);
    for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(Mission(i)->GetTransform().LocalScale().x, 1.0f);
}

TEST_F(MissionListTest, PlayLoadsTheMissionSceneBehindTheLoadingBar) {
    Open(1);
    TapObject(Mission(1));
    // The tap takes only a frame down and a frame up, so the load is still running and the loading
    // panel can be seen.
    Tap("SelectMissionPanel/PlayButton");
    EXPECT_EQ(gm->GetPanelState(), PanelState::Mission);
    EXPECT_FALSE(Shown("Canvas/SelectMissionPanel"));
    EXPECT_FALSE(Shown("Canvas/MoneyPanel"));
    EXPECT_TRUE(Shown("Canvas/LoadingPanel"));
    auto loads = Events("scene_load");
    ASSERT_FALSE(loads.empty());
    EXPECT_EQ(loads.back()["scene"], "Main");
    EXPECT_EQ(loads.back()["mode"], "async");
    // Ten frames, more than the four that PopUpTest counts for a whole load.
    RunFor(0.2);
    EXPECT_EQ(engine.Scenes().ActiveScene()->Name(), "Main");
    EXPECT_FALSE(Shown("Canvas/LoadingPanel"));
    EXPECT_EQ(State().MissionIndex(), 1);
}

}  // namespace
}  // namespace game::test
