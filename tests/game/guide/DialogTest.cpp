/*
 * These tests run the dialog panel template on a virtual clock and check when its bubbles appear,
 * speak and slide away, and when the caller's action runs. Open builds the game manager for a
 * mission, then the panel, and runs one frame; the tests then call ShowDialog and advance time
 * with Frame or RunFor. Bubbles reads the panel's children afresh at each call, so a test sees
 * what is there at that moment. The callbacks add to counters, so an action that ran twice would
 * show.
 */
#include <optional>

#include "engine/render/Sprite.h"
#include "game/data/Constants.h"
#include "game/guide/DialogBubble.h"
#include "game/guide/DialogPanel.h"
#include "tests/game/guide/GuideFixture.h"

namespace game::test {
namespace {

// The mission scene's dialog panel (the real templates) over a game manager that has
// selected a mission.
class DialogTest : public GuideTest {
  protected:
    GameManager* gm = nullptr;
    DialogPanel* panel = nullptr;
    int done = 0;

    // Hands its results over through gm and panel, because the fatal assertions of Google Test
    // need a function that returns void.
    void Open(int mission) {
        gm = MakeGameManager(mission);
        auto* go = Instantiate("Prefab/UIPrefab/DialogPanel");
        ASSERT_TRUE(go);
        panel = go->GetComponent<DialogPanel>();
        ASSERT_TRUE(panel);
        Frame();
    }
    // The bubbles come in child order, which the timing test relies on when it matches bubble i
    // with dialog line i. Without a Content child the result is empty.
    std::vector<DialogBubble*> Bubbles() const {
        std::vector<DialogBubble*> out;
        if (auto* content = panel->GetTransform().Find("Content"))
            for (std::size_t i = 0; i < content->ChildCount(); ++i)
                if (auto* b = content->Child(i)->GetGameObject()->GetComponent<DialogBubble>())
                    out.push_back(b);
        return out;
    }
    static engine::ui::Text* TextOf(DialogBubble* b) {
        return b->GetTransform().Find("Text")->GetGameObject()->GetComponent<engine::ui::Text>();
    }
};

// What the player sees, sampled every frame of the dialog.
struct Timeline {
    std::vector<double> appeared;  // a new bubble is there
    std::vector<double> spoke;     // its words show
    // Each stays unset until its event is first seen, so an event that never comes fails an
    // assertion and is not read as time zero.
    std::optional<double> slideStart, slideEnd, hidden, done;
};

class DialogTimingTest : public DialogTest, public ::testing::WithParamInterface<int> {};

TEST_P(DialogTimingTest, BubblesComeTwoSecondsApartThenSlideOffAndHandBack) {
    const int mission = GetParam();
    Open(mission);
    const auto& lines = Constants::Dialog[static_cast<std::size_t>(mission)];
    const std::size_t n = lines.size();
    // Taken after Open, so the frame run there does not count towards the measured times.
    const double start = engine.GetTime().time;
    panel->ShowDialog([this] { ++done; });

    Timeline seen;
    const float restX = panel->Content()->AnchoredPosition().x;
    // At 0.02 s a frame this allows 20 s, well past the 13.6 s a four-line dialog takes. A dialog
    // that never hands back leaves the loop and fails the assertions below.
    for (int frame = 0; frame < 1000 && !seen.done; ++frame) {
        Frame();
        double t = engine.GetTime().time - start;
        auto bubbles = Bubbles();
        if (bubbles.size() > seen.appeared.size()) seen.appeared.push_back(t);
        for (std::size_t i = seen.spoke.size(); i < bubbles.size(); ++i) {
            if (TextOf(bubbles[i])->GetText().empty()) break;
            EXPECT_EQ(TextOf(bubbles[i])->GetText(), lines[i]);
            seen.spoke.push_back(t);
        }
        float x = panel->Content()->AnchoredPosition().x;
        if (!seen.slideStart && x < restX) seen.slideStart = t;
        if (!seen.slideEnd && x == DialogPanel::SlideTo) seen.slideEnd = t;
        if (!seen.hidden && !panel->GetGameObject()->ActiveSelf()) seen.hidden = t;
        if (done) seen.done = t;
    }
    // One frame of slack: routines and tweens move on frame boundaries.
    const double slack = 2 * Step + 1e-6;
    ASSERT_EQ(seen.appeared.size(), n);
    ASSERT_EQ(seen.spoke.size(), n);
    for (std::size_t i = 0; i < n; ++i) {
        // Lines are 2.4 s apart: 2 s of waiting, then 0.4 s until the words show. Three lines
        // therefore appear at 2.0, 4.4 and 6.8 s.
        EXPECT_NEAR(seen.appeared[i], 2.0 + 2.4 * static_cast<double>(i), slack) << "bubble " << i;
        EXPECT_NEAR(seen.spoke[i], seen.appeared[i] + 0.4, slack) << "bubble " << i;
    }
    // The moment the last words show. For three lines that is 7.2 s, so the slide runs from 10.2
    // to 11.2 s.
    const double last = 2.4 * static_cast<double>(n);
    ASSERT_TRUE(seen.slideStart && seen.slideEnd && seen.hidden && seen.done);
    EXPECT_NEAR(*seen.slideStart, last + 3.0, slack);
    EXPECT_NEAR(*seen.slideEnd, last + 4.0, slack);
    // Both times must come from the same frame's sample, hence a tolerance far below one step.
    EXPECT_NEAR(*seen.hidden, *seen.slideEnd, 1e-9);
    EXPECT_EQ(done, 1);
    RunFor(5.0);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(Bubbles().size(), n);  // shown bubbles stay, off screen with the panel
}

// Mission 0 has three lines, mission 1 four.
INSTANTIATE_TEST_SUITE_P(Missions, DialogTimingTest, ::testing::Values(0, 1), [](const auto& row) {
    // Gives the names 3Lines and 4Lines. Test names must be unique within the suite, so two
    // missions with equally many lines would clash here.
    return std::to_string(Constants::Dialog[static_cast<std::size_t>(row.param)].size()) + "Lines";
});

TEST_F(DialogTest, EveryBubbleShowsTheMissionsSpeakerAndGrowsToItsText) {
    Open(1);
    panel->ShowDialog(nullptr);
    RunFor(20.0);
    auto bubbles = Bubbles();
    ASSERT_EQ(bubbles.size(), 4u);
    auto expected = gm->LoadSprite(Constants::AvatarSpritePath(Constants::Characters[1]), true);
    ASSERT_TRUE(expected);
    for (DialogBubble* b : bubbles) {
        auto* avatar =
            b->GetTransform().Find("Avatar")->GetGameObject()->GetComponent<engine::ui::Image>();
        EXPECT_EQ(avatar->sprite, expected);
        auto* rect = engine::ui::RectOf(b->GetGameObject());
        // The template is 700 wide; every bubble gains half the frame whatever its text.
        EXPECT_FLOAT_EQ(rect->Width(), 725.0f);
        // The height gains the whole frame of 50, where the width gains only half of it, 25.
        EXPECT_NEAR(rect->Height(), TextOf(b)->PreferredHeight() + 50.0f, 1.0f);
        EXPECT_EQ(rect->LocalScale(), glm::vec3(1.0f));
        EXPECT_GT(TextOf(b)->PreferredHeight(), 0.0f);
    }
    // A longer line wraps to more rows and makes a taller bubble.
    auto* shortest = engine::ui::RectOf(bubbles[0]->GetGameObject());
    auto* longest = engine::ui::RectOf(bubbles[1]->GetGameObject());
    EXPECT_LT(shortest->Height(), longest->Height());
}

TEST_F(DialogTest, SecondShowDialogShowsNoBubbleAndHidesAgain) {
    Open(0);
    panel->ShowDialog([this] { ++done; });
    RunFor(15.0);
    ASSERT_EQ(done, 1);
    ASSERT_EQ(Bubbles().size(), 3u);

    int second = 0;
    // The first dialog left the panel inactive, so it has to be switched on again before it can
    // run another.
    panel->GetGameObject()->SetActive(true);
    panel->ShowDialog([&second] { ++second; });
    // With no bubbles to show, only the 3 s pause and the 1 s slide remain. The checks at 3.9 and
    // 4.1 s bracket the expected end at 4.0 s.
    RunFor(3.9);
    EXPECT_EQ(Bubbles().size(), 3u);
    EXPECT_TRUE(panel->GetGameObject()->ActiveSelf());
    EXPECT_EQ(second, 0);
    RunFor(0.2);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(panel->GetGameObject()->ActiveSelf());
    EXPECT_EQ(panel->Content()->AnchoredPosition().x, DialogPanel::SlideTo);
}

TEST_F(DialogTest, HidingThePanelMidwayEndsTheDialogWithoutTheAction) {
    Open(0);
    panel->ShowDialog([this] { ++done; });
    // Falls between the first bubble at 2.0 s and the second at 4.4 s.
    RunFor(3.0);
    EXPECT_EQ(Bubbles().size(), 1u);
    panel->GetGameObject()->SetActive(false);
    RunFor(15.0);
    EXPECT_EQ(Bubbles().size(), 1u);
    EXPECT_EQ(done, 0);
}

}  // namespace
}  // namespace game::test
