// What the log shows a person: outside text made printable, repeats counted, and files that
// cannot be written said once.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/core/Trace.h"

using engine::LogLevel;
namespace Log = engine::Log;
namespace Trace = engine::Trace;
namespace fs = std::filesystem;

namespace {

TEST(LogPrintableTest, OutsideTextCannotReachTheTerminalRaw) {
    struct Row {
        const char* name;
        std::string in;
        std::size_t max;
        std::string out;
    };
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
    StderrCapture() { _old = std::cerr.rdbuf(_buf.rdbuf()); }
    ~StderrCapture() { std::cerr.rdbuf(_old); }
    std::string Text() const { return _buf.str(); }

  private:
    std::stringstream _buf;
    std::streambuf* _old;
};

std::size_t Count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

class LogTest : public ::testing::Test {
  protected:
    fs::path dir;
    std::vector<std::string> heard;
    int listener = 0;
    void SetUp() override {
        char tmpl[] = "/tmp/jw_log_test_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        Log::FlushRepeats();
        listener =
            Log::AddListener([this](LogLevel, std::string_view t) { heard.emplace_back(t); });
    }
    void TearDown() override {
        Log::RemoveListener(listener);
        Log::CloseFile();
        Trace::Close();
        fs::remove_all(dir);
    }
    static std::string Read(const fs::path& file) {
        std::ifstream in(file);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
};

TEST_F(LogTest, ARepeatedWarningIsShownOnceWithItsCount) {
    ASSERT_TRUE(Log::OpenFile(dir / "jetwash.log"));
    ASSERT_TRUE(Trace::Open(dir / "trace.jsonl"));
    StderrCapture err;
    for (int i = 0; i < 2135; ++i) {
        Log::Warning("no prefab at 'Prefab/Smoke'");
        if (i % 100 == 0) Log::Info("tick");  // other lines between do not break the count
    }
    Log::Error("no prefab at 'Prefab/Smoke'");  // another level is another line
    Log::CloseFile();
    ASSERT_TRUE(Trace::Close());

    for (const std::string& text : {err.Text(), Read(dir / "jetwash.log")}) {
        EXPECT_EQ(Count(text, "warning: no prefab at 'Prefab/Smoke'\n"), 1u) << text;
        EXPECT_EQ(Count(text, "warning: no prefab at 'Prefab/Smoke' (repeated 2134 more times)"),
                  1u)
            << text;
        EXPECT_EQ(Count(text, "error: no prefab at 'Prefab/Smoke'\n"), 1u) << text;
    }
    std::string trace = Read(dir / "trace.jsonl");
    EXPECT_EQ(Count(trace, "Prefab/Smoke"), 3u) << trace;
    EXPECT_EQ(Count(trace, "repeated 2134 more times"), 1u);
    // Listeners count what happened, so they hear every line.
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "no prefab at 'Prefab/Smoke'"), 2136);
}

TEST_F(LogTest, ManyDistinctLinesStayBoundedAndKeepTheirCounts) {
    StderrCapture err;
    Log::Warning("first");
    Log::Warning("first");
    for (int i = 0; i < 1000; ++i) Log::Warning("line " + std::to_string(i));
    // "first" fell out of the recent set: its count was written then, and it shows again.
    EXPECT_EQ(Count(err.Text(), "warning: first (repeated 1 more time)\n"), 1u) << err.Text();
    Log::Warning("first");
    Log::FlushRepeats();
    EXPECT_EQ(Count(err.Text(), "warning: first\n"), 2u);
}

TEST_F(LogTest, OurOwnLinesStayOneLine) {
    StderrCapture err;
    Log::Error("a\nb\x1b[2J");
    EXPECT_EQ(err.Text(), "jetwash: error: a\\x0ab\\x1b[2J\n");
}

TEST_F(LogTest, ALogFileThatCannotBeOpenedSaysSoOnce) {
    StderrCapture err;
    EXPECT_FALSE(Log::OpenFile(dir / "missing-folder" / "jetwash.log"));
    Log::Warning("after");
    EXPECT_EQ(Count(err.Text(), "cannot open the log file"), 1u) << err.Text();
    EXPECT_NE(err.Text().find((dir / "missing-folder" / "jetwash.log").string()),
              std::string::npos);
    EXPECT_NE(err.Text().find("warning: after"), std::string::npos) << "the log goes on";
}

TEST_F(LogTest, ATraceThatCannotBeWrittenIsOneErrorAndAFailedClose) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    StderrCapture err;
    ASSERT_TRUE(Trace::Open("/dev/full"));
    for (int i = 0; i < 10; ++i) Trace::Emit("progress", {{"remaining", i}});
    EXPECT_TRUE(Trace::Failed());
    EXPECT_FALSE(Trace::Close());
    EXPECT_EQ(Count(err.Text(), "cannot write the trace to /dev/full"), 1u) << err.Text();
    // A later trace starts clean.
    ASSERT_TRUE(Trace::Open(dir / "t.jsonl"));
    Trace::Emit("win", {{"mission", 0}});
    EXPECT_TRUE(Trace::Close());
    EXPECT_NE(Read(dir / "t.jsonl").find("\"win\""), std::string::npos);
}

}  // namespace
