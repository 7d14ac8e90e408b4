// Full disks, I/O errors and locks, injected at every point of a write through the test
// file layer: each failure is one log line and a prefs_error, what was stored stays stored
// and readable, and the value goes in with the next write that gets through.
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <functional>

#include "FaultyVfs.h"
#include "Fixture.h"
#include "engine/prefs/Prefs.h"
#include "tests/common/Child.h"
#include "tests/engine/prefs/OnDisk.h"

using engine::LogLevel;
using engine::Prefs;
namespace fs = std::filesystem;

namespace {

struct Fault {
    const char* name;
    int code;
    int count;  // 0: every later operation fails too
};
const Fault Faults[] = {
    {"disk full from then on", SQLITE_FULL, 0},
    {"one write error", SQLITE_IOERR_WRITE, 1},
    {"one sync error", SQLITE_IOERR_FSYNC, 1},
    {"I/O errors from then on", SQLITE_IOERR, 0},
};

// One kind of call under test: what it writes for a value `v`, and how that reads back.
struct Call {
    const char* name;
    std::function<bool(Prefs&, int v)> write;
    std::vector<std::pair<std::string, std::function<std::string(int v)>>> stored;
};

std::string Note(int v) {
    return std::to_string(v) + std::string(3000, static_cast<char>('a' + v % 26));
}

const std::vector<Call>& Calls() {
    static const std::vector<Call> calls = {
        {"SetInt",
         [](Prefs& p, int v) { return p.SetInt("Coin_0", v); },
         {{"Coin_0", [](int v) { return std::to_string(v); }}}},
        {"purchase",
         [](Prefs& p, int v) {
             return p.SetTogether({{"Coin_0", 100000 - v}, {"EquipData3", v}});
         },
         {{"Coin_0", [](int v) { return std::to_string(100000 - v); }},
          {"EquipData3", [](int v) { return std::to_string(v); }}}},
        {"SetString over several pages",
         [](Prefs& p, int v) { return p.SetString("Note", Note(v)); },
         {{"Note", Note}}},
    };
    return calls;
}

class FaultTest : public DurabilityTest {};

TEST_F(FaultTest, AFailureAtAnyPointOfAWriteLosesNothing) {
    int cases = 0, injected = 0, rounds = 0;
    for (const auto& call : Calls()) {
        for (const auto& fault : Faults) {
            const std::string what = std::string(call.name) + ", " + fault.name;
            const fs::path data = dir / std::to_string(cases++);
            const fs::path file = data / Prefs::FileName;
            Prefs p;
            ASSERT_TRUE(p.Open(data));
            ASSERT_TRUE(p.SetInt("Mission1", 1));
            int stored = 1;
            ASSERT_TRUE(call.write(p, stored));
            faulty::Reset();
            ASSERT_TRUE(call.write(p, 2));
            stored = 2;
            const int ops = faulty::Current().ops;
            ASSERT_GT(ops, 2) << what;

            // One more than the call's operations: the last round sees no failure at all.
            for (int n = 1; n <= ops + 1; ++n) {
                const int v = 10 + n;
                auto& plan = faulty::Reset();
                plan.failFrom = n;
                plan.failCount = fault.count;
                plan.errorCode = fault.code;
                lines.clear();
                bool ok = call.write(p, v);
                bool hit = faulty::Current().failed > 0;
                injected += faulty::Current().failed;
                faulty::Reset();  // the disk has room again

                const std::string at = what + ", failing from operation " + std::to_string(n);
                ++rounds;
                EXPECT_EQ(ok, !hit) << at;
                EXPECT_EQ(lines.size(), ok ? 0u : 1u) << at;
                if (!ok && !lines.empty()) {
                    EXPECT_EQ(lines[0].first, LogLevel::Error) << at;
                }
                for (const auto& [key, shown] : call.stored)
                    EXPECT_EQ(on_disk::Value(file, key), shown(ok ? v : stored))
                        << at << ": " << key;
                EXPECT_EQ(p.GetInt("Mission1"), 1) << at;
                if (ok) stored = v;

                // The next write that gets through carries the one that failed.
                ASSERT_TRUE(p.SetInt("Mission2", n)) << at;
                for (const auto& [key, shown] : call.stored)
                    EXPECT_EQ(on_disk::Value(file, key), shown(v)) << at << ": " << key;
                stored = v;
                EXPECT_EQ(on_disk::IntegrityCheck(file), "ok") << at;
            }
            p.Close();
            Prefs again;
            ASSERT_TRUE(again.Open(data)) << what;
            EXPECT_EQ(again.GetInt("Mission1"), 1) << what;
            EXPECT_EQ(again.GetInt("Mission2"), ops + 1) << what;
            EXPECT_EQ(Names(data), std::set<std::string>{Prefs::FileName}) << what;
        }
    }
    // Every acknowledged value of the trace is the one a later read found; none was traced
    // before it was committed.
    if (!HasFailure())
        std::printf("%d writes met %d injected failures, nothing lost\n", rounds, injected);
    EXPECT_FALSE(Events("prefs_error").empty());
    for (const auto& e : Events("prefs_error"))
        EXPECT_NE(e["text"].get<std::string>().find("not saved"), std::string::npos) << e.dump();
}

TEST_F(FaultTest, ADiskFullAtTheFirstStartLeavesNoStoreBehind) {
    {
        Prefs count;
        ASSERT_TRUE(count.Open(dir / "count"));
    }
    const int ops = faulty::Current().ops;
    ASSERT_GT(ops, 0);
    std::size_t failedStarts = 0;
    for (int n = 1; n <= ops; ++n) {
        const fs::path data = dir / ("start" + std::to_string(n));
        const std::string at = "disk full from operation " + std::to_string(n);
        auto& plan = faulty::Reset();
        plan.failFrom = n;
        plan.errorCode = SQLITE_FULL;
        lines.clear();
        {
            Prefs p;
            bool ok = p.Open(data);
            if (ok) {
                EXPECT_EQ(Names(data), std::set<std::string>{Prefs::FileName}) << at;
            } else {
                ++failedStarts;
                EXPECT_FALSE(p.IsPersistent()) << at;
                ASSERT_EQ(lines.size(), 1u) << at;
                EXPECT_NE(lines[0].second.find("cannot create"), std::string::npos) << at;
                EXPECT_TRUE(Names(data).empty()) << at << ": nothing half made, nothing empty";
                EXPECT_FALSE(p.SetInt("Coin_0", -n)) << at;
                EXPECT_EQ(p.GetInt("Coin_0"), -n) << at << ": kept for the run";
            }
        }
        faulty::Reset();
        lines.clear();
        Prefs later;
        ASSERT_TRUE(later.Open(data)) << at;
        EXPECT_TRUE(lines.empty()) << at << ": " << (lines.empty() ? "" : lines[0].second);
        EXPECT_EQ(Names(data), std::set<std::string>{Prefs::FileName}) << at;
        EXPECT_TRUE(later.SetInt("Coin_0", 2000)) << at;
    }
    // Unsaved writes are errors in the trace, never writes.
    for (const auto& e : Events("prefs_write")) EXPECT_GE(e["value"].get<int>(), 0) << e.dump();
    EXPECT_GT(failedStarts, 0u);
    EXPECT_EQ(Events("prefs_error").size(), failedStarts);
}

// A key refused twice is one value waiting, the newer: named once in each line, and written
// and traced once when the disk has room again.
TEST_F(FaultTest, ANewerValueReplacesTheRefusedOneForTheSameKey) {
    const fs::path data = dir / "data";
    Prefs p;
    ASSERT_TRUE(p.Open(data));
    auto& plan = faulty::Reset();
    plan.failFrom = 1;
    plan.errorCode = SQLITE_FULL;
    EXPECT_FALSE(p.SetInt("Coin_0", 100));
    EXPECT_FALSE(p.SetTogether({{"Coin_0", 200}, {"EquipData2", 1}}));
    EXPECT_FALSE(p.SetInt("Coin_0", 300));
    faulty::Reset();
    ASSERT_EQ(lines.size(), 3u);
    for (const auto& [level, text] : lines) {
        const auto first = text.find("'Coin_0'");
        ASSERT_NE(first, std::string::npos) << text;
        EXPECT_EQ(text.find("'Coin_0'", first + 1), std::string::npos) << text;
    }
    ASSERT_TRUE(p.SetInt("Mission1", 1));
    EXPECT_EQ(on_disk::Value(data / Prefs::FileName, "Coin_0"), "300");
    EXPECT_EQ(on_disk::Value(data / Prefs::FileName, "EquipData2"), "1");
    std::vector<int> coins;
    for (const auto& e : Events("prefs_write"))
        if (e["key"] == "Coin_0") coins.push_back(e["value"]);
    EXPECT_EQ(coins, std::vector<int>{300}) << "never traced with a value it did not keep";
}

// An empty file left by an earlier start on a full disk is neither damage nor kept.
TEST_F(FaultTest, AnEmptyStoreOnAFullDiskIsLeftAsItIs) {
    const fs::path data = dir / "data";
    fs::create_directories(data);
    WriteFile(data / Prefs::FileName, "");
    auto& plan = faulty::Reset();
    plan.failFrom = 1;
    plan.errorCode = SQLITE_FULL;
    Prefs p;
    EXPECT_FALSE(p.Open(data));
    EXPECT_EQ(Names(data), std::set<std::string>{Prefs::FileName});
    EXPECT_EQ(fs::file_size(data / Prefs::FileName), 0u);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].second.find("damaged"), std::string::npos) << lines[0].second;
    p.Close();
    faulty::Reset();
    ASSERT_TRUE(p.Open(data));
    EXPECT_EQ(Names(data), std::set<std::string>{Prefs::FileName});
}

