/*
 * Checks scripted pointer and key input against the input that SDL events produce. The tests drive
 * a SyntheticInput bound to an Input, then drain that Input's pointer events or ask it about keys.
 * Calls that SDL could not have produced are judged by their false return and by the log lines a
 * listener collects. A last table checks which key names the engine knows and needs no fixture.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/platform/SdlEvents.h"
#include "engine/platform/SyntheticInput.h"

using namespace engine;

namespace {

class SyntheticInputTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Quiet mode does not keep lines from listeners, so the tests can still count and read
        // them.
        Log::SetQuiet(true);
        listener =
            Log::AddListener([this](LogLevel, std::string_view text) { lines.emplace_back(text); });
    }
    void TearDown() override {
        // The listener captures this fixture, so it has to go before the fixture is destroyed.
        Log::RemoveListener(listener);
        Log::SetQuiet(false);
    }
    Input input;
    // Built from input, so input has to be declared first.
    SyntheticInput synthetic{input};
    std::vector<std::string> lines;
    int listener = 0;
};

TEST_F(SyntheticInputTest, MatchesWhatTheSdlPumpDelivers) {
    // The same click made by SDL and by a script gives the same events.
    SdlEventTranslator translator;
    translator.SetMetrics({1280, 720}, {1280, 720});
    Input fromSdl;
    SDL_Event down{};
    down.type = SDL_MOUSEBUTTONDOWN;
    down.button.button = SDL_BUTTON_RIGHT;
    down.button.x = 40;
    down.button.y = 100;
    translator.Translate(down, fromSdl);
    SDL_Event up = down;
    up.type = SDL_MOUSEBUTTONUP;
    translator.Translate(up, fromSdl);

    // SDL counts y from the top and the engine from the bottom: row 100 of 720 becomes 720 - 1 -
    // 100 = 619. Button 1 here matches SDL's right button, and pointer -1 is the mouse.
    synthetic.PointerDown(-1, {40, 619}, 1);
    synthetic.PointerUp(-1);

    auto a = fromSdl.TakePointerEvents();
    auto b = input.TakePointerEvents();
    // Asserted rather than expected, because the loop indexes both lists by the length of a.
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].type, b[i].type);
        EXPECT_EQ(a[i].pointerId, b[i].pointerId);
        EXPECT_EQ(a[i].position, b[i].position);
        EXPECT_EQ(a[i].button, b[i].button);
    }
    EXPECT_EQ(input.MousePosition(), fromSdl.MousePosition());
}

TEST_F(SyntheticInputTest, TwoFingersDragAtOnce) {
    ASSERT_TRUE(synthetic.PointerDown(0, {100, 100}));
    ASSERT_TRUE(synthetic.PointerDown(1, {1500, 300}));
    ASSERT_TRUE(synthetic.PointerMove(0, {150, 120}));
    ASSERT_TRUE(synthetic.PointerMove(1, {1400, 320}));
    ASSERT_TRUE(synthetic.PointerUp(0));
    auto events = input.TakePointerEvents();
    // Events keep the order of the calls: down 0, down 1, move 0, move 1, up 0. Index 2 is
    // therefore finger 0's move and index 4 its lift.
    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(events[2].pointerId, 0);
    EXPECT_EQ(events[2].position, glm::vec2(150, 120));
    EXPECT_EQ(events[4].type, PointerEvent::Type::Up);
    EXPECT_EQ(events[4].position, glm::vec2(150, 120)) << "lifts where it last was";
    EXPECT_TRUE(synthetic.IsDown(1));
    EXPECT_FALSE(synthetic.IsDown(0));
}

TEST_F(SyntheticInputTest, EventsSdlCouldNotProduceAreRefused) {
    struct Case {
        const char* name;
        // Makes any legal set-up call first and returns the result of the call that must be
        // refused.
        std::function<bool(SyntheticInput&)> act;
    };
    const Case cases[] = {
        {"finger lifts without going down", [](SyntheticInput& s) { return s.PointerUp(3); }},
        {"finger moves without going down",
         [](SyntheticInput& s) {
             return s.PointerMove(3, {1, 1});
         }},
        {"finger goes down twice",
         [](SyntheticInput& s) {
             s.PointerDown(2, {1, 1});
             return s.PointerDown(2, {2, 2});
         }},
        {"mouse lifts without a button", [](SyntheticInput& s) { return s.PointerUp(-1); }},
        {"no such mouse button",
         [](SyntheticInput& s) {
             return s.PointerDown(-1, {1, 1}, 7);
         }},
        {"no such pointer",
         [](SyntheticInput& s) {
             return s.PointerDown(-5, {1, 1});
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new pair for each case, so a finger left down by one case cannot change the next.
        Input fresh;
        SyntheticInput s(fresh);
        // The list belongs to the fixture and would otherwise still hold the previous case's line.
        lines.clear();
        EXPECT_FALSE(c.act(s));
        auto events = fresh.TakePointerEvents();
        EXPECT_LE(events.size(), 1u) << "only the legitimate first down may arrive";
        // For the double down, this also shows that the legal first down logs nothing.
        EXPECT_EQ(lines.size(), 1u);
        if (!lines.empty()) {
            EXPECT_NE(lines[0].find("SyntheticInput::"), std::string::npos);
        }
    }
}

TEST_F(SyntheticInputTest, MouseMovesWithoutAButton) {
    // The mouse may move with nothing held, unlike a finger, whose move without a down is refused.
    EXPECT_TRUE(synthetic.PointerMove(-1, {7, 8}));
    auto events = input.TakePointerEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, PointerEvent::Type::Move);
    EXPECT_EQ(input.MousePosition(), glm::vec2(7, 8));
}

TEST_F(SyntheticInputTest, ReleaseAllLiftsEveryPointer) {
    synthetic.PointerDown(-1, {1, 1});
    synthetic.PointerDown(0, {2, 2});
    synthetic.PointerDown(4, {3, 3});
    // Drains the three downs, so the next take holds just what ReleaseAll sent.
    input.TakePointerEvents();
    synthetic.ReleaseAll();
    auto events = input.TakePointerEvents();
    ASSERT_EQ(events.size(), 3u);
    for (auto& e : events) EXPECT_EQ(e.type, PointerEvent::Type::Up);
    EXPECT_FALSE(synthetic.IsDown(-1));
    EXPECT_FALSE(synthetic.IsDown(4));
}

TEST_F(SyntheticInputTest, KeysUseTheNamesTheSdlPumpUses) {
    // Case does not matter: a key pressed as W is held as w and can be released as w.
    EXPECT_TRUE(synthetic.Key("W", true));
    EXPECT_TRUE(input.KeyHeld("w"));
    EXPECT_TRUE(synthetic.Key("Left Shift", true));
    EXPECT_TRUE(input.KeyHeld("left shift"));
    EXPECT_TRUE(synthetic.Key("pad:A", true));
    EXPECT_TRUE(input.KeyHeld("pad:a"));
    EXPECT_TRUE(synthetic.Key("w", false));
    EXPECT_TRUE(input.KeyReleased("w"));

    EXPECT_FALSE(synthetic.Key("wq", true));
    EXPECT_FALSE(input.KeyHeld("wq"));
    // The accepted calls logged nothing, so the one line is the refusal, with the name in quotes.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("'wq'"), std::string::npos);
}

// The pad: prefix is not enough by itself; a known button has to follow it, so pad:a passes and
// pad:z does not.
TEST(KeyNames, KnownNamesTable) {
    const std::pair<const char*, bool> cases[] = {
        {"w", true},  {"space", true},  {"escape", true}, {"1", true},         {"left shift", true},
        {"F1", true}, {"return", true}, {"pad:a", true},  {"pad:start", true}, {"pad:dpup", true},
        {"", false},  {"wq", false},    {"pad:", false},  {"pad:z", false},    {"spacebar", false},
    };
    for (auto [name, known] : cases) EXPECT_EQ(IsKnownKeyName(name), known) << name;
}

}  // namespace
