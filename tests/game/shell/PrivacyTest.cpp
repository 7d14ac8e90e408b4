// The privacy terms over the main menu until the player agrees once.
#include "MenuFixture.h"
#include "game/ui/PrivacyPanel.h"

namespace game::test {
namespace {

// Checks when the privacy terms open, what each answer does and which stored value counts as
// consent. Tests use Start directly, so the preference is absent unless they write it first. They
// count the open panels with OpenPanels, answer by tap or key, and then read the value back from
// the file with StoredInt. A table of stored values runs the same walk from the main menu and back
// for each case.
class PrivacyTest : public MenuTest {
  protected:
    // Counts direct children of the canvas and skips a panel already being destroyed, so an
    // answered one does not count while it waits for removal. Without a canvas the result is -1,
    // which cannot be mistaken for "no panels".
    int OpenPanels() {
        int n = 0;
        auto* canvas = Find("GameManager/Canvas");
        if (!canvas) return -1;
        for (auto& child : canvas->Children())
            n += child->ActiveInHierarchy() && !child->IsDestroying() &&
                 child->GetComponent<PrivacyPanel>() != nullptr;
        return n;
    }
};

TEST_F(PrivacyTest, AFirstRunOpensTheTermsOverTheWholeCanvas) {
    Start();
    ASSERT_EQ(OpenPanels(), 1);
    auto* panel = Find("Canvas/PrivacyPanel(Clone)");
    ASSERT_NE(panel, nullptr);
    auto* rect = engine::ui::RectOf(panel);
    EXPECT_EQ(rect->AnchorMin(), glm::vec2(0.0f));
    EXPECT_EQ(rect->AnchorMax(), glm::vec2(1.0f));
    EXPECT_EQ(rect->SizeDelta(), glm::vec2(0.0f));
    // The expected text is built from the company and email that the fixture's SetUp put in the ad
    // configuration, so this also shows that they reach the panel.
    EXPECT_EQ(TextAt("Viewport/Content/ContentText"),
              PrivacyPanel::Terms(Company, std::string("客服邮箱：") + Email));
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(PrivacyTest, AgreeingStoresOneAtOnceAndTheMenuNoLongerAsks) {
    Start();
    Tap("Buttons/AgreeButton");
    Frames(1);
    EXPECT_EQ(OpenPanels(), 0);
    EXPECT_EQ(StoredInt("KEY_AGREEPRIVACY"), 1);
    auto writes = Events("prefs_write");
    ASSERT_FALSE(writes.empty());
    // The newest write in the trace must be the consent itself, showing that it is saved on the
    // tap and not at some later point.
    EXPECT_EQ(writes.back()["key"], "KEY_AGREEPRIVACY");
    EXPECT_EQ(writes.back()["value"], 1);
    EXPECT_GE(ClickSounds(), 1);

    // Leaving the main menu and coming back is what would open the terms again without consent.
    gm->SetPanelState(PanelState::Store);
    gm->SetPanelState(PanelState::MainMenu);
    Frames(1);
    EXPECT_EQ(OpenPanels(), 0);

    // The privacy button still shows the terms; agreeing again just closes them.
    Tap("StartPanel/PrivacyButton");
    EXPECT_EQ(OpenPanels(), 1);
    Tap("Buttons/AgreeButton");
    Frames(1);
    EXPECT_EQ(OpenPanels(), 0);
    EXPECT_EQ(StoredInt("KEY_AGREEPRIVACY"), 1);
}

TEST_F(PrivacyTest, DisagreeingQuitsAndLeavesTheKeyUnset) {
    Start();
    Tap("Buttons/DisagreeButton");
    EXPECT_TRUE(engine.QuitRequested());
    // -1 is the fallback for a missing key; a store that could not be opened would give -100 and
    // fail.
    EXPECT_EQ(StoredInt("KEY_AGREEPRIVACY", -1), -1);
}

struct ConsentRow {
    const char* name;
    int stored;  // -1: no value stored
    int panels;  // privacy panels each showing of the main menu opens
};

// PrivacyTest already derives from the test base class, so only the parameter interface is added;
// TestWithParam would bring in a second base.
class Consent : public PrivacyTest, public ::testing::WithParamInterface<ConsentRow> {};

TEST_P(Consent, OnlyAStoredOneCountsAsConsent) {
    Start([] {
        // The "Absent" row has -1 and skips the write, which keeps a missing key distinct from a
        // stored 0.
        if (GetParam().stored >= 0)
            engine::Prefs::Instance().SetInt("KEY_AGREEPRIVACY", GetParam().stored);
    });
    EXPECT_EQ(OpenPanels(), GetParam().panels);
    // Every showing of the main menu asks again until consent is stored; a prompt left
    // unanswered when the menu goes (a shortcut past the menus) closes with it.
    gm->SetPanelState(PanelState::Mission);
    Frames(1);
    EXPECT_EQ(OpenPanels(), 0);
    gm->SetPanelState(PanelState::MainMenu);
    Frames(1);
    EXPECT_EQ(OpenPanels(), GetParam().panels);
    // Showing and closing the terms must not write anything. For "Absent" the fallback of -1
    // equals the row's own value.
    EXPECT_EQ(StoredInt("KEY_AGREEPRIVACY", -1), GetParam().stored);
}

// The row names become part of the test names, so they must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Stored, Consent,
                         ::testing::Values(ConsentRow{"Absent", -1, 1}, ConsentRow{"Zero", 0, 1},
                                           ConsentRow{"Two", 2, 1}, ConsentRow{"One", 1, 0}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(PrivacyTest, EnterAgreesAndEscapeLeavesTheTermsOpen) {
    Start();
    // Esc does not count as a refusal here: the terms stay, and no quit dialog opens as it would
    // on the bare main menu.
    Key("escape");
    EXPECT_EQ(OpenPanels(), 1);
    EXPECT_EQ(gm->GetPanelState(), PanelState::MainMenu) << "Esc waits for an answer";
    EXPECT_EQ(DialogTitle(), "") << "and opens no quit dialog under the terms";
    Key("return");
    EXPECT_EQ(OpenPanels(), 0);
    EXPECT_EQ(StoredInt("KEY_AGREEPRIVACY"), 1);
}

}  // namespace
}  // namespace game::test
