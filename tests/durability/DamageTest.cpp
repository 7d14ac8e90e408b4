// What is found where the store should be, and who may touch it: healthy, truncated,
// random bytes, a folder, empty or nothing; writable, a read-only file, a read-only folder,
// an unreadable file, or locked by another program. Opening works every time with exactly
// one clear line for anything but a healthy store; real damage is set aside (never
// deleted), anything else is left exactly as it is. Each case runs in a child process as an
// ordinary user (the tests may run as root, who reads and writes past file modes), first
// through the store, then as the real program.
#include <sqlite3.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "Fixture.h"
#include "engine/core/Trace.h"
#include "engine/prefs/Prefs.h"
#include "tests/common/Child.h"
#include "tests/engine/prefs/OnDisk.h"

using engine::LogLevel;
using engine::Prefs;
namespace fs = std::filesystem;

namespace {

enum class Content { Healthy, Truncated, Garbage, Folder, Empty, Absent };
enum class Access { Writable, ReadOnlyFile, ReadOnlyFolder, Unreadable, Locked };

struct Case {
    const char* name;
    Content content;
    Access access;
    bool persistent;   // the run saves to the file
    bool setAside;     // else the store is left exactly as it was
    int coins;         // what the run reads
    const char* says;  // part of the one log line; nullptr for none
};

const Case Cases[] = {
    {"healthy", Content::Healthy, Access::Writable, true, false, 1234, nullptr},
    {"truncated", Content::Truncated, Access::Writable, true, true, 0, "is damaged"},
    {"random bytes", Content::Garbage, Access::Writable, true, true, 0, "is damaged"},
    {"a folder in its place", Content::Folder, Access::Writable, true, true, 0, "is damaged"},
    {"empty", Content::Empty, Access::Writable, true, false, 0, nullptr},
    {"read-only file", Content::Healthy, Access::ReadOnlyFile, false, false, 1234,
     "cannot write to"},
    {"read-only folder", Content::Healthy, Access::ReadOnlyFolder, false, false, 1234,
     "cannot write to"},
    {"unreadable file", Content::Healthy, Access::Unreadable, false, false, 0, "cannot open"},
    {"locked", Content::Healthy, Access::Locked, false, false, 0, "locked by another program"},
    {"damaged read-only file", Content::Garbage, Access::ReadOnlyFile, true, true, 0, "is damaged"},
    {"damaged in a read-only folder", Content::Truncated, Access::ReadOnlyFolder, false, false, 0,
     "cannot be moved aside"},
    {"a folder in its place in a read-only folder", Content::Folder, Access::ReadOnlyFolder, false,
     false, 0, "cannot be moved aside"},
    {"empty in a read-only folder", Content::Empty, Access::ReadOnlyFolder, false, false, 0,
     "cannot create"},
    {"nothing in a read-only folder", Content::Absent, Access::ReadOnlyFolder, false, false, 0,
     "cannot create"},
};

class DamageTest : public DurabilityTest {
  protected:
    // Lays out one case in its own data folder; the store's bytes before the run.
    std::string Make(const Case& c, const fs::path& data) {
        const fs::path file = data / Prefs::FileName;
        fs::create_directories(data);
        switch (c.content) {
            case Content::Healthy:
                Seed(data, 1234);
                break;
            case Content::Truncated:
                Seed(data, 1234, 300, "key", 200);
                fs::resize_file(file, fs::file_size(file) / 2);
                break;
            case Content::Garbage: {
                std::string junk;
                for (int i = 0; i < 5000; ++i) junk += static_cast<char>((i * 7919 + 13) & 0xff);
                WriteFile(file, junk);
                break;
            }
            case Content::Folder:
                fs::create_directory(file);
                WriteFile(file / "inside.txt", "kept");
                break;
            case Content::Empty:
                WriteFile(file, "");
                break;
            case Content::Absent:
                break;
        }
        using fs::perms;
        // Everything open to the child's user unless the case says otherwise.
        fs::permissions(dir, perms::all);
        fs::permissions(data, c.access == Access::ReadOnlyFolder
                                  ? perms::owner_read | perms::owner_exec | perms::group_read |
                                        perms::group_exec | perms::others_read | perms::others_exec
                                  : perms::all);
        std::error_code ec;
        if (fs::is_regular_file(file))
            fs::permissions(file, c.access == Access::ReadOnlyFile
                                      ? perms::owner_read | perms::group_read | perms::others_read
                                  : c.access == Access::Unreadable
                                      ? perms::none
                                      : perms::all & ~perms::owner_exec & ~perms::group_exec &
                                            ~perms::others_exec);
        else if (fs::is_directory(file))
            fs::permissions(file, perms::all);
        return fs::is_regular_file(file) ? Slurp(file) : "";
    }

