// The menus as a player walks them: which panels show in each panel state, what the
// host is asked on every change, the return button, scene flow and the desktop keys.
#include <gmock/gmock.h>

#include "MenuFixture.h"
#include "game/shell/LoadingPanel.h"
#include "game/ui/MoneyPanel.h"
#include "game/ui/SelectMissionPanel.h"

namespace game::test {
namespace {

using ::testing::ElementsAre;

// Drives the started game through panel state changes, taps and keys, then compares what is on
// screen, what the host was asked, what the trace holds and what was stored. Agree comes first in
// the tests: it starts the scene with consent in place and fills gm, which later steps use.
// Because host calls and trace events pile up over a test, checks on them either clear the calls
// or take a count beforehand and compare the difference. Tables of rows hold the expected panels
// and scene loads, and rows run one after another in the same game, so each starts from the state
// the last one left.
struct StateRow {
    PanelState state;
    bool start, store, levels, money;
    const char* caption;
};

// Which of the real panels a player sees in each state, and the return button's caption.
const StateRow Rows[] = {
    {PanelState::MainMenu, true, false, false, true, "主页面"},
    {PanelState::Store, false, true, false, true, "商店"},
    {PanelState::LevelSelections, false, false, true, true, "选择任务"},
    {PanelState::Mission, false, false, false, false, "游戏"},
    {PanelState::Win, false, false, false, true, "游戏"},
    {PanelState::Pause, false, false, false, true, "游戏"},
};

class MenuFlowTest : public MenuTest {
  protected:
    // The value has to be stored before the scene loads, because the privacy terms open during
    // start-up when no 1 is found. Start runs this callback first for that reason.
    void Agree() {
        Start([] { engine::Prefs::Instance().SetInt("KEY_AGREEPRIVACY", 1); });
    }
};

// After Start the game is already in MainMenu, so the first row sets a state that is current. In
// the second pass the same row is reached from Pause.
TEST_F(MenuFlowTest, EveryStateShowsItsPanelsAndAsksForAnInterstitialThenABanner) {
    Agree();
    // Walk every row twice: a change to the state already set still asks the host.
    for (int pass = 0; pass < 2; ++pass)
        for (const auto& row : Rows) {
            // Cleared for each row, so the list compared below holds just the calls of this one
            // change and the frame after it.
            host->ClearCalls();
            gm->SetPanelState(row.state);
            Frames(1);
            // ElementsAre fixes both order and number, so a missing, extra or swapped request
            // fails the row.
            if (row.state == PanelState::Win)
                EXPECT_THAT(host->Methods(), ElementsAre("ChaPing", "ShowBanner", "ChaPing"))
                    << "the win panel asks for one more as it opens";
            else
                EXPECT_THAT(host->Methods(), ElementsAre("ChaPing", "ShowBanner"))
                    << ToString(row.state);
            EXPECT_EQ(Shown("Canvas/StartPanel"), row.start) << ToString(row.state);
            EXPECT_EQ(Shown("Canvas/SelectEquipPanel"), row.store) << ToString(row.state);
            EXPECT_EQ(Shown("Canvas/SelectMissionPanel"), row.levels) << ToString(row.state);
            EXPECT_EQ(Shown("Canvas/MoneyPanel"), row.money) << ToString(row.state);
            EXPECT_EQ(MoneyPanel::Instance->MenuTitle(row.state), row.caption);
            // In Mission the money panel is hidden and TextAt would return its "<no label at ...>"
            // text, so there the caption can only be checked through MenuTitle.
            if (row.money) {
                EXPECT_EQ(TextAt("ReturnButton/MenuText"), row.caption);
            }
            EXPECT_FALSE(Shown("Canvas/LoadingPanel")) << "not driven by panel states";
        }
    // The streamed part is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(MenuFlowTest, TheReturnButtonWalksBackToTheQuitDialog) {
    Agree();
    Tap("StartPanel/StartButton");
    EXPECT_EQ(gm->GetPanelState(), PanelState::Store);
    Tap("SelectEquipPanel/EquipButton");  // gun 0 is owned: equip it
    EXPECT_EQ(gm->GetPanelState(), PanelState::LevelSelections);

    // The count runs over the whole trace, including clicks from the taps above, so the two
    // returns are measured against a baseline.
    int clicks = ClickSounds();
    Tap("MoneyPanel/ReturnButton");
    EXPECT_EQ(gm->GetPanelState(), PanelState::Store);
    Tap("MoneyPanel/ReturnButton");
    EXPECT_EQ(gm->GetPanelState(), PanelState::MainMenu);
    EXPECT_EQ(ClickSounds(), clicks + 2);

    Tap("MoneyPanel/ReturnButton");
    SettleDialog();
    EXPECT_EQ(gm->GetPanelState(), PanelState::MainMenu);
    EXPECT_EQ(DialogTitle(), "退出");
    EXPECT_EQ(Tip().contentText->GetText(), "确认退出游戏");
    // Button texts are indexed from 0 but the objects are named from 1: index 0 is Button1, which
    // confirms, and index 1 is Button2, which cancels.
    EXPECT_EQ(Tip().GetButtonText(0)->GetText(), "确 认");
    EXPECT_EQ(Tip().GetButtonText(1)->GetText(), "取 消");
    EXPECT_FALSE(engine.QuitRequested()) << "the return button alone never quits";

    Tap("Buttons/Button2");  // cancel
    EXPECT_EQ(DialogTitle(), "");
    EXPECT_FALSE(engine.QuitRequested());
    // The dialog must open again after a cancel, and this time confirming sets the quit request.
    Tap("MoneyPanel/ReturnButton");
    SettleDialog();
    Tap("Buttons/Button1");
    EXPECT_TRUE(engine.QuitRequested());
}

// Mission is left out because its money panel is hidden, so there is no return button to tap.
TEST_F(MenuFlowTest, TheReturnButtonOutsideTheMenusOnlyClicks) {
    Agree();
    for (PanelState state : {PanelState::Win, PanelState::Pause}) {
        gm->SetPanelState(state);
        Frames(1);
        int clicks = ClickSounds();
        // Entering the state makes its own host requests, so they are dropped here and the empty
        // list below speaks for the tap alone.
        host->ClearCalls();
        Tap("MoneyPanel/ReturnButton");
        EXPECT_EQ(gm->GetPanelState(), state);
        EXPECT_EQ(ClickSounds(), clicks + 1);
        EXPECT_EQ(DialogTitle(), "");
        EXPECT_TRUE(host->Calls().empty());
    }
}

// The state is the one expected as soon as LoadScene returns, before a frame runs; loads says
// whether one more scene_load event must appear in the trace.
struct LoadRow {
    const char* scene;
    PanelState state;
    bool loads;
};

// The "Main" row comes first, so the later rows run with the mission scene already loaded. They
// still use the gm taken in Start, which means the game manager has to survive that load.
TEST_F(MenuFlowTest, LoadSceneStartsOnlyTheMissionScene) {
    Agree();
    const LoadRow rows[] = {
        {"Main", PanelState::Mission, true},
        {"Start", PanelState::MainMenu, false},
        {"Other", PanelState::MainMenu, false},
    };
    for (const auto& row : rows) {
        std::size_t loadsBefore = Events("scene_load").size();
        // Win differs from both expected results, so a LoadScene that left the state alone would
        // fail in each row.
        gm->SetPanelState(PanelState::Win);
        gm->LoadScene(row.scene);
        EXPECT_EQ(gm->GetPanelState(), row.state) << row.scene;
        // 25 frames of 0.02 s, enough for the asynchronous load to finish and for an unwanted one
        // to show up in the trace.
        RunFor(0.5);
        auto loads = Events("scene_load");
        ASSERT_EQ(loads.size(), loadsBefore + (row.loads ? 1 : 0)) << row.scene;
        if (row.loads) {
            EXPECT_EQ(loads.back()["scene"], "Main");
            EXPECT_EQ(loads.back()["mode"], "async");
            EXPECT_EQ(engine.Scenes().ActiveScene()->Name(), "Main");
        }
        EXPECT_FALSE(Shown("Canvas/LoadingPanel")) << row.scene;
    }
    // "Start" never reloads the menus: the one game manager is still the first.
    EXPECT_EQ(GameManager::Instance.Get(), gm);
}

TEST_F(MenuFlowTest, FreeCoinsArriveOnlyWithTheHostsSuccess) {
    Agree();
    EXPECT_EQ(TextAt("CoinButton/Text"), "￥0");
    Tap("MoneyPanel/CoinButton");
    SettleDialog();
    EXPECT_EQ(DialogTitle(), "免费金币");
    EXPECT_EQ(Tip().contentText->GetText(), "观看广告获得 ￥2000 。");
    // The order is the reverse of the quit dialog: here Button1 cancels and Button2 asks for the
    // video.
    EXPECT_EQ(Tip().GetButtonText(0)->GetText(), "取 消");
    EXPECT_EQ(Tip().GetButtonText(1)->GetText(), "观看广告");

    Tap("Buttons/Button1");  // cancel: nothing asked
    EXPECT_EQ(HostCalls("GameVideo1"), 0);

    Tap("MoneyPanel/CoinButton");
    SettleDialog();
    Tap("Buttons/Button2");
    EXPECT_EQ(DialogTitle(), "") << "the dialog closes right after the request";
    ASSERT_EQ(HostCalls("GameVideo1"), 1);
    // 250 frames pass without a word from the host, showing that neither the request nor the
    // passing of time pays out.
    RunFor(5.0);
    EXPECT_EQ(State().Coin(), 0) << "no success reported, no coins";

    // Each success message pays 2000, though the video was requested once: the balance reads 2000,
    // then 4000. The label and the stored value must follow both times.
    for (int success = 1; success <= 2; ++success) {
        host->Send("AndroidObj", "AdSuccessCallBack", "1");
        Frames(2);
        EXPECT_EQ(State().Coin(), 2000 * success);
        EXPECT_EQ(TextAt("CoinButton/Text"), "￥" + std::to_string(2000 * success));
        // Read from the file through a second store, so a balance held only in memory would not
        // pass.
        EXPECT_EQ(StoredInt("Coin_0"), 2000 * success);
    }
}

// No SettleDialog is needed between these keys: the dialogs answer them while still popping in.
TEST_F(MenuFlowTest, EscapeIsTheReturnButtonAndEnterPressesADialogsFirstButton) {
    Agree();
    gm->SetPanelState(PanelState::LevelSelections);
    Key("escape");
    EXPECT_EQ(gm->GetPanelState(), PanelState::Store);
    Key("escape");
    EXPECT_EQ(gm->GetPanelState(), PanelState::MainMenu);
    Key("escape");
    EXPECT_EQ(DialogTitle(), "退出");
    Key("escape");  // closes the dialog as tapping beside it does
    EXPECT_EQ(DialogTitle(), "");
    EXPECT_FALSE(engine.QuitRequested());

    // The locked-mission dialog has one button; Enter presses it.
    gm->SetPanelState(PanelState::LevelSelections);
    // Only consent was stored, so mission 3 is locked. The callback is called directly because a
    // tap needs the button's centre on screen.
    SelectMissionPanel::Instance->MissionBtnCallback(3);  // off screen in the row
    EXPECT_EQ(DialogTitle(), "解锁关卡");
    Key("return");
    EXPECT_EQ(DialogTitle(), "");

    // In a mission the menus' Esc does nothing.
    gm->SetPanelState(PanelState::Mission);
    Key("escape");
    EXPECT_EQ(gm->GetPanelState(), PanelState::Mission);

    gm->SetPanelState(PanelState::MainMenu);
    Key("escape");
    Key("return");  // the quit dialog's first button is the quit
    EXPECT_TRUE(engine.QuitRequested());
}

}  // namespace
}  // namespace game::test
