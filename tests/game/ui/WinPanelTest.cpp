// The win panel in the game's own Start scene: what it pays, when stars and rows appear,
// the double pay after a video, and where its four buttons lead.

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Transform.h"
#include "engine/render/Texture.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/data/WinPictures.h"
#include "game/services/ObjectPool.h"
#include "game/ui/WinPanel.h"
#include "tests/game/shell/MenuFixture.h"

namespace game {
namespace {

// Opens the panel by changing the game's state, as a won mission does, and then moves the clock.
// Amounts are compared with win->Rewards() and not with fixed numbers, so these tests do not
// depend on how a reward is worked out.
class WinPanelTest : public test::MenuTest {
  protected:
    WinPanel* win = nullptr;

    void SetUp() override {
        MenuTest::SetUp();
        // The pool is shared by the whole process. Rows left in it by an earlier test would belong
        // to an engine that is gone and would upset the idle counts checked below.
        ObjectPool::ResetInstanceForTests();
        // Emptied before Start, so that the pointer read afterwards can only have been set by the
        // panel of the scene just started.
        WinPanel::Instance = {};
        // A fixed seed makes the random numbers the same in each run.
        engine.GetRandom().Seed(7);
        Start([] { engine::Prefs::Instance().SetInt("KEY_AGREEPRIVACY", 1); });
        win = WinPanel::Instance.Get();
        ASSERT_NE(win, nullptr) << "the Start scene's win panel ran Init";
    }
    void TearDown() override {
        WinPanel::Instance = {};
        MenuTest::TearDown();
    }

    engine::GameObject* Panel(const std::string& path = "") {
        return path.empty() ? win->GetGameObject() : win->GetGameObject()->FindChild(path);
    }

    // Opens the panel on mission `mission` won in `seconds`; the clock reads 0 after this.
    void Win(int mission, int seconds = 5) {
        // Mission and time go in first because changing the state opens the panel, which works out
        // and pays the rewards at once.
        State().SetMissionIndex(mission);
        State().SetMissionTime(seconds);
        gm->SetPanelState(PanelState::Win);
    }
    void Advance(float seconds) { RunFor(seconds); }
    void TapButton(const std::string& button) {
        auto* go = Panel("Panel/Buttons/" + button);
        ASSERT_NE(go, nullptr) << button;
        TapObject(go);
    }

    int LitStars() {
        int n = 0;
        // An empty handle counts as a star that is not lit.
        for (auto& s : win->Stars()) n += s && s->ActiveSelf();
        return n;
    }
    // Title and amount of each row on screen, in order.
    std::vector<std::pair<std::string, std::string>> RowTexts() {
        std::vector<std::pair<std::string, std::string>> out;
        for (auto& h : win->Rows()) {
            auto* row = h.Get();
            // A row counts when it is active along with its parents, so the list holds what the
            // player could see. Handles whose object is gone are passed over.
            if (!row || !row->ActiveInHierarchy()) continue;
            auto text = [row](const char* child) {
                auto* t = row->FindChild(child)->GetComponent<engine::ui::Text>();
                return t ? t->GetText() : std::string();
            };
            out.emplace_back(text("Title"), text("Count"));
        }
        return out;
    }
    // Amounts of the `coins` trace events since the trace opened.
    std::vector<int> CoinDeltas() {
        std::vector<int> out;
        for (const auto& e : Events("coins")) out.push_back(e["delta"].get<int>());
        return out;
    }
    // Scenes the loading screen began to load since the trace opened.
    std::vector<std::string> Loads() {
        std::vector<std::string> out;
        for (const auto& e : Events("scene_load")) out.push_back(e["scene"]);
        return out;
    }
};

TEST_F(WinPanelTest, OpeningPaysTheFourRewardsOnceEachAndTheRowsShowThem) {
    const int before = State().Coin();
    // Forgets the host calls made while the game started, so the count of interstitials below
    // belongs to the win alone.
    host->ClearCalls();
    Win(1, 5);
    const auto rewards = win->Rewards();

    // Paid at once, one addition per reward in row order, and on disk.
    std::vector<int> deltas = CoinDeltas();
    ASSERT_EQ(deltas.size(), 4u);
    // Comparing the lists checks amounts and order together; a single addition of the whole sum
    // would leave the balance right but fail here.
    EXPECT_EQ(deltas, std::vector<int>(rewards.begin(), rewards.end()));
    const int total = rewards[0] + rewards[1] + rewards[2] + rewards[3];
    EXPECT_EQ(State().Coin(), before + total);
    EXPECT_EQ(StoredInt("Coin_0"), before + total);
    EXPECT_GT(rewards[0], 0);
    EXPECT_GT(rewards[3], 0) << "won within the time limit";

    // The state change and the panel each ask for an interstitial.
    EXPECT_EQ(HostCalls("ChaPing"), 2);
    EXPECT_TRUE(Panel()->ActiveSelf());
    // The payment has been made while the card is still at scale 0, so a player who leaves before
    // seeing a row has lost nothing.
    EXPECT_EQ(Panel("Panel")->GetTransform().LocalScale().x, 0.0f);

    // Long enough for the whole reveal, whose last row comes before 5.6 s.
    Advance(7.0f);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"任务奖励", std::to_string(rewards[0])},
        {"准确性", std::to_string(rewards[1])},
        {"清洗质量", std::to_string(rewards[2])},
        {"时间奖励", std::to_string(rewards[3])}};
    EXPECT_EQ(RowTexts(), expected);
    EXPECT_EQ(CoinDeltas().size(), 4u) << "the reveal pays nothing more";
    EXPECT_FLOAT_EQ(Panel("Panel")->GetTransform().LocalScale().x, 1.0f);
}