TEST_F(FaultTest, ALockIsWaitedForThenReportedAndTheStoreLeftAsItIs) {
    const fs::path data = dir / "data";
    const fs::path file = data / Prefs::FileName;
    Seed(data, 1500);
    const std::string bytes = Slurp(file);

    faulty::Reset().busyLocks = 3;  // another process writing for a moment
    {
        Prefs p;
        EXPECT_TRUE(p.Open(data));
        EXPECT_TRUE(p.IsPersistent());
        EXPECT_EQ(p.GetInt("Coin_0"), 1500);
        EXPECT_TRUE(lines.empty());
    }

    faulty::Reset().busyLocks = 1 << 30;  // and for longer than we wait
    {
        Prefs p;
        p.SetBusyTimeout(20);
        EXPECT_FALSE(p.Open(data));
        faulty::Reset();
        EXPECT_FALSE(p.IsPersistent());
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].second.find("locked by another program"), std::string::npos)
            << lines[0].second;
        EXPECT_FALSE(p.SetInt("Coin_0", 10));
    }
    EXPECT_EQ(Slurp(file), bytes);
    EXPECT_EQ(Names(data), std::set<std::string>{Prefs::FileName});

    // A write that meets a lock is reported and goes in with the next one.
    lines.clear();
    Prefs p;
    ASSERT_TRUE(p.Open(data));
    EXPECT_EQ(p.GetInt("Coin_0"), 1500);
    p.SetBusyTimeout(20);
    faulty::Reset().busyLocks = 1 << 30;
    EXPECT_FALSE(p.SetInt("Coin_0", 900));
    faulty::Reset();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].second.find("database is locked"), std::string::npos) << lines[0].second;
    EXPECT_EQ(on_disk::Value(file, "Coin_0"), "1500");
    EXPECT_TRUE(p.SetInt("Mission1", 1));
    EXPECT_EQ(on_disk::Value(file, "Coin_0"), "900");
}

