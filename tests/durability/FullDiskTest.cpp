// The data folder on a small file system that is full: the real program starts, plays a
// mission to the win and quits normally; every write the disk refuses is one line and a
// prefs_error, never a prefs_write; what was stored stays stored and whole; and once there is
// room again, the next run saves as usual.
//
// The file system is a 1 MiB tmpfs mounted in a mount namespace of the test's own child, so
// it goes with the child however the child ends. Mounting needs root; elsewhere the test is
// skipped with one line, and the fault layer (FaultTest) and RLIMIT_FSIZE stand in for it.
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "Fixture.h"
#include "engine/prefs/Prefs.h"
#include "tests/common/Child.h"
#include "tests/engine/prefs/OnDisk.h"

using engine::Prefs;
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

constexpr int NoMount = 77;  // the child's status when it may not mount
constexpr const char* Marker = "full-disk result: ";

// Runs the program to the end; its status and its standard output and error together.
json Play(const std::vector<std::string>& extra) {
    int fds[2];
    if (pipe(fds) != 0) return {{"status", -1}, {"output", "no pipe"}};
    pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], 1);
        dup2(fds[1], 2);
        close(fds[0]);
        close(fds[1]);
        std::vector<std::string> args = {
            JW_PROGRAM, "--headless", "--mission",
            "0",        "--script",   JW_SOURCE_DIR "/examples/wash-first-mission.script"};
        args.insert(args.end(), extra.begin(), extra.end());
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(JW_PROGRAM, argv.data());
        _exit(127);
    }
    close(fds[1]);
    std::string output;
    std::array<char, 4096> buf;
    for (ssize_t n; (n = read(fds[0], buf.data(), buf.size())) > 0;)
        output.append(buf.data(), static_cast<std::size_t>(n));
    close(fds[0]);
    int st = 0;
    waitpid(pid, &st, 0);
    return {{"status", WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st)}, {"output", output}};
}

// Fills the file system that holds `file` until it refuses another byte; the bytes written.
long long Fill(const fs::path& file) {
    int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (fd < 0) return -1;
    std::array<char, 4096> block{};
    block.fill('f');
    long long total = 0;
    for (std::size_t size = block.size(); size > 0;) {
        ssize_t n = write(fd, block.data(), size);
        if (n > 0) {
            total += n;
        } else {
            size /= 2;  // the last pages' worth, down to the last byte
        }
    }
    close(fd);
    return total;
}

std::vector<json> TraceEvents(const fs::path& trace, const std::string& name) {
    std::vector<json> out;
    std::ifstream in(trace);
    for (std::string line; std::getline(in, line);) {
        auto e = json::parse(line, nullptr, false);
        if (!e.is_discarded() && e.value("event", "") == name) out.push_back(e);
    }
    return out;
}

// What a run did, as the parent checks it.
json Summary(const json& run, const fs::path& trace) {
    json s = run;
    std::vector<std::string> lines;
    std::istringstream out(run["output"].get<std::string>());
    for (std::string line; std::getline(out, line);)
        if (line.starts_with("jetwash: warning:") || line.starts_with("jetwash: error:"))
            lines.push_back(line);
    s["lines"] = lines;
    for (const char* event : {"prefs_write", "prefs_error", "win", "coins"})
        s[event] = TraceEvents(trace, event);
    return s;
}

class FullDiskTest : public DurabilityTest {};

