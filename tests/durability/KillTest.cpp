// A writer process killed at random moments, again and again, on one store: after each kill
// the file passes SQLite's integrity check, every write the writer had acknowledged is
// there, and a purchase's coins and flag agree. Two kinds of moment: the test's own SIGKILL
// after a random number of acknowledgements, and the writer's file layer killing it right
// before a random one of its file operations (inside a journal write, a sync, the commit).
//
// JW_KILLS=100 runs 100 kills of each kind (the default suite runs fewer).
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <random>

#include "FaultyVfs.h"
#include "Fixture.h"
#include "engine/prefs/Prefs.h"
#include "tests/engine/prefs/OnDisk.h"

using engine::Prefs;
namespace fs = std::filesystem;

namespace {

constexpr int Total = 1000000;  // coins + purchases made, in every stored state

int Kills() {
    const char* n = std::getenv("JW_KILLS");
    return n && std::atoi(n) > 0 ? std::atoi(n) : 12;
}

std::string Note(int i) {
    return std::to_string(i) + ":" + std::string(static_cast<std::size_t>(i * 37 % 3000), 'n');
}

// Counts up from what the store holds: every third write a purchase (coins, the running
// count of purchases, and the bought gun's flag, together), else a single number or a note
// of varying length. A write is acknowledged on `ackFd` only after its call returned.
[[noreturn]] void Writer(const fs::path& data, int ackFd) {
    engine::Log::SetQuiet(true);
    Prefs p;
    if (!p.Open(data) || !p.IsPersistent()) _exit(2);
    int i = std::max({p.GetInt("Counter"), p.GetInt("Bought"), p.GetInt("NoteIndex")}) + 1;
    for (;; ++i) {
        bool ok = false;
        char kind = 'B';
        if (i % 3 == 0) {
            ok = p.SetTogether({{"Coin_0", Total - i},
                                {"Bought", i},
                                {"EquipData" + std::to_string(i % 9 + 1), i}});
        } else if (i % 3 == 1) {
            kind = 'S';
            ok = p.SetInt("Counter", i);
        } else {
            kind = 'N';
            ok = p.SetTogether({{"Note", std::string_view(Note(i))}, {"NoteIndex", i}});
        }
        if (!ok) _exit(3);
        if (dprintf(ackFd, "%c %d\n", kind, i) < 0) _exit(4);
    }
}

struct Acked {
    int single = 0, bought = 0, note = 0, last = 0, count = 0;
    void Add(char kind, int i) {
        (kind == 'B' ? bought : kind == 'S' ? single : note) = i;
        last = i;
        ++count;
    }
};

class KillTest : public DurabilityTest {
  protected:
    // One round: start the writer, let it be killed, read every acknowledgement it sent.
    Acked Round(bool selfKill, std::mt19937& rng) {
        Acked acked;
        int fds[2];
        EXPECT_EQ(pipe(fds), 0);
        const int killAt = std::uniform_int_distribution<int>(1, 150)(rng);
        std::fflush(nullptr);
        pid_t pid = fork();
        if (pid == 0) {
            close(fds[0]);
            faulty::Reset().killAt = selfKill ? killAt : 0;
            Writer(dir / "data", fds[1]);
        }
        close(fds[1]);
        FILE* in = fdopen(fds[0], "r");
        const int wanted = std::uniform_int_distribution<int>(1, 12)(rng);
        const int spins = std::uniform_int_distribution<int>(0, 400)(rng);
        char kind = 0;
        int i = 0;
        bool killed = false;
        while (std::fscanf(in, " %c %d", &kind, &i) == 2) {
            acked.Add(kind, i);
            if (!selfKill && !killed && acked.count >= wanted) {
                // Lands anywhere in the writes that follow.
                for (int s = 0; s < spins; ++s) sched_yield();
                kill(pid, SIGKILL);
                killed = true;
            }
        }
        std::fclose(in);
        if (!selfKill && !killed) kill(pid, SIGKILL);
        int status = 0;
        EXPECT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the writer ended by itself: " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        return acked;
    }

    void Check(const Acked& acked, const std::string& at) {
        const fs::path file = dir / "data" / Prefs::FileName;
        ASSERT_EQ(on_disk::IntegrityCheck(file), "ok") << at;
        auto number = [&](const std::string& key) {
            return std::stoi(on_disk::Value(file, key).value_or("0"));
        };
        // What was acknowledged is there; at most the one write in flight went further.
        int ceiling = acked.last + 3;
        for (auto [key, least] : {std::pair<std::string, int>{"Counter", acked.single},
                                  {"Bought", acked.bought},
                                  {"NoteIndex", acked.note}}) {
            EXPECT_GE(number(key), std::max(least, 0)) << at << ": " << key;
            EXPECT_LE(number(key), ceiling) << at << ": " << key;
        }
        int bought = number("Bought");
        if (bought > 0) {
            EXPECT_EQ(number("Coin_0") + bought, Total) << at << ": coins and purchase agree";
            EXPECT_EQ(number("EquipData" + std::to_string(bought % 9 + 1)), bought) << at;
        }
        int noteIndex = number("NoteIndex");
        if (noteIndex > 0) {
            EXPECT_EQ(on_disk::Value(file, "Note"), Note(noteIndex)) << at;
        }
    }