    // Holds a write lock on the store while `run` runs, when the case asks for one.
    template <class F>
    auto WithLock(const Case& c, const fs::path& file, F&& run) {
        sqlite3* db = nullptr;
        if (c.access == Access::Locked) {
            EXPECT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, "unix"), SQLITE_OK);
            EXPECT_EQ(sqlite3_exec(db, "BEGIN EXCLUSIVE; INSERT INTO prefs VALUES ('x', 0, 1);",
                                   nullptr, nullptr, nullptr),
                      SQLITE_OK);
        }
        auto result = run();
        sqlite3_close(db);  // rolls the open transaction back
        return result;
    }

    // One case laid out in its own folder, with a trace file the child's user may write.
    struct Laid {
        fs::path data, file, trace;
        std::string before;  // the store's bytes
        bool wasFolder = false;
    };
    Laid Lay(const Case& c) {
        Laid l;
        l.data = dir / c.name;
        l.file = l.data / Prefs::FileName;
        l.trace = dir / (std::string(c.name) + ".jsonl");
        l.before = Make(c, l.data);
        l.wasFolder = fs::is_directory(l.file);
        WriteFile(l.trace, "");
        fs::permissions(l.trace, fs::perms::all);
        return l;
    }

    // Runs `body` as a player would, with the case's lock held meanwhile.
    ::testkit::ChildResult RunCase(const Case& c, const Laid& l, const std::function<int()>& body) {
        return WithLock(c, l.file, [&] { return ::testkit::RunChild(body, true); });
    }

    static std::vector<std::string> TracedKeys(const Laid& l, const char* event) {
        std::vector<std::string> keys;
        std::ifstream in(l.trace);
        for (std::string line; std::getline(in, line);) {
            auto e = nlohmann::json::parse(line);
            if (e["event"] == event) keys.push_back(e["key"]);
        }
        return keys;
    }

    static void CheckSaid(const Case& c, const std::vector<std::string>& said,
                          const std::string& all) {
        ASSERT_EQ(said.size(), c.says ? 1u : 0u) << c.name << ":\n" << all;
        if (c.says) {
            EXPECT_NE(said[0].find(c.says), std::string::npos) << c.name << ": " << said[0];
        }
    }

    // After a run: the store set aside whole or left exactly as it was, and nothing else.
    void CheckFiles(const Case& c, const Laid& l, const std::set<std::string>& extra) {
        std::vector<fs::path> aside;
        for (const auto& name : Names(l.data))
            if (name.starts_with(std::string(Prefs::FileName) + ".damaged-"))
                aside.push_back(l.data / name);
        std::set<std::string> expected = extra;
        if (c.content != Content::Absent || c.persistent) expected.insert(Prefs::FileName);
        if (c.setAside) {
            ASSERT_EQ(aside.size(), 1u) << c.name;
            expected.insert(aside[0].filename().string());
            if (l.wasFolder)
                EXPECT_EQ(Slurp(aside[0] / "inside.txt"), "kept") << c.name;
            else
                EXPECT_EQ(Slurp(aside[0]), l.before) << c.name << ": kept byte for byte";
        } else if (l.wasFolder) {
            EXPECT_EQ(Slurp(l.file / "inside.txt"), "kept") << c.name;
        } else if (!c.persistent && c.content != Content::Absent) {
            fs::permissions(l.file, fs::perms::owner_read, fs::perm_options::add);
            EXPECT_EQ(Slurp(l.file), l.before) << c.name << ": left exactly as it was";
        }
        EXPECT_EQ(Names(l.data), expected) << c.name;
    }
};

TEST_F(DamageTest, TheStoreOpensEveryTimeWithOneLine) {
    for (const auto& c : Cases) {
        const Laid l = Lay(c);
        ::testkit::ChildResult r = RunCase(c, l, [&] {
            std::vector<std::string> said;
            engine::Log::AddListener(
                [&](LogLevel, std::string_view text) { said.emplace_back(text); });
            engine::Trace::Open(l.trace);
            Prefs p;
            p.SetBusyTimeout(50);
            nlohmann::json out;
            out["opened"] = p.Open(l.data);
            out["persistent"] = p.IsPersistent();
            out["coins"] = p.GetInt("Coin_0");
            out["wrote"] = p.SetInt("Coin_0", 4321);
            out["readBack"] = p.GetInt("Coin_0");
            out["lines"] = said;
            p.Close();
            std::printf("\n%s\n", out.dump().c_str());
            return 0;
        });
        ASSERT_EQ(r.status, 0) << c.name << ": " << r.output;
        auto out = nlohmann::json::parse(r.output.substr(r.output.rfind('{')), nullptr, false);
        ASSERT_FALSE(out.is_discarded()) << c.name << ": " << r.output;

        EXPECT_EQ(out["opened"], c.persistent) << c.name;
        EXPECT_EQ(out["persistent"], c.persistent) << c.name;
        EXPECT_EQ(out["coins"], c.coins) << c.name;
        EXPECT_EQ(out["wrote"], c.persistent) << c.name;
        EXPECT_EQ(out["readBack"], 4321) << c.name << ": the run goes on with its values";
        CheckSaid(c, out["lines"].get<std::vector<std::string>>(), out["lines"].dump());
        if (c.persistent) {
            EXPECT_EQ(on_disk::Value(l.file, "Coin_0"), "4321") << c.name;
        }
        const std::vector<std::string> coins = {"Coin_0"}, none;
        EXPECT_EQ(TracedKeys(l, "prefs_write"), c.persistent ? coins : none) << c.name;
        EXPECT_EQ(TracedKeys(l, "prefs_error"), c.persistent ? none : coins) << c.name;
        CheckFiles(c, l, {});
    }
}

