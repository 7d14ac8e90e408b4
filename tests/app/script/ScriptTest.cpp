#include <gtest/gtest.h>

#include "app/script/Script.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/platform/SyntheticInput.h"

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
    ASSERT_TRUE(s.error.empty()) << s.error;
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
    };
    for (auto [text, want] : cases) {
        auto s = ParseScript(text, "t.script");
        EXPECT_TRUE(s.commands.empty()) << text;
        EXPECT_NE(s.error.find(want), std::string::npos) << text << " -> " << s.error;
    }
}

TEST(ScriptRunTest, WaitsOnTheVirtualClockAndFailsOnNamesNotOnScreen) {
    engine::Engine engine;
    engine::SyntheticInput input(engine.GetInput());
    auto s = ParseScript("wait 0.1\ntap NoSuchButton\n", "t.script");
    ASSERT_TRUE(s.error.empty());
    app::ScriptRunner runner(s.commands, engine, input);
    int frames = 0;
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
    EXPECT_EQ(app::ScriptRunner::FindByPathSuffix("eButton"), nullptr);
    EXPECT_EQ(app::ScriptRunner::FindByPathSuffix("Other/AgreeButton"), nullptr);
    panel->SetActive(false);
    EXPECT_EQ(app::ScriptRunner::FindByPathSuffix("AgreeButton"), nullptr)
        << "inactive objects are not on screen";
}

TEST(ScriptRunTest, KeysAndQuitReachTheEngine) {
    engine::Engine engine;
    engine::SyntheticInput input(engine.GetInput());
    auto s = ParseScript("key W down\nkey nosuchkey down\n", "t.script");
    app::ScriptRunner runner(s.commands, engine, input);
    EXPECT_FALSE(runner.Step(0.02f));
    EXPECT_TRUE(engine.GetInput().KeyHeld("w"));
    EXPECT_NE(runner.Error().find("nosuchkey"), std::string::npos);

    auto q = ParseScript("quit\n", "q.script");
    app::ScriptRunner quitter(q.commands, engine, input);
    EXPECT_TRUE(quitter.Step(0.02f));
    EXPECT_TRUE(engine.QuitRequested());
    EXPECT_TRUE(quitter.Done());
}

}  // namespace