    void Run(bool selfKill, unsigned seed) {
        std::mt19937 rng(seed);
        Acked total;
        Acked stored;  // the largest acknowledged of each kind so far, over all rounds
        const int kills = Kills();
        for (int round = 0; round < kills; ++round) {
            Acked acked = Round(selfKill, rng);
            stored.single = std::max(stored.single, acked.single);
            stored.bought = std::max(stored.bought, acked.bought);
            stored.note = std::max(stored.note, acked.note);
            stored.last = std::max(stored.last, acked.last);
            Check(stored, "round " + std::to_string(round));
            total.count += acked.count;
            if (HasFailure()) break;
        }
        // An empty journal may stay behind a kill; nothing is set aside or half made.
        for (const auto& name : Names(dir / "data"))
            EXPECT_TRUE(name == Prefs::FileName ||
                        name == std::string(Prefs::FileName) + "-journal")
                << name;
        if (!HasFailure())
            std::printf("%d kills survived, %d acknowledged writes, none lost\n", kills,
                        total.count);
    }
};

// The real program, killed with SIGKILL while it saves: the bot plays missions from the
// health screen (the privacy terms, a gun equipped, the first mission's opening, every win's
// pay, the next mission opened), and the kill lands a random moment after a random one of
// its traced writes, often inside the next. After each kill the store is whole and holds
// every write the trace shows: the bot only earns, so no stored number may be below its
// last traced value. The next round goes on from what the last one kept.
TEST_F(KillTest, TheProgramKilledWhileItSavesKeepsEveryTracedWrite) {
    std::mt19937 rng(20261224);
    const fs::path data = dir / "program";
    const fs::path file = data / Prefs::FileName;
    std::map<std::string, int> traced;  // the last traced value of each key, over all rounds
    const int kills = Kills();
    int killed = 0, writes = 0;
    for (int round = 0; round < kills && !HasFailure(); ++round) {
        const fs::path trace = dir / ("program-" + std::to_string(round) + ".jsonl");
        const int afterWrite = std::uniform_int_distribution<int>(1, 14)(rng);
        const auto pause =
            std::chrono::microseconds(std::uniform_int_distribution<int>(0, 3000)(rng));
        std::fflush(nullptr);
        pid_t pid = fork();
        if (pid == 0) {
            int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            execl(JW_PROGRAM, JW_PROGRAM, "--headless", "--autoplay", "8", "--data-dir",
                  data.c_str(), "--trace", trace.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        // Watches the trace grow; kills once the chosen write is in it and the pause is over.
        int status = 0;
        bool over = false;
        std::size_t seen = 0;
        std::string text;
        std::optional<std::chrono::steady_clock::time_point> due;
        while (!over) {
            if (waitpid(pid, &status, WNOHANG) == pid) {
                over = true;
                break;
            }
            if (!due) {
                std::ifstream in(trace);
                in.seekg(static_cast<std::streamoff>(seen));
                std::string more((std::istreambuf_iterator<char>(in)), {});
                seen += more.size();
                text += more;
                std::size_t count = 0;
                for (auto at = text.find("\"prefs_write\""); at != std::string::npos;
                     at = text.find("\"prefs_write\"", at + 1))
                    ++count;
                if (count >= static_cast<std::size_t>(afterWrite))
                    due = std::chrono::steady_clock::now() + pause;
            } else if (std::chrono::steady_clock::now() >= *due) {
                kill(pid, SIGKILL);
                ASSERT_EQ(waitpid(pid, &status, 0), pid);
                over = true;
                break;
            }
            sched_yield();
        }
        ASSERT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0))
            << "round " << round << ": the program failed by itself, status " << status;
        if (WIFSIGNALED(status)) ++killed;

        const std::string at = "round " + std::to_string(round);
        ASSERT_EQ(on_disk::IntegrityCheck(file), "ok") << at;
        std::ifstream lines(trace);
        for (std::string line; std::getline(lines, line);) {
            // A line the kill cut short was never a whole event.
            auto e = nlohmann::json::parse(line, nullptr, false);
            if (e.is_discarded() || e.value("event", "") != "prefs_write" ||
                !e["value"].is_number_integer())
                continue;
            traced[e["key"]] = e["value"].get<int>();
            ++writes;
        }
        for (const auto& [key, value] : traced) {
            auto stored = on_disk::Value(file, key);
            ASSERT_TRUE(stored.has_value()) << at << ": " << key << " was traced, not stored";
            EXPECT_GE(std::stoi(*stored), value) << at << ": " << key << " lost a traced write";
        }
    }
    for (const auto& name : Names(data))
        EXPECT_EQ(name.find(".damaged-"), std::string::npos) << name << ": set aside as damaged";
    EXPECT_GT(killed, kills / 2) << "most rounds were killed, not played out";
    EXPECT_TRUE(traced.contains("Mission1")) << "a win opened the next mission";
    if (!HasFailure())
        std::printf(
            "the program: %d of %d runs killed while saving, %d traced writes, none "
            "lost\n",
            killed, kills, writes);
}

TEST_F(KillTest, KilledFromOutsideAtRandomMoments) {
    Run(false, 20261224);
}

TEST_F(KillTest, KilledInsideRandomFileOperations) {
    Run(true, 1224);
}

}  // namespace
