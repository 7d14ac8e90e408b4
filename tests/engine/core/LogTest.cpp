// What the log shows a person: outside text made printable, repeats counted, and files that
// cannot be written said once.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "tests/common/ScratchDir.h"

using engine::LogLevel;
namespace Log = engine::Log;
namespace Trace = engine::Trace;
namespace fs = std::filesystem;

namespace {

// Each row gives an input, a byte limit and the exact text wanted. The limit counts bytes, not
// characters, and the dots come on top of it: "abcdef" with 3 gives "abc...", six bytes long.
// Bytes that are not valid UTF-8 are escaped one by one, so a broken sequence stays visible
// instead of vanishing.
TEST(LogPrintableTest, OutsideTextCannotReachTheTerminalRaw) {
    struct Row {
        const char* name;
        std::string in;
        std::size_t max;
        std::string out;
    };
    // The literal in the C1 row is split in two because a hex escape takes every hex digit that
    // follows; joined, "\x9b" would swallow the 31 after it.
    const Row rows[] = {
        {"plain", "AdSuccessCallBack 1", 64, "AdSuccessCallBack 1"},
        {"chinese stays readable", "视频广告", 64, "视频广告"},
        {"escape sequence", "\x1b[2J\x1b]0;title\x07", 64, "\\x1b[2J\\x1b]0;title\\x07"},
        {"newline and tab", "a\nb\tc\r", 64, "a\\x0ab\\x09c\\x0d"},
        {"DEL", "a\x7f", 64, "a\\x7f"},
        {"C1 control as UTF-8",
         "a\xc2\x9b"
         "31m",
         64, "a\\xc2\\x9b31m"},
        {"invalid UTF-8", "a\xff\xc3(", 64, "a\\xff\\xc3("},
        {"overlong slash", "\xc0\xaf", 64, "\\xc0\\xaf"},
        {"surrogate", "\xed\xa0\x80", 64, "\\xed\\xa0\\x80"},
        {"truncated at the end", "ab\xe8\xa7", 64, "ab\\xe8\\xa7"},
        {"cut between characters", "视频广告", 7, "视频..."},  // 3 bytes each: no half of 广
        {"cut exactly at a boundary", "视频广告", 12, "视频广告"},
        {"cut in ASCII", "abcdef", 3, "abc..."},
        {"empty", "", 64, ""},
    };
    for (const auto& r : rows) EXPECT_EQ(Log::Printable(r.in, r.max), r.out) << r.name;
}

// Captures standard error while alive.
class StderrCapture {
  public:
    // Swaps only the buffer of std::cerr, so text written to the error descriptor by other means
    // is not caught.
    StderrCapture() { _old = std::cerr.rdbuf(_buf.rdbuf()); }
    // The old buffer must be back before _buf is destroyed, or std::cerr would keep a dangling
    // pointer. The destructor body runs ahead of member destruction, which gives that order.
    ~StderrCapture() { std::cerr.rdbuf(_old); }
    std::string Text() const { return _buf.str(); }

  private:
    std::stringstream _buf;
    // Borrowed from std::cerr, not owned.
    std::streambuf* _old;
};

// The search resumes one past the start of the last match, so overlapping matches count too: "aa"
// is found twice in "aaa".
std::size_t Count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// The log and the trace are shared by the whole process, so each test gets its own folder and
// listener and leaves both outputs closed behind it.
class LogTest : public ::testing::Test {
  protected:
    fs::path dir;
    std::vector<std::string> heard;
    int listener = 0;
    void SetUp() override {
        dir = ::testkit::MakeScratchDir("jw-log");
        // Settles repeat counts still owed by an earlier test before this one listens or captures,
        // so that they do not turn up in its text.
        Log::FlushRepeats();
        listener =
            Log::AddListener([this](LogLevel, std::string_view t) { heard.emplace_back(t); });
    }
    // The listener captures this, so it has to go before the fixture does. The files are closed
    // before their folder is removed.
    void TearDown() override {
        Log::RemoveListener(listener);
        Log::CloseFile();
        Trace::Close();
        ::testkit::RemoveScratchDir(dir);
    }
    // Gives the whole file as text; a file that cannot be opened reads as an empty string.
    static std::string Read(const fs::path& file) {
        std::ifstream in(file);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
};

// Of 2135 equal warnings the first is shown as it comes and the other 2134 end up in one count
// line. The same text as an error is counted apart from them.
TEST_F(LogTest, ARepeatedWarningIsShownOnceWithItsCount) {
    ASSERT_TRUE(Log::OpenFile(dir / "jetwash.log"));
    ASSERT_TRUE(Trace::Open(dir / "trace.jsonl"));
    StderrCapture err;
    for (int i = 0; i < 2135; ++i) {
        Log::Warning("no prefab at 'Prefab/Smoke'");
        if (i % 100 == 0) Log::Info("tick");  // other lines between do not break the count
    }
    Log::Error("no prefab at 'Prefab/Smoke'");  // another level is another line
    // Both outputs are closed before they are read, so that the lines are on disk and the
    // outstanding count has been written.
    Log::CloseFile();
    ASSERT_TRUE(Trace::Close());

    for (const std::string& text : {err.Text(), Read(dir / "jetwash.log")}) {
        // The newline in the searched text matters: without it the count line, which begins with
        // the same words, would match as well.
        EXPECT_EQ(Count(text, "warning: no prefab at 'Prefab/Smoke'\n"), 1u) << text;
        EXPECT_EQ(Count(text, "warning: no prefab at 'Prefab/Smoke' (repeated 2134 more times)"),
                  1u)
            << text;
        EXPECT_EQ(Count(text, "error: no prefab at 'Prefab/Smoke'\n"), 1u) << text;
    }
    std::string trace = Read(dir / "trace.jsonl");
    // Three lines: the first warning, its count line and the error.
    EXPECT_EQ(Count(trace, "Prefab/Smoke"), 3u) << trace;
    EXPECT_EQ(Count(trace, "repeated 2134 more times"), 1u);
    // Listeners count what happened, so they hear every line.
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "no prefab at 'Prefab/Smoke'"), 2136);
}

