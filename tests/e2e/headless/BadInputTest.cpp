// The real program given absurd command lines and scripts: one clear line and a non-zero
// exit, never a hang.
#include <gtest/gtest.h>

#include <fstream>

#include "Run.h"

namespace fs = std::filesystem;

namespace {

// Runs the program through RunProgram and judges it by its exit status, its output and, in one
// test, its trace. Bad flag values come from a table of BadRun rows and must end with status 2.
// ScriptRunTest writes scripts into a folder of its own and plays them headless in mission 0,
// where a refused script ends with status 1. The last two tests block an output file: a lost trace
// fails the run, a lost log does not.
struct BadRun {
    // Needs at least two entries, because the failure message reads args[0] and args[1].
    std::vector<std::string> args;
    int status;
    const char* mentions;
};

TEST(BadInputTest, AbsurdFlagValuesExitWithAClearLine) {
    auto dir = FreshFolder("bad-flags");
    // The temporary stream closes at the end of this statement, so the file is complete before a
    // run is pointed at it.
    std::ofstream(dir / "plain-file") << "not a folder";
    const std::string file = (dir / "plain-file").string();
    const BadRun cases[] = {
        {{"--size", "0x0"}, 2, "--size"},
        {{"--size", "99999x99999"}, 2, "--size"},
        {{"--seconds", "-1"}, 2, "--seconds"},
        {{"--seconds", "nan"}, 2, "--seconds"},
        {{"--seconds", "1e30"}, 2, "--seconds"},
        {{"--frames", "99999999999"}, 2, "--frames"},
        {{"--after", "inf"}, 2, "--after"},
        {{"--mission", "99"}, 2, "--mission"},
        {{"--headless", "--assets", file}, 2, "--assets"},
        {{"--headless", "--data-dir", file}, 2, "--data-dir"},
    };
    for (const auto& c : cases) {
        auto r = RunProgram(c.args);
        EXPECT_EQ(r.status, c.status) << c.args[0] << " " << c.args[1] << ": " << r.output;
        EXPECT_EQ(r.output.rfind("jetwash: ", 0), 0u) << r.output;
        // Only the text before the first newline counts; with no newline, find gives npos and
        // substr keeps the whole output.
        EXPECT_NE(r.output.substr(0, r.output.find('\n')).find(c.mentions), std::string::npos)
            << "the first line names the problem: " << r.output;
    }
}

class ScriptRunTest : public ::testing::Test {
  protected:
    fs::path dir;
    void SetUp() override {
        // Named after the running test, so tests of this fixture don't share scripts or saves.
        dir = FreshFolder(std::string("bad-script-") +
                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    // A second call with the same name overwrites the first script.
    fs::path Script(const std::string& text, const std::string& name = "s.script") {
        std::ofstream(dir / name, std::ios::binary) << text;
        return dir / name;
    }
    RunResult Run(const fs::path& script, const std::vector<std::string>& more = {}) {
        std::vector<std::string> args = {
            "--headless", "--mission",    "0", "--data-dir", (dir / "data").string(),
            "--script",   script.string()};
        args.insert(args.end(), more.begin(), more.end());
        return RunProgram(args);
    }
};

TEST_F(ScriptRunTest, ScriptsThatCannotBePlayedAreRefusedAtOnce) {
    // Every Script() call runs while this table is built, before the first Run, hence the distinct
    // names.
    const std::pair<fs::path, const char*> cases[] = {
        {dir, "is not a file"},
        {"/dev/zero", "is not a file"},
        {Script("wait 1\nwait 1e30\n", "a.script"), "a.script:2: wait"},
        {Script("drag LookArea 10 10 1e30\n", "b.script"), "b.script:1: drag"},
        {Script("drag LookArea 1e39 0 0.5\n", "c.script"), "c.script:1: drag"},
    };
    for (const auto& [script, want] : cases) {
        auto r = Run(script);
        EXPECT_EQ(r.status, 1) << script << ": " << r.output;
        EXPECT_NE(r.output.find(want), std::string::npos) << script << ": " << r.output;
    }
}

TEST_F(ScriptRunTest, TheLastWaitRunsAndTheRunEndsThere) {
    auto trace = dir / "trace.jsonl";
    // The script starts with a UTF-8 byte order mark. The \xBF escape ends only because 'w' is no
    // hex digit; a first command such as "drag" would need a split literal.
    auto r = Run(Script("\xEF\xBB\xBFwait 0.5\nkey 2 down\nkey 2 up\nwait 3\n"),
                 {"--trace", trace.string()});
    ASSERT_EQ(r.status, 0) << r.output;
    auto events = ReadTrace(trace);
    ASSERT_FALSE(events.empty());
    // 0.5 + 3 = 3.5 seconds, so the key lines may add next to nothing.
    EXPECT_NEAR(events.back()["t"].get<double>(), 3.5, 0.03) << events.back().dump();
}

TEST(BadInputTest, ATraceThatCannotBeWrittenFailsTheRunWithOneLine) {
    // /dev/full opens normally but fails writes with "no space left".
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    auto dir = FreshFolder("trace-full");
    auto r = RunProgram({"--headless", "--mission", "0", "--frames", "20", "--data-dir",
                         (dir / "data").string(), "--trace", "/dev/full"});
    EXPECT_EQ(r.status, 1) << r.output;
    // Counts every occurrence, since a message repeated per frame would also contain the text.
    std::size_t lines = 0;
    for (auto at = r.output.find("cannot write the trace"); at != std::string::npos;
         at = r.output.find("cannot write the trace", at + 1))
        ++lines;
    EXPECT_EQ(lines, 1u) << r.output;
}

TEST(BadInputTest, ALogFileThatCannotBeOpenedIsOneLineAndTheGameRuns) {
    auto dir = FreshFolder("log-blocked");
    fs::create_directories(dir / "data" / "jetwash.log");  // a folder where the file goes
    auto r = RunProgram(
        {"--headless", "--mission", "0", "--frames", "20", "--data-dir", (dir / "data").string()});
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("cannot open the log file"), std::string::npos) << r.output;
}

}  // namespace
