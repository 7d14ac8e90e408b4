/*
 * Pins down the command line's contract. ParseOptions turns a list of arguments into either
 * options or a one-line error, CheckFolders then judges the chosen folders against the disk, and
 * Usage names the flags. The parsing tests need only literal argument lists; the folder tests work
 * in a scratch directory made and removed around each test. Tables hold the cases with the text
 * expected of them, so a new rule usually means a new row.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "app/cli/Options.h"
#include "tests/common/Child.h"
#include "tests/common/ScratchDir.h"

using app::Options;
using app::ParseOptions;

namespace {

TEST(OptionsTest, DefaultsOpenTheWindowedGame) {
    auto r = ParseOptions({});
    // An assertion, because the lines below dereference the options; going on without them would
    // be undefined behaviour.
    ASSERT_TRUE(r.options);
    EXPECT_FALSE(r.options->headless);
    EXPECT_EQ(r.options->width, 1280);
    EXPECT_EQ(r.options->height, 720);
    // Unset is not the same as 0: mission 0 is a real choice, as the next test shows.
    EXPECT_FALSE(r.options->mission);
}

TEST(OptionsTest, MissionShortcutSkipsTheOpeningUnlessAsked) {
    auto plain = ParseOptions({"--mission", "0"});
    ASSERT_TRUE(plain.options) << plain.error;
    EXPECT_FALSE(plain.options->opening);
    auto opening = ParseOptions({"--mission", "0", "--opening"});
    ASSERT_TRUE(opening.options) << opening.error;
    EXPECT_TRUE(opening.options->opening);
}

TEST(OptionsTest, ValuesArriveSeparateOrAfterEquals) {
    // Both spellings are mixed in one line on purpose: a flag that took one argument too many or
    // too few would upset the values after it.
    auto r = ParseOptions({"--headless", "--seconds", "2.5", "--mission=3", "--size", "800x600",
                           "--trace", "t.jsonl", "--data-dir=/tmp/x", "--fullscreen", "--seed",
                           "42", "--safe-area", "88,0,44,21"});
    ASSERT_TRUE(r.options) << r.error;
    const Options& o = *r.options;
    EXPECT_TRUE(o.headless);
    EXPECT_DOUBLE_EQ(*o.seconds, 2.5);
    EXPECT_EQ(*o.mission, 3);
    EXPECT_EQ(o.width, 800);
    EXPECT_EQ(o.height, 600);
    // Kept apart from the numbers, since a player may type the default 1280x720 and the values
    // alone could not tell that from no --size at all.
    EXPECT_TRUE(o.sizeGiven);
    // The four numbers keep the order in which they were typed.
    EXPECT_EQ(o.safeInsets, (std::array<int, 4>{88, 0, 44, 21}));
    EXPECT_EQ(o.tracePath, "t.jsonl");
    EXPECT_EQ(o.dataDir, "/tmp/x");
    EXPECT_EQ(o.windowMode, Options::WindowMode::Fullscreen);
    EXPECT_EQ(o.seed, 42u);
}

TEST(OptionsTest, AutoplayTakesItsCountGunFirstMissionAndLimit) {
    auto r = ParseOptions(
        {"--headless", "--autoplay", "8", "--gun", "3", "--from=2", "--limit", "90.5"});
    ASSERT_TRUE(r.options) << r.error;
    EXPECT_EQ(*r.options->autoplay, 8);
    EXPECT_EQ(*r.options->autoplayGun, 3);
    EXPECT_EQ(*r.options->autoplayFrom, 2);
    EXPECT_DOUBLE_EQ(*r.options->autoplayLimit, 90.5);
    // Straight into a mission, without the menus.
    auto direct = ParseOptions({"--autoplay", "1", "--mission", "4"});
    ASSERT_TRUE(direct.options) << direct.error;
    EXPECT_EQ(*direct.options->mission, 4);
    // Stays unset: --from and --mission both pick the first mission, and the table of bad lines
    // refuses them together.
    EXPECT_FALSE(direct.options->autoplayFrom);
}

// One refused command line. The arguments must not be empty, as the loop prints the first one when
// a case fails.
struct BadCase {
    std::vector<std::string> args;
    const char* mentions;  // the error line names what was wrong
};

TEST(OptionsTest, BadCommandLinesAreRefusedWithOneClearLine) {
    // Several rows sit one step past a limit that TheLongestRunsAreStillAccepted takes: 86401
    // seconds against 86400, 4320001 frames against 4320000, a width of 16385 against 16384. Move
    // a limit and both tests have to change.
    const BadCase cases[] = {
        {{"--bogus"}, "--bogus"},
        {{"--seconds"}, "--seconds needs a value"},
        {{"--seconds", "abc"}, "'abc'"},
        {{"--seconds", "-1"}, "--seconds"},
        {{"--seconds", "nan"}, "--seconds"},
        {{"--frames", "1.5"}, "--frames"},
        {{"--size", "800"}, "--size"},
        {{"--size", "10x10"}, "--size"},
        {{"--size", "800x600x2"}, "--size"},
        {{"--safe-area", "10,10,10"}, "--safe-area"},
        {{"--safe-area", "10,10,10,10,10"}, "--safe-area"},
        {{"--safe-area", "10,-1,10,10"}, "--safe-area"},
        {{"--safe-area", "10,,10,10"}, "--safe-area"},
        {{"--safe-area", "10,10,10,5000"}, "--safe-area"},
        {{"--mission", "8"}, "--mission"},
        {{"--mission", "-1"}, "--mission"},
        {{"--headless=yes"}, "takes no value"},
        {{"--seconds", "1", "--frames", "2"}, "together"},
        {{"--headless", "--screenshot", "a.png"}, "window"},
        {{"--trace="}, "--trace"},
        {{"positional"}, "positional"},
        {{"--view", "0", "--mission", "1"}, "together"},
        {{"--ui-demo", "--view", "car"}, "together"},
        {{"--view"}, "--view needs a value"},
        {{"--ui-demo=1"}, "takes no value"},
        {{"--opening"}, "--opening needs --mission"},
        {{"--mission", "0", "--opening=1"}, "takes no value"},
        {{"--host", "android"}, "desktop, free or scripted"},
        {{"--host"}, "--host needs a value"},
        {{"--host="}, "--host"},
        // Finite but absurd: would run for ages or make no window.
        {{"--seconds", "86401"}, "--seconds"},
        {{"--seconds", "1e300"}, "--seconds"},
        {{"--after", "-0.5"}, "--after"},
        {{"--after", "nan"}, "--after"},
        {{"--frames", "4320001"}, "--frames"},
        {{"--frames", "99999999999999999999"}, "--frames"},
        {{"--size", "0x0"}, "--size"},
        {{"--size", "16385x720"}, "--size"},
        {{"--size", "1280x-720"}, "--size"},
        {{"--size", "99999999999x720"}, "--size"},
        {{"--mission", "99"}, "--mission"},
        {{"--seed", "-1"}, "--seed"},
        {{"--autoplay", "0"}, "--autoplay"},
        {{"--autoplay", "10001"}, "--autoplay"},
        {{"--autoplay", "2", "--script", "x.script"}, "--script"},
        {{"--autoplay", "2", "--view", "0"}, "--view"},
        {{"--gun", "1"}, "--gun needs --autoplay"},
        {{"--autoplay", "1", "--gun", "10"}, "--gun"},
        {{"--from", "1"}, "--from needs --autoplay"},
        {{"--autoplay", "1", "--from", "8"}, "--from"},
        {{"--autoplay", "1", "--from", "2", "--mission", "2"}, "--mission"},
        {{"--limit", "60"}, "--limit needs --autoplay"},
        {{"--autoplay", "1", "--limit", "0"}, "--limit"},
        {{"--autoplay", "1", "--limit", "nan"}, "--limit"},
    };
    for (const auto& c : cases) {
        auto r = ParseOptions(c.args);
        // Expectations, not assertions, so one bad row does not hide the results of the rows after
        // it.
        EXPECT_FALSE(r.options) << c.args[0];
        // Only a fragment has to appear, usually the flag's name, which leaves the rest of the
        // wording free to change.
        EXPECT_NE(r.error.find(c.mentions), std::string::npos) << r.error;
        EXPECT_EQ(r.error.find('\n'), std::string::npos) << "one line: " << r.error;
    }
}

TEST(OptionsTest, HostDefaultsByWindowAndAnyKindCanBeNamed) {
    struct Row {
        std::vector<std::string> args;
        const char* kind;
    };
    // Without --host the kind follows the window: desktop with one, scripted when headless. A
    // named host wins over that, so --headless with --host=desktop gives desktop.
    const Row rows[] = {
        {{}, "desktop"},
        {{"--headless"}, "scripted"},
        {{"--host", "free"}, "free"},
        {{"--headless", "--host=desktop"}, "desktop"},
        {{"--host", "scripted"}, "scripted"},
    };
    for (const auto& row : rows) {
        auto r = ParseOptions(row.args);
        ASSERT_TRUE(r.options) << r.error;
        // Prints the whole list, because the first row has no arguments and so no args[0] to show.
        EXPECT_EQ(r.options->HostKind(), row.kind) << testing::PrintToString(row.args);
    }
}

TEST(OptionsTest, TheLongestRunsAreStillAccepted) {
    auto r = ParseOptions({"--seconds", "86400", "--after", "86400", "--size", "16384x64"});
    ASSERT_TRUE(r.options) << r.error;
    EXPECT_DOUBLE_EQ(*r.options->seconds, 86400.0);
    // Parsed on its own, since --seconds and --frames are refused together.
    EXPECT_TRUE(ParseOptions({"--frames", "4320000"}).options);
}

// Gives each test a fresh directory holding one ordinary file, which serves as a path that exists
// but is not a folder.
class FolderCheckTest : public ::testing::Test {
  protected:
    std::filesystem::path dir;
    void SetUp() override {
        dir = ::testkit::MakeScratchDir("jw-cli");
        // The temporary stream closes at the end of this statement, so the file is on disk before
        // the test body runs.
        std::ofstream(dir / "file") << "x";
    }
    void TearDown() override { ::testkit::RemoveScratchDir(dir); }
};

TEST_F(FolderCheckTest, FoldersTheGameCannotUseNameTheFlag) {
    struct Case {
        // A pointer to member names the option a row fills in, so one loop covers both flags while
        // the other fields keep their defaults.
        std::filesystem::path Options::*field;
        std::filesystem::path value;
        std::string want;  // empty: accepted
    };
    const Case cases[] = {
        {&Options::assetsDir, dir, ""},
        {&Options::dataDir, dir, ""},
        {&Options::dataDir, dir / "new", ""},        // made at start-up
        {&Options::assetsDir, dir / "missing", ""},  // start-up says "no game content"
        {&Options::assetsDir, dir / "file",
         "bad value '" + (dir / "file").string() + "' for --assets: not a folder"},
        {&Options::dataDir, dir / "file", "for --data-dir: not a folder"},
    };
    for (const auto& c : cases) {
        Options o;
        o.*c.field = c.value;
        // CheckFolders answers with the error text itself, and an empty string means the folders
        // are accepted.
        std::string got = app::CheckFolders(o);
        if (c.want.empty())
            EXPECT_EQ(got, "") << c.value;
        else
            EXPECT_NE(got.find(c.want), std::string::npos) << c.value << " -> " << got;
    }
}

// Checked as a player (a test run as root reads and writes past file modes): a folder the
// game cannot read is refused; a read-only data folder serves, as the run reads the saves and
// saves nothing.
TEST_F(FolderCheckTest, UnreadableFoldersAreRefusedReadOnlyOnesServe) {
    namespace fs = std::filesystem;
    using fs::perms;
    // Mode 0555: read and search for owner, group and others, write for nobody. The three classes
    // are alike, so the outcome does not depend on which of them the child's user falls into.
    const perms readOnly = perms::owner_read | perms::owner_exec | perms::group_read |
                           perms::group_exec | perms::others_read | perms::others_exec;
    struct Case {
        fs::path Options::*field;
        perms mode;
        std::string want;  // empty: accepted
    };
    const Case cases[] = {
        {&Options::assetsDir, perms::none, "--assets: cannot read it"},
        {&Options::dataDir, perms::none, "--data-dir: cannot read it"},
        {&Options::assetsDir, readOnly, ""},
        {&Options::dataDir, readOnly, ""},
        {&Options::dataDir, perms::all, ""},
    };
    // Reaching the case folder needs search permission on its parent too; with that closed, even
    // the rows that expect acceptance would fail.
    fs::permissions(dir, perms::all);  // the player may look inside
    for (const auto& c : cases) {
        const fs::path folder = dir / "case";
        fs::create_directory(folder);
        // Set as a separate step, because a newly created folder gets a default mode cut down by
        // the umask.
        fs::permissions(folder, c.mode);
        Options o;
        o.*c.field = folder;
        // The check runs in a child process, so its answer comes back as printed text; a variable
        // set there would not reach this process.
        auto r = ::testkit::RunChild(
            [&] {
                std::printf("%s", app::CheckFolders(o).c_str());
                return 0;
            },
            true);
        // Checked before the text: a child that died early may print nothing, and that would look
        // just like an accepted folder.
        ASSERT_EQ(r.status, 0) << r.output;
        if (c.want.empty())
            EXPECT_EQ(r.output, "") << static_cast<int>(c.mode);
        else
            EXPECT_NE(r.output.find(c.want), std::string::npos)
                << static_cast<int>(c.mode) << " -> " << r.output;
        fs::permissions(folder, perms::all);
        // Removed so that the next row makes the folder anew instead of reusing this one.
        fs::remove(folder);
    }
}

TEST(OptionsTest, UsageListsEveryFlag) {
    std::string usage = app::Usage();
    // The list is written by hand, so a new flag is checked only once it is added here. The last
    // four entries are --host and the kinds it takes. Each is matched as a substring anywhere in
    // the text.
    for (const char* flag :
         {"--headless", "--seconds", "--frames", "--mission", "--script", "--trace", "--data-dir",
          "--fullscreen", "--windowed", "--size", "--safe-area", "--screenshot", "--after",
          "--version", "--help", "--host", "desktop", "free", "scripted"})
        EXPECT_NE(usage.find(flag), std::string::npos) << flag;
}

}  // namespace
