#include <string>
#include <vector>

#include "TipFixture.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/data/Dialogs.h"
#include "game/ui/TipPanel.h"
#include "tests/game/data/FakeShell.h"

namespace game {
namespace {

// The running shell, as far as the tip panel uses it: it counts the click sounds.
class ClickCounter : public engine::Component, public testkit::FakeShell {
  public:
    int clicks = 0;
    void PlayBtnClickAudio() override { ++clicks; }
    // Registering is a separate step from creating the component, so that the fixture decides when
    // this object becomes the shell that the panel finds.
    void Claim() { Register(*this); }
    // Static, so TearDown can call it without the shell pointer, even if SetUp stopped early.
    static void Release() { Unregister(); }
};

class TipPanelTest : public test::TipTest {
  protected:
    engine::GameObject* root = nullptr;
    TipPanel* tip = nullptr;
    ClickCounter* shell = nullptr;

    void SetUp() override {
        TipTest::SetUp();
        shell = engine::GameObject::Create("Shell")->AddComponent<ClickCounter>();
        shell->Claim();
        // Init claims Instance when it is empty, so a pointer left from before would keep the new
        // panel from becoming the current one.
        TipPanel::Instance = nullptr;
        root = Spawn("Prefab/UIPrefab/TipPanel");
        ASSERT_NE(root, nullptr);
        tip = root->GetComponent<TipPanel>();
        ASSERT_NE(tip, nullptr);
        tip->Init();
        Frames(1);
    }
    void TearDown() override {
        // Cleared while the engine and its objects still exist, so that the static pointer does
        // not outlast the panel it refers to.
        TipPanel::Instance = nullptr;
        ClickCounter::Release();
        TipTest::TearDown();
    }