TEST_F(WinPanelTest, StarsAndRowsAppearOnTheirBeats) {
    struct Beat {
        float at;
        int stars, rows;
    };
    // The times lie just before and after the beats. The first star comes between 0.4 and 0.6 s,
    // the others by 1.1 and 1.6 s; the rows start between 2.4 and 2.6 s and the fourth comes
    // between 5.4 and 5.6 s. The entry at 9 s shows that nothing follows.
    const Beat beats[] = {{0.0f, 0, 0}, {0.4f, 0, 0}, {0.6f, 1, 0}, {1.1f, 2, 0},
                          {1.6f, 3, 0}, {2.4f, 3, 0}, {2.6f, 3, 1}, {3.6f, 3, 2},
                          {4.6f, 3, 3}, {5.4f, 3, 3}, {5.6f, 3, 4}, {9.0f, 3, 4}};
    Win(0);
    float now = 0.0f;
    for (const auto& b : beats) {
        // The table holds times since the opening, so the clock moves by the difference: from 0.4
        // to 0.6 it advances 0.2 s.
        Advance(b.at - now);
        now = b.at;
        SCOPED_TRACE(b.at);
        EXPECT_EQ(LitStars(), b.stars);
        EXPECT_EQ(RowTexts().size(), static_cast<std::size_t>(b.rows));
    }
}

TEST_F(WinPanelTest, OpeningStopsTheGeneralChannel) {
    gm->PlayAudio("Audios/Audio_A", true);
    // Drops the event of the sound starting, so a Stop found below was caused by the opening of
    // the panel.
    audio.ClearHistory();
    Win(0);
    bool stopped = false;
    for (const auto& e : audio.History())
        stopped |= e.kind == engine::AudioSystem::Event::Kind::Stop && e.channel == "AudioSource";
    EXPECT_TRUE(stopped) << "a spray sound still playing ends";
}

TEST_F(WinPanelTest, DoublePaysTheRecordedSumOnEverySuccess) {
    Win(2);
    const auto r = win->Rewards();
    const int total = r[0] + r[1] + r[2] + r[3];
    // Taken after the opening, so it already includes the first payment of the four rewards.
    const int paid = State().Coin();
    Advance(1.0f);  // the box has popped in; no row shows yet
    ASSERT_TRUE(RowTexts().empty());

    host->ClearCalls();
    TapButton("DoubleButton");
    EXPECT_EQ(HostCalls("GameVideo1"), 1);
    EXPECT_EQ(State().Coin(), paid) << "nothing before the video succeeds";

    // Plays the part of the platform reporting a finished video. The message is sent twice after
    // one press, and each pays the whole sum: with rewards adding up to 1000, the balance would go
    // from paid to paid + 1000 and then paid + 2000.
    host->Send("AndroidObj", "AdSuccessCallBack", "1");
    Advance(0.1f);
    EXPECT_EQ(State().Coin(), paid + total);
    host->Send("AndroidObj", "AdSuccessCallBack", "1");
    Advance(0.1f);
    EXPECT_EQ(State().Coin(), paid + 2 * total);
    EXPECT_EQ(StoredInt("Coin_0"), paid + 2 * total);
    // The double pay is one event of the full sum, unlike the opening, which adds the four rewards
    // separately.
    EXPECT_EQ(CoinDeltas().back(), total) << "one addition of the whole sum";
}