TEST_F(LogTest, ManyDistinctLinesStayBoundedAndKeepTheirCounts) {
    StderrCapture err;
    Log::Warning("first");
    Log::Warning("first");
    // Has to be more distinct lines than the log remembers, so that "first" is pushed out while
    // one repeat is still owed.
    for (int i = 0; i < 1000; ++i) Log::Warning("line " + std::to_string(i));
    // "first" fell out of the recent set: its count was written then, and it shows again.
    EXPECT_EQ(Count(err.Text(), "warning: first (repeated 1 more time)\n"), 1u) << err.Text();
    Log::Warning("first");
    Log::FlushRepeats();
    // One from the start and one from after it was forgotten; the count line does not match
    // because of the newline.
    EXPECT_EQ(Count(err.Text(), "warning: first\n"), 2u);
}

TEST_F(LogTest, OurOwnLinesStayOneLine) {
    StderrCapture err;
    Log::Error("a\nb\x1b[2J");
    // Compares the whole text: on standard error a line has the program's name and its level but
    // no time, and the only real newline is the one at the end.
    EXPECT_EQ(err.Text(), "jetwash: error: a\\x0ab\\x1b[2J\n");
}

TEST_F(LogTest, ALogFileThatCannotBeOpenedSaysSoOnce) {
    StderrCapture err;
    // The parent folder does not exist, and opening the log does not create it.
    EXPECT_FALSE(Log::OpenFile(dir / "missing-folder" / "jetwash.log"));
    Log::Warning("after");
    EXPECT_EQ(Count(err.Text(), "cannot open the log file"), 1u) << err.Text();
    EXPECT_NE(err.Text().find((dir / "missing-folder" / "jetwash.log").string()),
              std::string::npos);
    EXPECT_NE(err.Text().find("warning: after"), std::string::npos) << "the log goes on";
}

TEST_F(LogTest, ATraceThatCannotBeWrittenIsOneErrorAndAFailedClose) {
    // On Linux this device opens normally but fails each write for lack of space, so the error
    // comes after a successful Open.
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    StderrCapture err;
    ASSERT_TRUE(Trace::Open("/dev/full"));
    for (int i = 0; i < 10; ++i) Trace::Emit("progress", {{"remaining", i}});
    // Asked before Close, so the failure must already have been noticed while events were being
    // emitted.
    EXPECT_TRUE(Trace::Failed());
    EXPECT_FALSE(Trace::Close());
    // Counted after Close, which shows that neither the later events nor the close add a second
    // message.
    EXPECT_EQ(Count(err.Text(), "cannot write the trace to /dev/full"), 1u) << err.Text();
    // A later trace starts clean.
    ASSERT_TRUE(Trace::Open(dir / "t.jsonl"));
    Trace::Emit("win", {{"mission", 0}});
    EXPECT_TRUE(Trace::Close());
    EXPECT_NE(Read(dir / "t.jsonl").find("\"win\""), std::string::npos);
}

TEST(LogTimestampTest, IsTheUtcTimeToTheMillisecond) {
    using namespace std::chrono;
    struct Row {
        long long ms;
        const char* text;
    };
    // For -1 the second has to be floored: it is second -1 plus 999 ms. Dividing towards zero
    // would give second 0 and a negative millisecond part.
    const Row rows[] = {
        {0, "1970-01-01T00:00:00.000Z"},
        {1798123143120, "2026-12-24T14:39:03.120Z"},
        {951782400999, "2000-02-29T00:00:00.999Z"},  // a leap day
        {-1, "1969-12-31T23:59:59.999Z"},            // before the epoch rounds down
    };
    for (const auto& r : rows)
        EXPECT_EQ(Log::Timestamp(system_clock::time_point(milliseconds(r.ms))), r.text) << r.ms;
}