TEST_F(FullDiskTest, TheProgramPlaysOnAFullDiskAndLosesNothing) {
    if (geteuid() != 0)
        GTEST_SKIP() << "mounting a small file system needs root (the fault layer and "
                        "RLIMIT_FSIZE stand in for it)";
    const fs::path disk = dir / "disk";
    const fs::path data = disk / "data";
    fs::create_directories(disk);
    testkit::ChildResult r = testkit::RunChild(
        [&] {
            if (unshare(CLONE_NEWNS) != 0 ||
                mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                mount("jw-full-disk", disk.c_str(), "tmpfs", MS_NOSUID | MS_NODEV,
                      "size=1m,mode=0755") != 0) {
                std::printf("\ncannot mount a tmpfs: %s\n", std::strerror(errno));
                return NoMount;
            }
            json out;
            const fs::path file = data / Prefs::FileName;
            // 1. The first start on a full disk: nothing to read, nothing can be made.
            fs::create_directories(data);
            out["filled"] = Fill(disk / "filler");
            out["first"] = Summary(
                Play({"--data-dir", data.string(), "--trace", (dir / "first.jsonl").string()}),
                dir / "first.jsonl");
            out["firstFiles"] = Names(data);
            // 2. Room again: a store with coins; then full again, and a mission won.
            fs::remove(disk / "filler");
            fs::remove(data / "jetwash.log");
            {
                engine::Prefs p;
                p.Open(data);
                p.SetInt("Coin_0", 500);
                p.SetInt("Mission1", 1);
            }
            Fill(disk / "filler");
            out["full"] = Summary(
                Play({"--data-dir", data.string(), "--trace", (dir / "full.jsonl").string()}),
                dir / "full.jsonl");
            out["fullCheck"] = on_disk::IntegrityCheck(file);
            out["fullCoins"] = on_disk::Value(file, "Coin_0").value_or("absent");
            out["fullMission1"] = on_disk::Value(file, "Mission1").value_or("absent");
            // 3. Room again: the same mission saves its pay.
            fs::remove(disk / "filler");
            out["room"] = Summary(
                Play({"--data-dir", data.string(), "--trace", (dir / "room.jsonl").string()}),
                dir / "room.jsonl");
            out["roomCheck"] = on_disk::IntegrityCheck(file);
            out["roomCoins"] = on_disk::Value(file, "Coin_0").value_or("absent");
            out["roomMission1"] = on_disk::Value(file, "Mission1").value_or("absent");
            out["roomFiles"] = Names(data);
            std::printf("\n%s%s\n", Marker, out.dump().c_str());
            return 0;
        },
        false);
    if (r.status == NoMount) GTEST_SKIP() << r.output.substr(r.output.rfind("cannot mount"));
    ASSERT_EQ(r.status, 0) << r.output;
    const auto at = r.output.rfind(Marker);
    ASSERT_NE(at, std::string::npos) << r.output;
    auto out = json::parse(r.output.substr(at + std::strlen(Marker)), nullptr, false);
    ASSERT_FALSE(out.is_discarded()) << r.output;
    ASSERT_GT(out["filled"].get<long long>(), 500000) << "the disk was filled";

    for (const char* run : {"first", "full", "room"}) {
        const json& s = out[run];
        EXPECT_EQ(s["status"], 0) << run << ":\n" << s["output"].get<std::string>();
        EXPECT_EQ(s["win"].size(), 1u) << run << ": the game went on to the win";
        EXPECT_FALSE(s["coins"].empty()) << run << ": the pay reached the balance";
    }

    // A first start: one line for the store (and one for the log file, on the same full
    // disk); every write an error, none a write; nothing half made.
    const json& first = out["first"];
    EXPECT_TRUE(first["prefs_write"].empty()) << first["prefs_write"].dump();
    EXPECT_FALSE(first["prefs_error"].empty());
    std::vector<std::string> storeLines;
    for (const auto& line : first["lines"])
        if (line.get<std::string>().find("log file") == std::string::npos)
            storeLines.push_back(line);
    ASSERT_EQ(storeLines.size(), 1u) << first["output"].get<std::string>();
    EXPECT_NE(storeLines[0].find("cannot create"), std::string::npos) << storeLines[0];
    EXPECT_LE(first["lines"].size(), 2u) << first["output"].get<std::string>();
    for (const auto& name : out["firstFiles"])
        EXPECT_EQ(name, "jetwash.log") << "no store, nor any part of one";

    // A store that cannot grow: each refused write one line and a prefs_error, the stored
    // values whole and as they were.
    const json& full = out["full"];
    EXPECT_TRUE(full["prefs_write"].empty()) << full["prefs_write"].dump();
    EXPECT_FALSE(full["prefs_error"].empty());
    std::size_t refusals = 0;
    for (const auto& line : full["lines"]) {
        const std::string text = line;
        if (text.find("log file") != std::string::npos) continue;
        EXPECT_NE(text.find("cannot save"), std::string::npos) << text;
        ++refusals;
    }
    EXPECT_GE(refusals, 1u);
    EXPECT_LE(refusals, full["prefs_error"].size()) << "at most one line per refused write";
    EXPECT_EQ(out["fullCheck"], "ok");
    EXPECT_EQ(out["fullCoins"], "500") << "the previous value stays";
    EXPECT_EQ(out["fullMission1"], "1");

    // With room, the same run saves: the last balance is the stored one.
    const json& room = out["room"];
    EXPECT_TRUE(room["prefs_error"].empty()) << room["prefs_error"].dump();
    EXPECT_TRUE(room["lines"].empty()) << room["output"].get<std::string>();
    ASSERT_FALSE(room["coins"].empty());
    EXPECT_EQ(out["roomCheck"], "ok");
    EXPECT_EQ(out["roomCoins"], std::to_string(room["coins"].back()["balance"].get<int>()));
    EXPECT_GT(std::stoi(out["roomCoins"].get<std::string>()), 500);
    EXPECT_EQ(out["roomMission1"], "1");
    EXPECT_EQ(out["roomFiles"], json(std::set<std::string>{Prefs::FileName, "jetwash.log"}));
}

}  // namespace
