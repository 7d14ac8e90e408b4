/*
 * Tests the Prefs key-value store, which keeps typed values in an SQLite file, and ResolveDataDir,
 * which picks its folder. Values go in through Prefs and are checked by reading them back, by
 * reopening the store, or through on_disk, which looks at the file over a separate connection.
 * Failures are provoked with damaged files, unusable folders, triggers and locks held by a second
 * connection. The captured log and the trace then show what the store reported. Trace files are
 * read after Trace::Close, once the writer is done with them.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "engine/prefs/Prefs.h"
#include "tests/common/ScratchDir.h"
#include "tests/engine/prefs/OnDisk.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Gives each test an empty scratch folder and records the log lines with their level. The tests
// open their own Prefs, because many need several stores, or have to prepare the file before the
// first Open.
class PrefsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = ::testkit::MakeScratchDir("jw-prefs");
        Log::SetQuiet(true);
        listener = Log::AddListener([this](LogLevel level, std::string_view text) {
            lines.push_back({level, std::string(text)});
        });
    }
    void TearDown() override {
        // Has to come before the fixture is destroyed, since the listener writes into lines.
        Log::RemoveListener(listener);
        Log::SetQuiet(false);
        ::testkit::RemoveScratchDir(dir);
    }

    fs::path File() const { return dir / Prefs::FileName; }
    // Lists what Open moved out of the way: entries in the scratch folder whose name starts with
    // the damaged- prefix. An empty list means that the store accepted its file as it was.
    std::vector<fs::path> AsideFiles() const {
        std::vector<fs::path> out;
        for (auto& e : fs::directory_iterator(dir))
            if (e.path().filename().string().starts_with("prefs.sqlite3.damaged-"))
                out.push_back(e.path());
        return out;
    }
    int Count(LogLevel level) const {
        int n = 0;
        // Each comparison adds 1 or 0.
        for (auto& [l, t] : lines) n += l == level;
        return n;
    }
    // Reads the whole file in binary mode, so the bytes can be compared exactly. A file that
    // cannot be opened reads as no bytes.
    static std::string Slurp(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    static void WriteFile(const fs::path& p, const std::string& bytes) {
        std::ofstream(p, std::ios::binary) << bytes;
    }
    // Parses one JSON object per line. nlohmann's parse throws on a malformed line, so a
    // half-written event fails the test instead of being skipped.
    static std::vector<nlohmann::json> ReadTrace(const fs::path& p) {
        std::ifstream in(p);
        std::vector<nlohmann::json> events;
        for (std::string line; std::getline(in, line);)
            events.push_back(nlohmann::json::parse(line));
        return events;
    }
    fs::path dir;
    int listener = 0;
    std::vector<std::pair<LogLevel, std::string>> lines;
};

TEST_F(PrefsTest, AbsentKeysReadAsDefaults) {
    Prefs p;
    ASSERT_TRUE(p.Open(dir));
    // Open creates the file itself; no value has been set yet.
    EXPECT_TRUE(fs::is_regular_file(File()));
    EXPECT_EQ(p.GetInt("Coin_0"), 0);
    EXPECT_EQ(p.GetFloat("Volume"), 0.0f);
    EXPECT_EQ(p.GetString("Name"), "");
    EXPECT_EQ(p.GetInt("Coin_0", 7), 7);
    EXPECT_EQ(p.GetFloat("Volume", 0.5f), 0.5f);
    EXPECT_EQ(p.GetString("Name", "anon"), "anon");
    // Reading with a default does not store that default.
    EXPECT_FALSE(p.HasKey("Coin_0"));
    // An absent key is an ordinary result and is not logged.
    EXPECT_TRUE(lines.empty());
}

TEST_F(PrefsTest, OpenCreatesMissingFolders) {
    Prefs p;
    fs::path nested = dir / "a" / "b";
    ASSERT_TRUE(p.Open(nested));
    EXPECT_TRUE(p.IsPersistent());
    EXPECT_EQ(p.FilePath(), nested / Prefs::FileName);
    EXPECT_TRUE(p.SetInt("k", 1));
}

TEST_F(PrefsTest, EachTypeRoundTripsAndSurvivesReopen) {
    // The length is given because the constructor that takes just a literal would stop at the zero
    // byte and keep only "a".
    const std::string binary("a\0b", 3);
    {
        // This store closes at the end of the block, so the reads further down come from the file
        // and not from its memory.
        Prefs p;
        ASSERT_TRUE(p.Open(dir));
        EXPECT_TRUE(p.SetInt("max", INT_MAX));
        EXPECT_TRUE(p.SetInt("min", INT_MIN));
        EXPECT_TRUE(p.SetInt("zero", 0));
        EXPECT_TRUE(p.SetFloat("tenth", 0.1f));
        EXPECT_TRUE(p.SetFloat("tiny", -1e-30f));
        // SQLite turns a NaN bound as a double into NULL, so this value does not survive a plain
        // numeric column.
        EXPECT_TRUE(p.SetFloat("nan", std::nanf("")));
        EXPECT_TRUE(p.SetString("zh", "金钱不足"));
        EXPECT_TRUE(p.SetString("empty", ""));
        EXPECT_TRUE(p.SetString("binary", binary));
        EXPECT_TRUE(p.SetString("long", std::string(100000, 'x')));
    }
    Prefs p;
    ASSERT_TRUE(p.Open(dir));
    EXPECT_EQ(p.GetInt("max"), INT_MAX);
    EXPECT_EQ(p.GetInt("min"), INT_MIN);
    EXPECT_EQ(p.GetInt("zero", 5), 0);  // a stored 0 is not "absent"
    // Compared exactly: the float has to come back with the same bits, not merely close to 0.1.
    EXPECT_EQ(p.GetFloat("tenth"), 0.1f);
    EXPECT_EQ(p.GetFloat("tiny"), -1e-30f);
    EXPECT_TRUE(std::isnan(p.GetFloat("nan")));
    EXPECT_EQ(p.GetString("zh"), "金钱不足");
    EXPECT_EQ(p.GetString("empty", "d"), "");
    // A stored empty text still counts as present.
    EXPECT_TRUE(p.HasKey("empty"));
    EXPECT_EQ(p.GetString("binary"), binary);
    EXPECT_EQ(p.GetString("long"), std::string(100000, 'x'));
}

TEST_F(PrefsTest, OverwriteReplacesValueAndType) {
    Prefs p;
    ASSERT_TRUE(p.Open(dir));
    p.SetInt("Coin_0", 1500);
    p.SetInt("Coin_0", 0);
    EXPECT_EQ(p.GetInt("Coin_0", 9), 0);
    p.SetString("Coin_0", "lots");
    EXPECT_EQ(p.GetString("Coin_0"), "lots");
    // The text replaced the number along with its type, so an integer read falls back to the
    // default and finds neither 0 from a conversion nor the old 1500.
    EXPECT_EQ(p.GetInt("Coin_0"), 0);
}

TEST_F(PrefsTest, WrongTypeReadGivesTheDefault) {
    Prefs p;
    ASSERT_TRUE(p.Open(dir));
    p.SetString("s", "12");
    p.SetInt("i", 12);
    p.SetFloat("f", 1.5f);
    // Nothing is converted between types: the text "12" is not parsed into 12, and the integer 12
    // does not read as 12.0f.
    EXPECT_EQ(p.GetInt("s"), 0);
    EXPECT_EQ(p.GetInt("s", -1), -1);
    EXPECT_EQ(p.GetFloat("i"), 0.0f);
    EXPECT_EQ(p.GetFloat("s", 2.0f), 2.0f);
    EXPECT_EQ(p.GetString("i"), "");
    EXPECT_EQ(p.GetString("f", "d"), "d");
    EXPECT_EQ(p.GetInt("f"), 0);
    // The right reads still work after wrong ones.
    EXPECT_EQ(p.GetString("s"), "12");
    EXPECT_EQ(p.GetInt("i"), 12);
    EXPECT_EQ(p.GetFloat("f"), 1.5f);
}

TEST_F(PrefsTest, KeysAndValuesWithSqlAreStoredLiterally) {
    const std::vector<std::string> keys = {
        "'; DROP TABLE prefs; --", "\"quoted\"", "Robert'); DELETE FROM prefs; --", "?1", "%_*", "",
    };
    Prefs p;
    ASSERT_TRUE(p.Open(dir));
    p.SetInt("Coin_0", 42);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        EXPECT_TRUE(p.SetString(keys[i], keys[i] + " value"));
        // The # suffix makes a second set of keys from the same awkward texts, this time with
        // integer values.
        EXPECT_TRUE(p.SetInt(keys[i] + "#", static_cast<int>(i)));
    }
    for (std::size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(p.GetString(keys[i]), keys[i] + " value") << keys[i];
        EXPECT_EQ(p.GetInt(keys[i] + "#"), static_cast<int>(i)) << keys[i];
    }
    // Would be gone if one of the DROP or DELETE texts had been run as SQL.
    EXPECT_EQ(p.GetInt("Coin_0"), 42);
    // As a LIKE pattern, % would match every stored key.
    EXPECT_FALSE(p.HasKey("%"));  // no pattern matching on keys
    p.DeleteKey("%_*");
    EXPECT_FALSE(p.HasKey("%_*"));
    EXPECT_TRUE(p.HasKey("?1"));
}

TEST_F(PrefsTest, DeleteKeyAndDeleteAll) {
    Prefs p;
    ASSERT_TRUE(p.Open(dir));
    p.SetInt("a", 1);
    p.SetInt("b", 2);
    EXPECT_TRUE(p.DeleteKey("a"));
    // Deleting an absent key succeeds, because the key is gone afterwards either way.
    EXPECT_TRUE(p.DeleteKey("never-there"));
    EXPECT_FALSE(p.HasKey("a"));
    EXPECT_EQ(p.GetInt("b"), 2);
    EXPECT_TRUE(p.DeleteAll());
    EXPECT_FALSE(p.HasKey("b"));
    p.SetInt("c", 3);
    Prefs again;
    // Opened while p is still open, so two stores share the file and the second sees what the
    // first has committed.
    ASSERT_TRUE(again.Open(dir));
    EXPECT_FALSE(again.HasKey("a"));
    EXPECT_FALSE(again.HasKey("b"));
    EXPECT_EQ(again.GetInt("c"), 3);
}

// The child writes and is killed at once, before any destructor or exit handler could
// flush anything: only what the Set itself committed can survive.
TEST_F(PrefsTest, ValueSetRightBeforeSigkillIsThereOnReopen) {
    // The numbers differ per round (1000, 1001, 1002), so a value left from an earlier round
    // cannot pass for the new one.
    for (int round = 0; round < 3; ++round) {
        // The parent has no store of its own open here: p from the last round is already
        // destroyed. That matters because an SQLite connection must not be carried across a fork.
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            Prefs child;
            child.Open(dir);
            child.SetInt("Coin_0", 1000 + round);
            child.SetString("round", std::to_string(round));
            kill(getpid(), SIGKILL);
            // If the kill did not end the child, this exit would make WIFSIGNALED false in the
            // parent.
            _exit(3);  // not reached
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status));
        ASSERT_EQ(WTERMSIG(status), SIGKILL);
        Prefs p;
        ASSERT_TRUE(p.Open(dir));
        EXPECT_EQ(p.GetInt("Coin_0"), 1000 + round);
        EXPECT_EQ(p.GetString("round"), std::to_string(round));
    }
    // A store whose writer was killed is recovered in place and not taken for a damaged one.
    EXPECT_TRUE(AsideFiles().empty());
}

// A store of 400 keys cut to `size` bytes (0: half its size).
void Truncated(const fs::path& f, std::uintmax_t size) {
    {
        std::vector<std::string> keys;
        for (int i = 0; i < 400; ++i) keys.push_back("key" + std::to_string(i));
        // The entries are given a view of this string, so it has to live until SetTogether has
        // run. 400 values of 200 bytes make 80000 bytes, which spreads the store over many pages.
        const std::string value(200, 'v');
        std::vector<Prefs::Entry> entries;
        for (const auto& k : keys) entries.push_back({k, std::string_view(value)});
        Prefs p;
        p.Open(f.parent_path());
        p.SetTogether(entries);
    }
    // The store was closed by the block above, so the cut is made on a finished file that no
    // connection holds.
    fs::resize_file(f, size ? size : fs::file_size(f) / 2);
}

// One way of spoiling the store. make receives the path where the store would be, inside an
// existing folder, and leaves something unusable there. The name becomes part of the gtest name,
// so it has to be unique and made of letters, digits or underscores.
struct DamageCase {
    const char* name;
    std::function<void(const fs::path&)> make;
};

// Adds the damage parameter to the fixture, so each case starts in its own scratch folder.
class DamagedStoreTest : public PrefsTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedStoreTest, IsSetAsideKeptAndReplaced) {
    GetParam().make(File());
    bool wasDir = fs::is_directory(File());
    // Taken before Open, which moves the file away and puts a new store in its place.
    std::string before = wasDir ? "" : Slurp(File());

    Prefs p;
    EXPECT_TRUE(p.Open(dir));
    EXPECT_TRUE(p.IsPersistent());

    auto aside = AsideFiles();
    // Asserted, because aside[0] is used from here on.
    ASSERT_EQ(aside.size(), 1u);
    if (wasDir)
        EXPECT_TRUE(fs::is_directory(aside[0]));
    else
        EXPECT_EQ(Slurp(aside[0]), before);  // kept byte for byte
    EXPECT_TRUE(fs::is_regular_file(File()));

    // Damage that could be dealt with is a warning and not an error: the store still works and
    // still persists.
    EXPECT_EQ(Count(LogLevel::Warning), 1);
    EXPECT_EQ(Count(LogLevel::Error), 0);
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines[0].second.find("damaged"), std::string::npos) << lines[0].second;
    // The line names the file set aside, so a user can find the old data.
    EXPECT_NE(lines[0].second.find(aside[0].filename().string()), std::string::npos);

    // Nothing is salvaged from the old content: the text file's Coin_0=99999 reads as 0 here.
    EXPECT_EQ(p.GetInt("Coin_0"), 0);
    EXPECT_TRUE(p.SetInt("Coin_0", 2000));
    Prefs again;
    ASSERT_TRUE(again.Open(dir));
    EXPECT_EQ(again.GetInt("Coin_0"), 2000);
    EXPECT_EQ(AsideFiles().size(), 1u);  // the fresh store is not set aside again
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, DamagedStoreTest,
    ::testing::Values(
        DamageCase{"GarbageBytes",
                   [](const fs::path& f) {
                       std::string junk;
                       // Multiplying by an odd number makes each run of 256 bytes contain every
                       // byte value once: 0, 239, 222 and so on. The first byte is 0, so the file
                       // cannot begin with SQLite's header text.
                       for (int i = 0; i < 4096; ++i) junk += static_cast<char>((i * 7919) & 0xff);
                       std::ofstream(f, std::ios::binary) << junk;
                   }},
        DamageCase{"TextFile", [](const fs::path& f) { std::ofstream(f) << "Coin_0=99999\n"; }},
        DamageCase{"DirectoryInItsPlace",
                   [](const fs::path& f) {
                       fs::create_directory(f);
                       std::ofstream(f / "inside.txt") << "kept";
                   }},
        DamageCase{"ForeignDatabase",
                   [](const fs::path& f) {
                       // A healthy SQLite file that belongs to something else. Being readable is
                       // not enough; the store has to recognise the file as its own, and the
                       // foreign data is kept.
                       sqlite3* db = nullptr;
                       sqlite3_open(f.c_str(), &db);
                       sqlite3_exec(
                           db, "CREATE TABLE photos(id INTEGER); INSERT INTO photos VALUES(1);",
                           nullptr, nullptr, nullptr);
                       sqlite3_close(db);
                   }},
        DamageCase{"OurIdWrongLayout",
                   [](const fs::path& f) {
                       sqlite3* db = nullptr;
                       sqlite3_open(f.c_str(), &db);
                       // The table name and application id are in place, but the columns are a and
                       // b, so the layout has to be checked as well as the id.
                       sqlite3_exec(db,
                                    "CREATE TABLE prefs(a, b); PRAGMA application_id = 1247236178;",
                                    nullptr, nullptr, nullptr);
                       sqlite3_close(db);
                   }},
        DamageCase{"TruncatedToHalf", [](const fs::path& f) { Truncated(f, 0); }},
        DamageCase{"TruncatedInTheHeader", [](const fs::path& f) { Truncated(f, 50); }},
        DamageCase{"TruncatedToAPageAndAByte", [](const fs::path& f) { Truncated(f, 4097); }}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(PrefsTest, EmptyFileIsAFreshStoreNotDamage) {
    WriteFile(File(), "");
    Prefs p;
    // SQLite takes a zero-length file for a new database, so there is nothing to set aside or warn
    // about.
    ASSERT_TRUE(p.Open(dir));
    EXPECT_TRUE(AsideFiles().empty());
    EXPECT_TRUE(lines.empty());
    EXPECT_TRUE(p.SetInt("k", 5));
    EXPECT_EQ(p.GetInt("k"), 5);
}

TEST_F(PrefsTest, UnusableFolderFallsBackToMemoryAndSaysSo) {
    // A regular file stands where the folder should be, so no store can be created beneath it.
    fs::path notDir = dir / "file";
    WriteFile(notDir, "x");
    ASSERT_TRUE(Trace::Open(dir / "trace.jsonl"));
    Prefs p;
    EXPECT_FALSE(p.Open(notDir));
    EXPECT_FALSE(p.IsPersistent());
    EXPECT_EQ(Count(LogLevel::Error), 1);
    // The file in the way is left as it was.
    EXPECT_EQ(Slurp(notDir), "x");
    // The run goes on with values kept in memory, and says truthfully that they are not
    // saved: false, and prefs_error rather than prefs_write in the trace.
    EXPECT_FALSE(p.SetInt("Coin_0", 10));
    // Also returns false, yet both values apply in memory: Coin_0 goes from 10 to 5 and EquipData3
    // becomes 1.
    EXPECT_FALSE(p.SetTogether({{"Coin_0", 5}, {"EquipData3", 1}}));
    EXPECT_EQ(p.GetInt("Coin_0"), 5);
    EXPECT_EQ(p.GetInt("EquipData3"), 1);
    EXPECT_EQ(Count(LogLevel::Error), 1) << "the opening line says it once";
    Trace::Close();
    auto events = ReadTrace(dir / "trace.jsonl");
    std::vector<std::string> errors;
    for (auto& e : events) {
        EXPECT_NE(e["event"], "prefs_write") << e.dump();
        if (e["event"] == "prefs_error") {
            errors.push_back(e["key"]);
            EXPECT_NE(e["text"].get<std::string>().find("not saved"), std::string::npos);
        }
    }
    // One event per key and not per call: the first Coin_0 comes from SetInt, the other two from
    // the batch.
    EXPECT_EQ(errors, (std::vector<std::string>{"Coin_0", "Coin_0", "EquipData3"}));
}

TEST_F(PrefsTest, SetBeforeOpenIsRefusedWithALogLine) {
    Prefs p;
    EXPECT_FALSE(p.SetInt("Coin_0", 1));
    // The refused value is not kept in memory either, so the read gives its default. This differs
    // from a store whose Open was tried and failed, which does hold values.
    EXPECT_EQ(p.GetInt("Coin_0", 3), 3);
    EXPECT_EQ(Count(LogLevel::Error), 1);
    EXPECT_NE(lines.at(0).second.find("Coin_0"), std::string::npos);
}

TEST_F(PrefsTest, EverySetWritesATraceEvent) {
    fs::path trace = dir / "trace.jsonl";
    ASSERT_TRUE(Trace::Open(trace));
    {
        Prefs p;
        ASSERT_TRUE(p.Open(dir / "data"));
        p.SetInt("Coin_0", 2000);
        p.SetFloat("Volume", 0.1f);
        p.SetString("Name", "水枪");
        p.GetInt("Coin_0");  // reads are not traced
    }
    Trace::Close();
    auto events = ReadTrace(trace);
    ASSERT_EQ(events.size(), 3u);
    for (auto& e : events) EXPECT_EQ(e["event"], "prefs_write");
    EXPECT_EQ(events[0]["key"], "Coin_0");
    EXPECT_EQ(events[0]["value"], 2000);
    EXPECT_EQ(events[1]["key"], "Volume");
    // 0.1f widened to double is 0.10000000149..., which would print with "0.1000" in it. The trace
    // has to carry the short form 0.1 instead.
    EXPECT_EQ(events[1].dump().find("0.1000"), std::string::npos) << events[1].dump();
    EXPECT_DOUBLE_EQ(events[1]["value"].get<double>(), 0.1);
    EXPECT_EQ(events[2]["value"], "水枪");
}

TEST_F(PrefsTest, InstanceIsOneStore) {
    EXPECT_EQ(&Prefs::Instance(), &Prefs::Instance());
    ASSERT_TRUE(Prefs::Instance().Open(dir));
    Prefs::Instance().SetInt("KEY_AGREEPRIVACY", 1);
    // The shared instance outlives this test, so it is closed before TearDown removes the folder
    // under it.
    Prefs::Instance().Close();
    Prefs p;
    ASSERT_TRUE(p.Open(dir));
    EXPECT_EQ(p.GetInt("KEY_AGREEPRIVACY"), 1);
}

// Each call's values are in the file, as another connection reads it, when it returns.
TEST_F(PrefsTest, EveryWriteIsOnDiskWhenTheCallReturns) {
    Prefs p;
    ASSERT_TRUE(p.Open(dir));
    struct Row {
        const char* what;
        std::function<bool()> write;
        // Keys to look up in the file after the write, each with its value as text; nullopt means
        // that the row has to be gone.
        std::vector<std::pair<std::string, std::optional<std::string>>> expected;
    };
    // The rows run in order on one store, and the later ones need the earlier ones: the delete
    // removes the Name written by the text row, and delete all clears Coin_0 and Mission1.
    const std::vector<Row> rows = {
        {"int", [&] { return p.SetInt("Coin_0", 2000); }, {{"Coin_0", "2000"}}},
        {"float", [&] { return p.SetFloat("Volume", 0.5f); }, {{"Volume", "0.5"}}},
        {"text", [&] { return p.SetString("Name", "水枪"); }, {{"Name", "水枪"}}},
        {"purchase",
         [&] {
             return p.SetTogether({{"Coin_0", 500}, {"EquipData3", 1}});
         },
         {{"Coin_0", "500"}, {"EquipData3", "1"}}},
        {"a key twice keeps the last",
         [&] {
             return p.SetTogether({{"Mission1", 0}, {"Mission1", 1}});
         },
         {{"Mission1", "1"}}},
        {"delete", [&] { return p.DeleteKey("Name"); }, {{"Name", std::nullopt}}},
        {"delete all",
         [&] { return p.DeleteAll(); },
         {{"Coin_0", std::nullopt}, {"Mission1", std::nullopt}}},
    };
    for (const auto& row : rows) {
        EXPECT_TRUE(row.write()) << row.what;
        for (const auto& [key, value] : row.expected)
            EXPECT_EQ(on_disk::Value(File(), key), value) << row.what << ": " << key;
    }
    EXPECT_TRUE(lines.empty());
}

// The browser copies the store to lasting storage from this call, so it comes once per
// commit, after the commit is in the file, and never for a write that was not saved.
TEST_F(PrefsTest, TheCommitListenerHearsEachCommitOnceTheFileHasIt) {
    Prefs p;
    ASSERT_TRUE(p.Open(dir));
    std::vector<std::optional<std::string>> seen;  // Coin_0 in the file at each call
    // Looks at the file from inside the callback over a separate connection, so a call made ahead
    // of the commit would record the old value. It is registered after Open, so what Open itself
    // does is not counted.
    p.SetCommitListener([&] { seen.push_back(on_disk::Value(File(), "Coin_0")); });
    EXPECT_TRUE(p.SetInt("Coin_0", 7));
    EXPECT_TRUE(p.SetTogether({{"Coin_0", 8}, {"EquipData3", 1}}));
    EXPECT_TRUE(p.DeleteKey("Coin_0"));
    EXPECT_TRUE(p.SetInt("Coin_0", 9));
    EXPECT_TRUE(p.DeleteAll());
    // Five calls for five writes. The batch of two keys gives a single "8", and each delete is
    // heard with the key already gone.
    EXPECT_EQ(seen,
              (std::vector<std::optional<std::string>>{"7", "8", std::nullopt, "9", std::nullopt}));

    fs::path notDir = dir / "file";
    WriteFile(notDir, "x");
    Prefs memory;
    int calls = 0;
    // Registered before Open this time, so a call during the failed opening would be counted too.
    memory.SetCommitListener([&] { ++calls; });
    EXPECT_FALSE(memory.Open(notDir));
    EXPECT_FALSE(memory.SetInt("Coin_0", 1));
    EXPECT_EQ(calls, 0) << "nothing reached a file";
}

// A batch that the store refuses half way keeps none of it, and is written whole with the
// next write that gets through.
TEST_F(PrefsTest, ARefusedBatchKeepsNothingAndIsRetriedWhole) {
    ASSERT_TRUE(Trace::Open(dir / "trace.jsonl"));
    Prefs p;
    ASSERT_TRUE(p.Open(dir / "data"));
    const fs::path file = dir / "data" / Prefs::FileName;
    ASSERT_TRUE(p.SetInt("Coin_0", 1500));
    // Another program makes the flag's row fail after the coins' row went in.
    auto exec = [&](const char* sql) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
        sqlite3_close(db);
    };
    // The trigger is part of the file, so it acts on the store's own connection too. RAISE(ABORT)
    // undoes the failing statement but not the rows written before it in the transaction, so the
    // store has to roll back the Coin_0 row itself.
    exec(
        "CREATE TRIGGER refuse BEFORE INSERT ON prefs WHEN NEW.key = 'EquipData3' "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END;");

    EXPECT_FALSE(p.SetTogether({{"Coin_0", 500}, {"EquipData3", 1}}));
    // Still the old amount: the purchase must not take the coins without giving the item.
    EXPECT_EQ(on_disk::Value(file, "Coin_0"), "1500");
    EXPECT_EQ(on_disk::Value(file, "EquipData3"), std::nullopt);
    EXPECT_EQ(p.GetInt("Coin_0"), 1500) << "reads show the file";
    // One line for the whole batch, naming both keys and carrying the trigger's own message.
    ASSERT_EQ(Count(LogLevel::Error), 1);
    EXPECT_NE(lines.back().second.find("'Coin_0', 'EquipData3'"), std::string::npos)
        << lines.back().second;
    EXPECT_NE(lines.back().second.find("refused"), std::string::npos);

    exec("DROP TRIGGER refuse;");
    // A write of an unrelated key takes the waiting batch with it, so Coin_0 becomes 500 and
    // EquipData3 becomes 1 without being set again.
    EXPECT_TRUE(p.SetInt("Mission1", 1));
    EXPECT_EQ(on_disk::Value(file, "Coin_0"), "500");
    EXPECT_EQ(on_disk::Value(file, "EquipData3"), "1");
    EXPECT_EQ(on_disk::Value(file, "Mission1"), "1");
    Trace::Close();

    std::vector<std::string> trail;
    for (auto& e : ReadTrace(dir / "trace.jsonl"))
        if (e["event"] == "prefs_write" || e["event"] == "prefs_error")
            trail.push_back(e["event"].get<std::string>() + " " + e["key"].get<std::string>());
    // The refused batch leaves an error for each key. On the retry its keys are traced as written,
    // in their first order and ahead of the new Mission1.
    EXPECT_EQ(trail, (std::vector<std::string>{"prefs_write Coin_0", "prefs_error Coin_0",
                                               "prefs_error EquipData3", "prefs_write Coin_0",
                                               "prefs_write EquipData3", "prefs_write Mission1"}));
}

// A value deleted after its write failed does not come back with the retry.
TEST_F(PrefsTest, ADeleteCancelsAWaitingRetry) {
    Prefs p;
    ASSERT_TRUE(p.Open(dir));
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(File().c_str(), &db), SQLITE_OK);
    sqlite3_exec(db,
                 "CREATE TRIGGER refuse BEFORE INSERT ON prefs WHEN NEW.key = 'Name' "
                 "BEGIN SELECT RAISE(ABORT, 'refused'); END;",
                 nullptr, nullptr, nullptr);
    EXPECT_FALSE(p.SetString("Name", "x"));
    // With the trigger gone a retry of Name would succeed, so its absence at the end is due to the
    // delete.
    sqlite3_exec(db, "DROP TRIGGER refuse;", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    EXPECT_TRUE(p.DeleteKey("Name"));
    // A successful write is what carries waiting values along, so this is where a retry that was
    // not cancelled would bring Name back.
    EXPECT_TRUE(p.SetInt("Coin_0", 1));
    EXPECT_EQ(on_disk::Value(File(), "Name"), std::nullopt);
}

// A write that failed is tried once more when the store closes; if that fails too, the
// line says it is lost.
TEST_F(PrefsTest, CloseMakesALastAttemptAtWaitingWrites) {
    // Runs once with the lock given up before the close and once with it still held.
    for (bool released : {true, false}) {
        const fs::path data = dir / (released ? "released" : "held");
        const fs::path file = data / Prefs::FileName;
        Prefs p;
        ASSERT_TRUE(p.Open(data));
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
        // Takes the file's write lock and keeps it, with a row of its own still uncommitted.
        sqlite3_exec(db, "BEGIN EXCLUSIVE; INSERT INTO prefs VALUES ('other', 0, 1);", nullptr,
                     nullptr, nullptr);
        // Fails at once instead of waiting for the lock to clear.
        p.SetBusyTimeout(0);
        // Drops what the previous round logged, so the counts below belong to this round.
        lines.clear();
        EXPECT_FALSE(p.SetInt("Coin_0", 700));
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].second.find("locked; tried again with the next write"),
                  std::string::npos)
            << lines[0].second;
        // The commit gives up the lock, so the attempt made in Close can succeed.
        if (released) sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
        // Called while db is still open: in the held round the last attempt has to meet the lock.
        // Reading the file has to wait until db is closed.
        p.Close();
        sqlite3_close(db);  // rolls back what is still open
        EXPECT_EQ(on_disk::Value(file, "Coin_0"),
                  released ? std::optional<std::string>("700") : std::nullopt);
        // Confirms the set-up: the other row exists just in the round that committed.
        EXPECT_EQ(on_disk::Value(file, "other"),
                  released ? std::optional<std::string>("1") : std::nullopt);
        // The first line is the failed SetInt. A second appears when the last attempt fails too
        // and the value is lost.
        ASSERT_EQ(lines.size(), released ? 1u : 2u);
        if (!released) {
            EXPECT_NE(
                lines[1].second.find("'Coin_0': database is locked; lost as the store closes"),
                std::string::npos)
                << lines[1].second;
        }
    }
}

// Environment for one case, put back afterwards.
class ScopedEnv {
  public:
    // Sets the variable, or removes it when value is nullopt. The name is kept as a pointer, so it
    // has to outlive the object; the tests pass literals.
    ScopedEnv(const char* name, std::optional<std::string> value) : _name(name) {
        // Copied into a string, because the pointer from getenv may stop being valid once the
        // variable is changed.
        if (const char* old = std::getenv(name)) _old = old;
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        // A variable that was not set before is removed again and not left set to nothing.
        if (_old)
            setenv(_name, _old->c_str(), 1);
        else
            unsetenv(_name);
    }

  private:
    const char* _name;
    std::optional<std::string> _old;
};

TEST_F(PrefsTest, DataDirComesFromFlagThenVariablesThenHome) {
    struct Row {
        const char* name;
        std::string cli;
        // nullopt leaves the variable unset for that row.
        std::optional<std::string> jetwash, xdg, home;
        fs::path expected;
    };
    const std::string d = dir.string();
    // Each row drops or spoils the stronger sources so that the next one decides. The flag and
    // JETWASH_DATA_DIR are used as given, XDG_DATA_HOME gets jetwash appended, and HOME gets
    // .local/share/jetwash.
    const std::vector<Row> rows = {
        {"flag wins", d + "/cli", d + "/jw", d + "/xdg", d + "/home", dir / "cli"},
        {"JETWASH_DATA_DIR next", "", d + "/jw", d + "/xdg", d + "/home", dir / "jw"},
        {"XDG_DATA_HOME next", "", std::nullopt, d + "/xdg", d + "/home", dir / "xdg" / "jetwash"},
        {"empty variables are unset", "", "", "", d + "/home", dir / "home/.local/share/jetwash"},
        {"relative XDG is ignored", "", std::nullopt, "rel", d + "/home",
         dir / "home/.local/share/jetwash"},
        {"HOME last", "", std::nullopt, std::nullopt, d + "/home",
         dir / "home/.local/share/jetwash"},
    };
    for (auto& r : rows) {
        // Scoped to one pass of the loop, so each row's environment is undone before the next is
        // set.
        ScopedEnv a("JETWASH_DATA_DIR", r.jetwash), b("XDG_DATA_HOME", r.xdg), c("HOME", r.home);
        auto got = ResolveDataDir(r.cli);
        ASSERT_TRUE(got) << r.name;
        EXPECT_EQ(*got, r.expected) << r.name;
        // Nothing in the test creates these folders, so ResolveDataDir has to have made them.
        EXPECT_TRUE(fs::is_directory(r.expected)) << r.name;
    }
    // With no flag and no variable there is nothing to build a path from, so the result is empty.
    ScopedEnv a("JETWASH_DATA_DIR", std::nullopt), b("XDG_DATA_HOME", std::nullopt),
        c("HOME", std::nullopt);
    EXPECT_FALSE(ResolveDataDir(""));
    // A regular file in the flag's place cannot serve as the data folder.
    WriteFile(dir / "plain", "x");
    EXPECT_FALSE(ResolveDataDir((dir / "plain").string()));
    // One error for each of the two failures; the rows in the table logged none.
    EXPECT_EQ(Count(LogLevel::Error), 2);
}

}  // namespace