// A real refusal by the system rather than the test layer: the writer's files may not grow
// past the store's size (RLIMIT_FSIZE, as a full disk would have it), and it keeps adding keys.
TEST_F(FaultTest, AStoreThatMayNotGrowRefusesOneLineAtATime) {
    const fs::path data = dir / "data";
    const fs::path file = data / Prefs::FileName;
    Seed(data, 1500, 100);
    const auto limit = static_cast<rlim_t>(fs::file_size(file));
    ::testkit::ChildResult r = ::testkit::RunChild(
        [&] {
            signal(SIGXFSZ, SIG_IGN);  // the write fails with EFBIG instead
            std::vector<std::string> said;
            engine::Log::AddListener(
                [&](LogLevel, std::string_view text) { said.emplace_back(text); });
            Prefs p;
            if (!p.Open(data)) return 2;
            rlimit small{limit, limit};
            if (setrlimit(RLIMIT_FSIZE, &small) != 0) return 3;
            nlohmann::json out;
            for (int i = 0; i < 40; ++i)
                out["added"].push_back(
                    p.SetString("key" + std::to_string(i), std::string(600, 'k')));
            out["coins"] = p.SetInt("Coin_0", 99);
            out["lines"] = said;
            std::printf("\n%s\n", out.dump().c_str());
            std::fflush(stdout);
            _exit(0);  // the last retry at Close would be one more line
        },
        false);
    ASSERT_EQ(r.status, 0) << r.output;
    auto out = nlohmann::json::parse(r.output.substr(r.output.rfind('{')));
    const auto added = out["added"].get<std::vector<bool>>();
    const auto firstRefused = std::find(added.begin(), added.end(), false) - added.begin();
    ASSERT_LT(firstRefused, 40) << "the limit was never met";
    EXPECT_GT(firstRefused, 0) << "room in the pages already there is used";
    // Once refused, later writes carry the refused ones and are refused too: one line each.
    const auto refused = std::count(added.begin(), added.end(), false) + (out["coins"] ? 0 : 1);
    EXPECT_EQ(out["lines"].size(), static_cast<std::size_t>(refused)) << out["lines"].dump();
    for (const auto& line : out["lines"])
        EXPECT_NE(line.get<std::string>().find("cannot save"), std::string::npos) << line;

    EXPECT_EQ(on_disk::IntegrityCheck(file), "ok");
    EXPECT_EQ(on_disk::Value(file, "Coin_0"), "1500") << "the previous value stays";
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(on_disk::Value(file, "key" + std::to_string(i)).has_value(), i < firstRefused)
            << i;
    EXPECT_EQ(on_disk::Value(file, "seed99"), std::string(500, 's'));
    Prefs later;
    ASSERT_TRUE(later.Open(data));
    EXPECT_TRUE(later.SetInt("Coin_0", 99));
    EXPECT_EQ(Names(data), std::set<std::string>{Prefs::FileName});
}

}  // namespace