// Each way out of the panel while the rows are still coming: where it leads, and that no
// row appears afterwards.
TEST_F(WinPanelTest, LeavingDuringTheRevealStopsItAndEachButtonLeadsOn) {
    struct Way {
        const char* button;
        int mission;
        PanelState state;
        int selectedAfter;
        int unlocked;      // mission that is open afterwards
        const char* load;  // scene asked of the loading screen, "" for none
    };
    // Winning mission 2 opens mission 3 whichever button is pressed. Next and the main menu also
    // select 3, while Resume stays on 2 to play it again. Mission 7 is the last, so the selection
    // stays there. Going to the main menu loads no scene.
    const Way ways[] = {
        {"NextButton", 2, PanelState::Mission, 3, 3, "Main"},
        {"NextButton", 7, PanelState::Mission, 7, 7, "Main"},  // the last one again
        {"ResumeButton", 2, PanelState::Mission, 2, 3, "Main"},
        {"MainMenuButton", 2, PanelState::MainMenu, 3, 3, ""},
        {"MainMenuButton", 7, PanelState::MainMenu, 7, 7, ""},
    };
    for (const auto& w : ways) {
        SCOPED_TRACE(std::string(w.button) + " after mission " + std::to_string(w.mission));
        // The trace runs on through all the rounds of the loop, so the loads already in it are
        // counted first and skipped in the comparison.
        const std::size_t loadsBefore = Loads().size();
        Win(w.mission);
        Advance(3.0f);
        // At 3 s one row is out and the next is still to come, which puts the press in the middle
        // of the reveal.
        ASSERT_EQ(RowTexts().size(), 1u);

        TapButton(w.button);
        EXPECT_EQ(gm->GetPanelState(), w.state);
        EXPECT_FALSE(Panel()->ActiveSelf());
        EXPECT_TRUE(win->Rows().empty()) << "rows back to the pool";
        EXPECT_EQ(State().MissionIndex(), w.selectedAfter);
        EXPECT_TRUE(State().MissionDatas()[static_cast<std::size_t>(w.unlocked)].IsUnlock);
        EXPECT_EQ(StoredInt("Mission" + std::to_string(w.unlocked)), 1);
        const auto loads = Loads();
        const std::vector<std::string> since(loads.begin() + static_cast<long>(loadsBefore),
                                             loads.end());
        // Looks at the first character: an empty name means that no load is expected.
        if (*w.load)
            EXPECT_EQ(since, std::vector<std::string>{w.load});
        else
            EXPECT_TRUE(since.empty());

        // Goes well past the time of the fourth row, so a reveal that had not been stopped would
        // show itself by now.
        Advance(5.0f);
        EXPECT_TRUE(win->Rows().empty());
        // The count stays at 1 in every round because the pool carries over: the row handed back
        // is the one taken out in the next round. A higher number would mean that a new row was
        // made or that one was handed back twice.
        EXPECT_EQ(ObjectPool::GetInstance().IdleCount("Prefab/UIPrefab/Reward"), 1u);
    }
}

