/*
 * Checks scripts from text to effect: parsing turns lines into commands or one error naming the
 * file and line, loading does the same from disk, and a runner plays the commands into an engine
 * through synthetic input. The runner is driven by alternating Step and Frame, with Step first, so
 * a command acts before the frame that shows it. Step returning false means failure, while Done
 * tells that the script has finished. Time is the engine's own, advanced by the 0.02 s given to
 * each frame, so frame counts and end times can be checked exactly or nearly so.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>

#include "app/script/Script.h"
#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/host/ScriptedHost.h"
#include "engine/platform/SyntheticInput.h"
#include "engine/ui/RectTransform.h"
#include "tests/common/ScratchDir.h"

using app::ParseScript;
using app::ScriptCommand;

namespace {

TEST(ScriptParseTest, EveryCommandWithCommentsAndBlankLines) {
    auto s = ParseScript(
        "# wash the bin\n"
        "wait 2.5\n"
        "\n"
        "tap StartButton   # the big one\n"
        "click StartButton\n"
        "down SprayButton\n"
        "up SprayButton\n"
        "drag LookArea 120 -40 0.5\n"
        "stick 0 1\n"
        "key w down\n"
        "host AndroidObj AdSuccessCallBack 1\n"
        "screenshot out.png\n"
        "quit\n",
        "t.script");
    // Stops here on a parse error, since the checks below index into the commands.
    ASSERT_TRUE(s.error.empty()) << s.error;
    // Thirteen lines of text give eleven commands: the comment line and the blank one leave
    // nothing behind.
    ASSERT_EQ(s.commands.size(), 11u);
    using K = ScriptCommand::Kind;
    EXPECT_EQ(s.commands[0].kind, K::Wait);
    EXPECT_DOUBLE_EQ(s.commands[0].seconds, 2.5);
    EXPECT_EQ(s.commands[1].kind, K::Tap);
    EXPECT_EQ(s.commands[1].target, "StartButton");
    EXPECT_EQ(s.commands[1].line, 4);
    EXPECT_EQ(s.commands[2].kind, K::Click);
    EXPECT_EQ(s.commands[2].target, "StartButton");
    EXPECT_EQ(s.commands[5].kind, K::Drag);
    EXPECT_EQ(s.commands[5].vec, glm::vec2(120, -40));
    EXPECT_EQ(s.commands[6].vec, glm::vec2(0, 1));
    EXPECT_TRUE(s.commands[7].down);
    // The arguments stay strings in the order written, so the 1 is not turned into a number.
    EXPECT_EQ(s.commands[8].args,
              (std::vector<std::string>{"AndroidObj", "AdSuccessCallBack", "1"}));
    EXPECT_EQ(s.commands[10].kind, K::Quit);
}

TEST(ScriptParseTest, BadLinesNameTheFileAndLine) {
    const std::pair<const char*, const char*> cases[] = {
        {"wait", "t.script:1: wait"},
        {"wait -1", "t.script:1: wait"},
        {"wait soon", "t.script:1: wait"},
        {"\n\nfly away", "t.script:3: unknown command 'fly'"},
        {"tap", "tap takes"},
        {"drag LookArea 1 2", "drag takes"},
        {"stick 1", "stick takes"},
        {"key w sideways", "key takes"},
        {"host AndroidObj", "host takes"},
        {"quit now", "quit takes"},
        // Numbers that are finite as text but absurd for a run or a float.
        {"wait 1e30", "t.script:1: wait"},
        {"wait 3600.5", "t.script:1: wait"},
        {"wait inf", "t.script:1: wait"},
        {"wait nan", "t.script:1: wait"},
        {"\ndrag LookArea 10 10 1e30", "t.script:2: drag"},
        {"drag LookArea 1e39 0 0.5", "t.script:1: drag"},
        {"drag LookArea 0 -1e39 0.5", "t.script:1: drag"},
        {"drag LookArea 100001 0 0.5", "t.script:1: drag"},
        {"stick 1e39 0", "t.script:1: stick"},
        {"stick 0 -2", "t.script:1: stick"},
        {"stick nan 0", "t.script:1: stick"},
    };
    for (auto [text, want] : cases) {
        auto s = ParseScript(text, "t.script");
        // A failed parse hands back no commands, so a caller cannot run part of a bad script.
        EXPECT_TRUE(s.commands.empty()) << text;
        EXPECT_NE(s.error.find(want), std::string::npos) << text << " -> " << s.error;
    }
}

TEST(ScriptParseTest, LimitsThemselvesAreAccepted) {
    // The bounds are inclusive: 3600 s passes where 3600.5 was refused, and 100000 passes where
    // 100001 was refused. A wait of zero is valid too.
    auto s = ParseScript("wait 3600\ndrag LookArea -100000 100000 3600\nstick -1 1\nwait 0\n",
                         "t.script");
    ASSERT_TRUE(s.error.empty()) << s.error;
    EXPECT_EQ(s.commands.size(), 4u);
}

TEST(ScriptParseTest, AByteOrderMarkAtTheStartIsAccepted) {
    // A hex escape takes in every hex digit that follows. It ends here because w is not one; a
    // command starting with a to f would need the literal split after the mark.
    auto s = ParseScript("\xEF\xBB\xBFwait 1\nquit\n", "t.script");
    ASSERT_TRUE(s.error.empty()) << s.error;
    ASSERT_EQ(s.commands.size(), 2u);
    EXPECT_EQ(s.commands[0].kind, ScriptCommand::Kind::Wait);
    // Only at the start: elsewhere it is not part of any command.
    auto mid = ParseScript("wait 1\n\xEF\xBB\xBFquit\n", "t.script");
    EXPECT_NE(mid.error.find("t.script:2: unknown command"), std::string::npos) << mid.error;
}

// Gives each test its own folder, made before it and removed after it, so files written by one
// test are not seen by another.
class ScriptFileTest : public ::testing::Test {
  protected:
    std::filesystem::path dir;
    void SetUp() override { dir = ::testkit::MakeScratchDir("jw-script"); }
    void TearDown() override { ::testkit::RemoveScratchDir(dir); }
    std::filesystem::path Write(const std::string& name, const std::string& text) {
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before its path is returned. Binary mode keeps the size equal to the text's length,
        // which the size limit checks depend on.
        std::ofstream(dir / name, std::ios::binary) << text;
        return dir / name;
    }
};

TEST_F(ScriptFileTest, ReadsAFileAndRefusesWhatIsNotAScript) {
    auto good = app::LoadScript(Write("good.script", "wait 1\nquit\n"));
    EXPECT_TRUE(good.error.empty()) << good.error;
    EXPECT_EQ(good.commands.size(), 2u);

    // One byte over the limit, and all of it a single comment, so nothing but the size can be the
    // reason for refusal.
    std::string big(app::ScriptLimits::Bytes + 1, '#');
    // The device /dev/zero exists and can be read but has no end, so it has to be refused by its
    // type and not by reading it through.
    const std::pair<std::filesystem::path, const char*> cases[] = {
        {dir / "missing.script", "cannot read the script"},
        {dir, "is not a file"},
        {"/dev/zero", "is not a file"},
        {Write("big.script", big), "is larger than 1024 KiB"},
    };
    for (const auto& [path, want] : cases) {
        auto s = app::LoadScript(path);
        EXPECT_TRUE(s.commands.empty()) << path;
        EXPECT_NE(s.error.find(want), std::string::npos) << path << " -> " << s.error;
        EXPECT_NE(s.error.find(path.string()), std::string::npos) << s.error;
    }
    // Exactly at the limit is still a script (all comments).
    std::string most(app::ScriptLimits::Bytes, '#');
    EXPECT_TRUE(app::LoadScript(Write("most.script", most)).error.empty());
}

// Runs a script as the program's loop does: a step, then a frame, until done or failed.
int RunToEnd(app::ScriptRunner& runner, engine::Engine& engine, int limit = 1000) {
    int frames = 0;
    // Step comes first and both stop conditions are tested before the frame, so no frame runs
    // after failure or completion. The limit ends a script that never finishes: 1000 frames are 20
    // s of engine time.
    while (runner.Step(0.02f) && !runner.Done() && frames < limit) {
        engine.Frame(0.02f);
        ++frames;
    }
    return frames;
}

TEST(ScriptRunTest, TheLastWaitRunsToItsEnd) {
    engine::Engine engine;
    engine::SyntheticInput input(engine.GetInput());
    auto s = ParseScript("wait 0.5\nkey 2 down\nkey 2 up\nwait 3\n", "t.script");
    ASSERT_TRUE(s.error.empty());
    app::ScriptRunner runner(s.commands, engine, input);
    RunToEnd(runner, engine);
    EXPECT_TRUE(runner.Done());
    EXPECT_FALSE(runner.Failed());
    // The waits add up to 0.5 + 3 = 3.5 s, or 175 frames. Stopping when the last wait begins would
    // leave about 0.5 s, and a frame spent on each key line would give 3.54 s. The tolerance
    // covers float rounding in the sum.
    EXPECT_NEAR(engine.GetTime().time, 3.5, 1e-4);
}

// Counts the host messages that reach it.
class Receiver : public engine::Component {
  public:
    int received = 0;
    std::string lastArg;
    void Awake() override {
        // The handler captures this component, so it is usable only while the component lives.
        RegisterMessage("AdSuccessCallBack", [this](const std::string& arg) {
            ++received;
            lastArg = arg;
        });
    }
};

TEST(ScriptRunTest, AHostMessageOnTheLastLineIsDelivered) {
    // The first script ends on the message with no wait to carry it, and the second has frames
    // before and after it. Both must deliver exactly once, neither losing the message nor
    // repeating it.
    const char* scripts[] = {"host AndroidObj AdSuccessCallBack 1\n",
                             "wait 0.1\nhost AndroidObj AdSuccessCallBack 1\nwait 1\n"};
    for (const char* text : scripts) {
        SCOPED_TRACE(text);
        engine::Engine engine;
        engine::Host::Install(std::make_unique<engine::ScriptedHost>());
        engine::SyntheticInput input(engine.GetInput());
        auto* receiver = engine::GameObject::Create("AndroidObj")->AddComponent<Receiver>();
        auto s = ParseScript(text, "t.script");
        app::ScriptRunner runner(s.commands, engine, input);
        RunToEnd(runner, engine);
        EXPECT_TRUE(runner.Done());
        EXPECT_EQ(receiver->received, 1);
        EXPECT_EQ(receiver->lastArg, "1");
        // The host is installed through a static call and not through this engine, so it is taken
        // out again before the next script or test.
        engine::Host::Install(nullptr);
    }
}

TEST(ScriptRunTest, ATapOnAnElementWithNoFinitePositionFailsInsteadOfHanging) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // One case breaks x with NaN and the other breaks y with infinity, so a check of one axis or
    // one kind of value would not pass both.
    for (glm::vec2 at : {glm::vec2(nan, 0), glm::vec2(0, inf)}) {
        engine::Engine engine;
        engine::SyntheticInput input(engine.GetInput());
        auto* go = engine::GameObject::Create("Broken");
        auto* rt = go->AddComponent<engine::ui::RectTransform>();
        rt->SetSizeDelta({100, 100});
        rt->SetAnchoredPosition(at);
        auto s = ParseScript("tap Broken\nwait 1\n", "t.script");
        app::ScriptRunner runner(s.commands, engine, input);
        // A count below RunToEnd's limit shows that the runner stopped by itself.
        EXPECT_LT(RunToEnd(runner, engine), 1000);
        EXPECT_TRUE(runner.Failed());
        EXPECT_NE(runner.Error().find("line 1"), std::string::npos) << runner.Error();
        EXPECT_NE(runner.Error().find("no finite position"), std::string::npos) << runner.Error();
    }
}

TEST(ScriptRunTest, WaitsOnTheVirtualClockAndFailsOnNamesNotOnScreen) {
    engine::Engine engine;
    engine::SyntheticInput input(engine.GetInput());
    auto s = ParseScript("wait 0.1\ntap NoSuchButton\n", "t.script");
    ASSERT_TRUE(s.error.empty());
    app::ScriptRunner runner(s.commands, engine, input);
    int frames = 0;
    // The same loop as RunToEnd with a lower limit. Five steps of 0.02 s use up the wait, each
    // followed by a frame; the sixth Step reaches the tap and returns false, so the count stays at
    // 5.
    while (runner.Step(0.02f) && !runner.Done() && frames < 100) {
        engine.Frame(0.02f);
        ++frames;
    }
    EXPECT_TRUE(runner.Failed());
    EXPECT_EQ(frames, 5) << "the tap came after 0.1 s of frames";
    EXPECT_NE(runner.Error().find("line 2"), std::string::npos);
    EXPECT_NE(runner.Error().find("NoSuchButton"), std::string::npos);
}

TEST(ScriptRunTest, PathSuffixMatchesWholeNamesOnly) {
    engine::Engine engine;
    auto* panel = engine::GameObject::Create("Panel");
    auto* buttons = engine::GameObject::Create("Buttons");
    auto* agree = engine::GameObject::Create("AgreeButton");
    buttons->SetParent(panel);
    agree->SetParent(buttons);
    EXPECT_EQ(app::ScriptRunner::FindByPathSuffix("AgreeButton"), agree);
    EXPECT_EQ(app::ScriptRunner::FindByPathSuffix("Buttons/AgreeButton"), agree);
    EXPECT_EQ(app::ScriptRunner::FindByPathSuffix("Panel/Buttons/AgreeButton"), agree);
    // This is a suffix of the text but not a whole name, so the match has to begin at a path
    // separator or at the start.
    EXPECT_EQ(app::ScriptRunner::FindByPathSuffix("eButton"), nullptr);
    EXPECT_EQ(app::ScriptRunner::FindByPathSuffix("Other/AgreeButton"), nullptr);
    // Only the topmost parent is switched off, yet the button is no longer found: the search heeds
    // the state of its ancestors too.
    panel->SetActive(false);
    EXPECT_EQ(app::ScriptRunner::FindByPathSuffix("AgreeButton"), nullptr)
        << "inactive objects are not on screen";
}

TEST(ScriptRunTest, KeysAndQuitReachTheEngine) {
    engine::Engine engine;
    engine::SyntheticInput input(engine.GetInput());
    auto s = ParseScript("key W down\nkey nosuchkey down\n", "t.script");
    app::ScriptRunner runner(s.commands, engine, input);
    // One Step runs both lines: the first key goes down, then the unknown name fails. The press
    // stays in effect, without a frame and despite the failure, and W in the script matches w in
    // the engine.
    EXPECT_FALSE(runner.Step(0.02f));
    EXPECT_TRUE(engine.GetInput().KeyHeld("w"));
    EXPECT_NE(runner.Error().find("nosuchkey"), std::string::npos);

    auto q = ParseScript("quit\n", "q.script");
    app::ScriptRunner quitter(q.commands, engine, input);
    // The request to quit is made at once, but the runner is not done until a later Step, after
    // the frame below. A loop that stopped on Done alone would still give the last command its
    // frame.
    EXPECT_TRUE(quitter.Step(0.02f));
    EXPECT_TRUE(engine.QuitRequested());
    EXPECT_FALSE(quitter.Done()) << "a frame sees the last line first";
    engine.Frame(0.02f);
    EXPECT_TRUE(quitter.Step(0.02f));
    EXPECT_TRUE(quitter.Done());
}

}  // namespace