// A final newline does not add an empty entry, while an empty line in the middle is kept.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::stringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

TEST_F(LogTest, EveryFileLineHasItsTimeAndEveryRunItsMarker) {
    Log::SetQuiet(true);
    Log::FileOptions options;
    options.runMarker = "jetwash 1.0 started";
    ASSERT_TRUE(Log::OpenFile(dir / "jetwash.log", options));
    Log::Info("first run");
    Log::CloseFile();
    // Opening the same path again appends, so the first run's lines must still be there below.
    ASSERT_TRUE(Log::OpenFile(dir / "jetwash.log", options));
    Log::Warning("second run");
    Log::CloseFile();
    // Quiet is a setting of the process, so it is undone for the tests that follow.
    Log::SetQuiet(false);

    auto lines = Lines(Read(dir / "jetwash.log"));
    // "2026-12-24T14:39:03.120Z text": '#' stands for a digit. (No std::regex: GCC's
    // sanitizer build warns inside it.)
    const std::string stamp = "####-##-##T##:##:##.###Z ";
    // The length is checked first so that the loop cannot run past a short line. At a '#' any
    // digit will do; elsewhere, such as the '-' at index 4, the character must be the same.
    auto stamped = [&](const std::string& line) {
        if (line.size() < stamp.size()) return false;
        for (std::size_t i = 0; i < stamp.size(); ++i) {
            bool digit = line[i] >= '0' && line[i] <= '9';
            if (stamp[i] == '#' ? !digit : line[i] != stamp[i]) return false;
        }
        return true;
    };
    std::vector<std::string> texts;
    for (const auto& line : lines) {
        ASSERT_TRUE(stamped(line)) << line;
        texts.push_back(line.substr(stamp.size()));
    }
    // The marker text is set between dashes, and a warning names its level where an info line does
    // not.
    const std::vector<std::string> want = {"----- jetwash 1.0 started -----", "first run",
                                           "----- jetwash 1.0 started -----",
                                           "warning: second run"};
    EXPECT_EQ(texts, want);
    EXPECT_FALSE(fs::exists(dir / "jetwash.log.1")) << "a small log is not rotated";
}

TEST_F(LogTest, AFullLogMovesAsideAtTheNextRunAndTheOldestGoes) {
    const fs::path log = dir / "jetwash.log";
    // The temporary stream closes at the end of the statement, so the 5000 bytes are on disk
    // before the log is opened.
    std::ofstream(log) << std::string(5000, 'c');
    std::ofstream(dir / "jetwash.log.1") << "b";
    std::ofstream(dir / "jetwash.log.2") << "a";
    Log::FileOptions options;
    options.maxBytes = 4096;
    options.keep = 2;
    ASSERT_TRUE(Log::OpenFile(log, options));
    Log::CloseFile();
    // With keep at 2, the log became .1, the old .1 ("b") became .2, and the old .2 ("a") was
    // dropped.
    EXPECT_EQ(Read(dir / "jetwash.log.1"), std::string(5000, 'c'));
    EXPECT_EQ(Read(dir / "jetwash.log.2"), "b");
    EXPECT_FALSE(fs::exists(dir / "jetwash.log.3"));
    auto lines = Lines(Read(log));
    ASSERT_EQ(lines.size(), 1u);
    // No runMarker was set, so the default text appears.
    EXPECT_NE(lines[0].find("----- run started -----"), std::string::npos);
}

TEST_F(LogTest, ALongRunStaysWithinItsBound) {
    Log::SetQuiet(true);
    Log::FileOptions options;
    options.maxBytes = 4096;
    options.keep = 3;
    ASSERT_TRUE(Log::OpenFile(dir / "jetwash.log", options));
    // With its 25-byte stamp and newline a line takes 32 to 35 bytes, about 69 KB in all against
    // the 16 KB that four files may hold, so the log must rotate many times within this one run.
    for (int i = 0; i < 2000; ++i) Log::Info("line " + std::to_string(i));
    Log::CloseFile();
    Log::SetQuiet(false);

    std::uintmax_t total = 0;
    int files = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        ++files;
        EXPECT_LE(entry.file_size(), options.maxBytes) << entry.path();
        total += entry.file_size();
    }
    // Every entry in the folder is counted, which works because this test opens no trace there.
    EXPECT_EQ(files, 4) << "the current file and three old ones";
    EXPECT_LE(total, 4 * options.maxBytes);
    std::string current = Read(dir / "jetwash.log");
    // A file begun by rotation in mid-run has its own marker, which tells it from the start of a
    // run.
    EXPECT_NE(current.find("----- run started (continued) -----"), std::string::npos);
    EXPECT_NE(current.find("line 1999\n"), std::string::npos) << "the newest line is kept";
    EXPECT_NE(Read(dir / "jetwash.log.1").find("line "), std::string::npos);
}

}  // namespace