TEST_F(WinPanelTest, AnotherShowingStartsAfreshAndReusesThePooledRows) {
    Win(0);
    Advance(7.0f);
    // Keeps the addresses so that the second showing can be checked for using the same objects and
    // not just the same number of them.
    std::vector<engine::GameObject*> first;
    for (auto& h : win->Rows()) first.push_back(h.Get());
    ASSERT_EQ(first.size(), 4u);
    gm->SetPanelState(PanelState::MainMenu);
    EXPECT_EQ(ObjectPool::GetInstance().IdleCount("Prefab/UIPrefab/Reward"), 4u);

    Win(1);
    EXPECT_EQ(LitStars(), 0);
    EXPECT_TRUE(RowTexts().empty());
    Advance(7.0f);
    ASSERT_EQ(win->Rows().size(), 4u);
    // The pool may hand the rows out in another order, so each is looked for among the first four
    // and not compared by position.
    for (auto& h : win->Rows())
        EXPECT_NE(std::find(first.begin(), first.end(), h.Get()), first.end());
    // A reused row still carries its old text until it is filled again, so the amount must be that
    // of the new win.
    EXPECT_EQ(RowTexts()[0].second, std::to_string(win->Rewards()[0]));
}

}  // namespace
}  // namespace game

namespace game {
namespace {

// The before-and-after pair above the reward rows: the last win's pictures when they are
// of the mission just won, nothing otherwise (a run that draws nothing has none).
class WinPicturesTest : public WinPanelTest {
  protected:
    void TearDown() override {
        // The last pictures are static and would otherwise be there for the next test. They are
        // cleared before the base fixture goes down.
        WinPictures::Last() = WinPictures{};
        WinPanelTest::TearDown();
    }
    // Puts a pair in place as if a run of this mission had drawn it. The two textures are separate
    // objects, so the tests can tell by pointer which one an image shows.
    void Picture(int mission) {
        auto& last = WinPictures::Last();
        last.mission = mission;
        last.before =
            std::make_shared<engine::Texture>(64, 36, engine::Texture::Rgba8{90, 70, 40, 255});
        last.after =
            std::make_shared<engine::Texture>(64, 36, engine::Texture::Rgba8{40, 160, 90, 255});
    }
    // Null when the image is missing or when it or a parent is hidden, so one check covers both.
    // Within this fixture the name hides the Shown that takes a whole object path.
    engine::ui::Image* Shown(const char* which) {
        auto* go = Panel(std::string("Panel/Pictures/") + which);
        if (!go || !go->ActiveInHierarchy()) return nullptr;
        return go->GetComponent<engine::ui::Image>();
    }
};

TEST_F(WinPicturesTest, ThePairOfTheMissionJustWonShowsAboveTheRows) {
    // The pair has to be there before the win, because the panel decides at its opening whether to
    // show it.
    Picture(2);
    Win(2);
    auto* before = Shown("Before");
    auto* after = Shown("After");
    ASSERT_TRUE(before && after);
    ASSERT_TRUE(before->sprite && after->sprite);
    EXPECT_EQ(before->sprite->texture, WinPictures::Last().before);
    EXPECT_EQ(after->sprite->texture, WinPictures::Last().after);
    // Above the rows, side by side, once the box has popped in.
    Advance(1.0f);
    auto* pictures = engine::ui::RectOf(Panel("Panel/Pictures"));
    auto* rows = engine::ui::RectOf(Panel("Panel/RewardContent"));
    // A card at scale 0 would give an empty rect, and the comparison of positions below would say
    // nothing.
    ASSERT_GT(pictures->WorldRect().height, 100.0f);
    // World y grows upwards and a rect's y is its lower edge, so the lower edge of the pictures is
    // compared with the upper edge of the rows. One unit is allowed for rounding.
    EXPECT_GE(pictures->WorldRect().y, rows->WorldRect().y + rows->WorldRect().height - 1.0f);
    EXPECT_LT(before->GetTransform().Position().x, after->GetTransform().Position().x);
}

TEST_F(WinPicturesTest, NoPairOrAnotherMissionsPairShowsNothing) {
    Win(1);
    EXPECT_FALSE(Shown("Before"));
    EXPECT_FALSE(Shown("After"));
    // Leaves the panel so that the next win is a fresh opening, at which the pictures are looked
    // at again.
    TapButton("MainMenuButton");
    Advance(1.0f);
    // This time a pair exists but belongs to mission 0 while mission 3 is won, so the mission
    // number alone must keep it hidden.
    Picture(0);
    Win(3);
    EXPECT_FALSE(Shown("Before")) << "the pictures of another mission's win";
}

}  // namespace
}  // namespace game