TEST_F(DamageTest, TheProgramStartsEveryTimeAndSaysOneLine) {
    for (const auto& c : Cases) {
        const Laid l = Lay(c);
        ::testkit::ChildResult r = RunCase(c, l, [&] {
            std::vector<std::string> args = {
                JW_PROGRAM, "--headless", "--mission",      "0",          "--seconds",
                "1",        "--trace",    l.trace.string(), "--data-dir", l.data.string()};
            std::vector<char*> argv;
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(JW_PROGRAM, argv.data());
            return 127;
        });
        EXPECT_EQ(r.status, 0) << c.name << ": " << r.output;
        std::vector<std::string> said;
        std::istringstream out(r.output);
        // Every warning and error counts: the log file that cannot be made in a read-only
        // folder is no second line.
        for (std::string line; std::getline(out, line);)
            if (line.starts_with("jetwash: warning:") || line.starts_with("jetwash: error:"))
                said.push_back(line);
        CheckSaid(c, said, r.output);
        // The program writes at start; a run that cannot save says so in the trace.
        EXPECT_EQ(!TracedKeys(l, "prefs_write").empty(), c.persistent) << c.name;
        EXPECT_EQ(!TracedKeys(l, "prefs_error").empty(), !c.persistent) << c.name;
        // The log file is the program's own, beside the store when the folder allows.
        std::set<std::string> extra;
        if (fs::exists(l.data / "jetwash.log")) extra.insert("jetwash.log");
        CheckFiles(c, l, extra);
    }
}

}  // namespace

// A data folder the game cannot even read, or cannot make, is refused at start with one
// line naming it and a non-zero status, whether it comes from the command line or the
// environment; nothing is made anywhere.
TEST_F(DamageTest, TheProgramRefusesADataFolderItCannotReadOrMake) {
    using fs::perms;
    const perms readOnly = perms::owner_read | perms::owner_exec | perms::group_read |
                           perms::group_exec | perms::others_read | perms::others_exec;
    struct Refusal {
        const char* name;
        bool fromFlag;    // --data-dir, else JETWASH_DATA_DIR
        bool unreadable;  // the folder is there, mode 000; else missing in a read-only folder
        int status;
        const char* says;
    };
    const Refusal cases[] = {
        {"unreadable --data-dir", true, true, 2, "for --data-dir: cannot read it"},
        {"unreadable JETWASH_DATA_DIR", false, true, 1, "cannot read the data folder"},
        {"uncreatable --data-dir", true, false, 1, "cannot create the data folder"},
        {"uncreatable JETWASH_DATA_DIR", false, false, 1, "cannot create the data folder"},
    };
    fs::permissions(dir, perms::all);
    for (const auto& c : cases) {
        const fs::path parent = dir / c.name;
        const fs::path data = parent / "data";
        fs::create_directories(c.unreadable ? data : parent);
        fs::permissions(c.unreadable ? data : parent, c.unreadable ? perms::none : readOnly);
        ::testkit::ChildResult r = ::testkit::RunChild(
            [&] {
                std::vector<std::string> args = {JW_PROGRAM, "--headless", "--mission", "0",
                                                 "--frames", "5"};
                if (c.fromFlag) {
                    args.push_back("--data-dir");
                    args.push_back(data.string());
                } else {
                    setenv("JETWASH_DATA_DIR", data.c_str(), 1);
                }
                std::vector<char*> argv;
                for (auto& a : args) argv.push_back(a.data());
                argv.push_back(nullptr);
                execv(JW_PROGRAM, argv.data());
                return 127;
            },
            true);
        EXPECT_EQ(r.status, c.status) << c.name << ": " << r.output;
        std::vector<std::string> lines;
        std::istringstream out(r.output);
        for (std::string line; std::getline(out, line);)
            if (!line.empty()) lines.push_back(line);
        ASSERT_EQ(lines.size(), 1u) << c.name << ":\n" << r.output;
        EXPECT_NE(lines[0].find(c.says), std::string::npos) << c.name << ": " << lines[0];
        EXPECT_NE(lines[0].find(data.string()), std::string::npos) << c.name << ": " << lines[0];
        fs::permissions(c.unreadable ? data : parent, perms::all);
        EXPECT_EQ(Names(parent), c.unreadable ? std::set<std::string>{"data"}
                                              : std::set<std::string>{})
            << c.name;
        if (c.unreadable) {
            EXPECT_TRUE(Names(data).empty()) << c.name;
        }
    }
}