    // ShowPanel wants the actions between the content and the captions; this wrapper lets a test
    // give the texts as one value. An action left out is an empty function, which means the button
    // just closes the dialog.
    void Show(const DialogTexts& d, std::function<void()> a1 = {}, std::function<void()> a2 = {}) {
        tip->ShowPanel(d.title, d.content, std::move(a1), std::move(a2), d.button1, d.button2);
    }
    engine::GameObject* Child(const char* path) const { return root->FindChild(path); }
    // The mask shows around the card: a corner of the screen.
    void TapMask() { TapAt({40.0f, 40.0f}); }
    float PanelScale() const { return Child("Panel")->GetTransform().LocalScale().x; }
};

TEST_F(TipPanelTest, StartsHiddenAndTheFirstInitClaimsInstance) {
    EXPECT_FALSE(tip->IsShowing());
    EXPECT_EQ(TipPanel::Instance.Get(), tip);
    // A second panel from the same prefab runs Init while the first holds Instance, and must leave
    // it alone.
    auto* other = Spawn("Prefab/UIPrefab/TipPanel")->GetComponent<TipPanel>();
    other->Init();
    EXPECT_EQ(TipPanel::Instance.Get(), tip);
}

// Every dialog of the game: its texts, and which buttons show with which captions.
TEST_F(TipPanelTest, TheFiveDialogsShowTheirTextsAndButtons) {
    struct Row {
        const char* name;
        DialogTexts texts;
        bool button1, button2;
    };
    const Row rows[] = {
        {"free coins", Dialogs::FreeCoins, true, true},
        {"quit", Dialogs::Quit, true, true},
        {"locked mission", Dialogs::LockedMission, true, false},
        {"not enough money", Dialogs::NotEnoughMoney, true, false},
        {"pause", Dialogs::Pause, true, true},
    };
    for (const auto& row : rows) {
        // Both actions are passed even for the dialogs with one button. So it is the empty caption
        // that hides the second button, not a missing action.
        Show(
            row.texts, [] {}, [] {});
        Frames(1);
        EXPECT_TRUE(tip->IsShowing()) << row.name;
        EXPECT_EQ(tip->titleText->GetText(), row.texts.title) << row.name;
        EXPECT_EQ(tip->contentText->GetText(), row.texts.content) << row.name;
        EXPECT_EQ(tip->IsButtonShown(0), row.button1) << row.name;
        EXPECT_EQ(tip->IsButtonShown(1), row.button2) << row.name;
        // The buttons the player sees are also the ones that answer a finger.
        EXPECT_EQ(Child("Panel/Buttons/Button1")->ActiveInHierarchy(), row.button1) << row.name;
        EXPECT_EQ(Child("Panel/Buttons/Button2")->ActiveInHierarchy(), row.button2) << row.name;
        EXPECT_EQ(tip->GetButtonText(0)->GetText(), row.texts.button1) << row.name;
        EXPECT_EQ(tip->GetButtonText(1)->GetText(), row.texts.button2) << row.name;
    }
    EXPECT_EQ(Dialogs::FreeCoins.title, "免费金币");
    EXPECT_EQ(Dialogs::FreeCoins.content, "观看广告获得 ￥2000 。");
    EXPECT_EQ(Dialogs::Quit.button1, "确 认");
    EXPECT_EQ(Dialogs::Quit.button2, "取 消");
    EXPECT_EQ(Dialogs::LockedMission.content, "请通关前一关卡来解锁此关卡。");
    EXPECT_EQ(Dialogs::NotEnoughMoney.content, "你需要更多的金钱来购买这个水枪。");
    EXPECT_EQ(Dialogs::Pause.button1, "回到主菜单");
    EXPECT_EQ(Dialogs::Pause.button2, "继续");

    auto dialogs = Events("dialog");
    // An ASSERT because the loop below uses the event index to read rows; more events than rows
    // would read past its end. It also shows that replacing an open dialog is traced as an opening
    // of its own.
    ASSERT_EQ(dialogs.size(), std::size(rows));
    for (std::size_t i = 0; i < dialogs.size(); ++i)
        EXPECT_EQ(dialogs[i]["title"], rows[i].texts.title);
    // Every opening asks the host for an interstitial, replacing a dialog included.
    EXPECT_EQ(HostCalls("ChaPing"), static_cast<int>(std::size(rows)));
}

TEST_F(TipPanelTest, AButtonIsItsCaptionsPreferredWidthPlusOneHundredBySeventy) {
    // The captions run from a single letter to a long title, and both buttons get the same one, so
    // the width rule is checked for short and long text on either side.
    for (const char* caption : {"确认", "回到主菜单", "a", "一个非常非常长的按钮标题文字"}) {
        tip->ShowPanel("t", "c", {}, {}, caption, caption);
        Frames(1);
        for (int i = 0; i < 2; ++i) {
            auto* rect = engine::ui::RectOf(tip->GetButton(i));
            EXPECT_FLOAT_EQ(rect->Width(), tip->GetButtonText(i)->PreferredWidth() + 100.0f)
                << caption;
            EXPECT_FLOAT_EQ(rect->Height(), 70.0f) << caption;
        }
    }
    // The last caption of the loop was the long one. A width above 400 means its text measured
    // more than 300, so the widths do follow the text and are not one fixed size.
    EXPECT_GT(engine::ui::RectOf(tip->GetButton(0))->Width(), 400.0f);
}

TEST_F(TipPanelTest, AnEmptyCaptionHidesItsButtonEvenWithAnAction) {
    int runs = 0;
    tip->ShowPanel(
        "t", "c", [&] { ++runs; }, [&] { ++runs; }, "", "");
    Frames(1);
    EXPECT_FALSE(tip->IsButtonShown(0));
    EXPECT_FALSE(tip->IsButtonShown(1));
    // Without buttons only the mask closes it.
    TapMask();
    EXPECT_FALSE(tip->IsShowing());
    EXPECT_EQ(runs, 0);
}

TEST_F(TipPanelTest, AButtonRunsItsActionWhileShowingThenHides) {
    std::vector<std::string> log;
    // The action notes whether the panel is showing at the moment it runs, which is how the log
    // can tell that the action comes first and the hiding second.
    Show(
        Dialogs::Quit, [&] { log.push_back(tip->IsShowing() ? "1 while showing" : "1 hidden"); },
        [&] { log.push_back("2"); });
    // Twenty frames of 0.02 s are 0.4 s, longer than the pop-in. Until the card has grown, its
    // buttons are too small or not yet in place for a tap on their centre.
    Frames(20);
    Tap(Child("Panel/Buttons/Button1"));
    EXPECT_EQ(log, std::vector<std::string>{"1 while showing"});
    EXPECT_EQ(shell->clicks, 1);
    EXPECT_FALSE(tip->IsShowing());

    Show(
        Dialogs::Quit, [&] { log.push_back("1"); }, [&] { log.push_back("2"); });
    Frames(20);
    Tap(Child("Panel/Buttons/Button2"));
    EXPECT_EQ(log, (std::vector<std::string>{"1 while showing", "2"}));
    EXPECT_EQ(shell->clicks, 2);
    EXPECT_FALSE(tip->IsShowing());
}

TEST_F(TipPanelTest, AButtonWithoutAnActionOnlyCloses) {
    Show(Dialogs::NotEnoughMoney);
    Frames(20);
    Tap(Child("Panel/Buttons/Button1"));
    EXPECT_FALSE(tip->IsShowing());
}

TEST_F(TipPanelTest, TheMaskClosesWithoutRunningEitherAction) {
    int runs = 0;
    Show(
        Dialogs::Pause, [&] { ++runs; }, [&] { ++runs; });
    Frames(20);
    // A tap on the card itself is not a tap on the mask.
    Tap(Child("Panel"));
    EXPECT_TRUE(tip->IsShowing());
    TapMask();
    EXPECT_FALSE(tip->IsShowing());
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(shell->clicks, 0) << "the mask closes silently";
}

TEST_F(TipPanelTest, NewDialogReplacesTheOldActions) {
    std::vector<int> ran;
    Show(
        Dialogs::Quit, [&] { ran.push_back(1); }, [&] { ran.push_back(2); });
    Show(Dialogs::Pause, [&] { ran.push_back(3); }, {});
    Frames(20);
    // The second dialog has no action for button 2. If the first dialog's action were still held,
    // 2 would be in the list; the press must close the dialog and run nothing.
    Tap(Child("Panel/Buttons/Button2"));
    Show(Dialogs::Pause, [&] { ran.push_back(3); }, {});
    Frames(20);
    Tap(Child("Panel/Buttons/Button1"));
    EXPECT_EQ(ran, std::vector<int>{3});
}

// The handler hides the panel after the action returns, so a dialog the action opens is
// closed at once. The action runs to its end although the dialog it opened replaced it.
TEST_F(TipPanelTest, ADialogOpenedByAnActionClosesAtOnce) {
    std::string seen;
    std::string captured(64, 'x');  // on the heap, inside the action
    // The string is copied into the action, so it lives as long as the action does. The inner Show
    // replaces the panel's stored actions while this one is running; if that destroyed it, the
    // read of captured afterwards would touch freed memory.
    Show(Dialogs::Quit, [&, captured] {
        Show(
            Dialogs::LockedMission, [] {}, [] {});
        seen = captured;
    });
    Frames(20);
    Tap(Child("Panel/Buttons/Button1"));
    EXPECT_EQ(seen, captured);
    EXPECT_FALSE(tip->IsShowing());
    // The title is that of the inner dialog although the panel is hidden, which shows that it did
    // open before the handler closed it.
    EXPECT_EQ(tip->titleText->GetText(), Dialogs::LockedMission.title);
}

TEST_F(TipPanelTest, TheCardPopsInOverAThirdOfASecondAndAgainWhenReplaced) {
    Show(Dialogs::Quit);
    // No frame has run since Show, so the scale must be set to 0 by the call itself. Otherwise the
    // card would appear at full size for one frame.
    EXPECT_FLOAT_EQ(PanelScale(), 0.0f);
    Frames(5);  // 0.1 s
    float early = PanelScale();
    EXPECT_GT(early, 0.0f);
    EXPECT_LT(early, 1.0f);
    Frames(10);  // 0.3 s
    EXPECT_FLOAT_EQ(PanelScale(), 1.0f);

    Frames(5);
    Show(Dialogs::Pause);
    EXPECT_FLOAT_EQ(PanelScale(), 0.0f);
    Frames(5);
    // The replaced dialog is at the same scale after 0.1 s as the first one was, so the pop-in
    // starts from the beginning and no earlier tween still pulls at the card.
    EXPECT_NEAR(PanelScale(), early, 1e-5f);
    Frames(10);
    EXPECT_FLOAT_EQ(PanelScale(), 1.0f);
}

}  // namespace
}  // namespace game
