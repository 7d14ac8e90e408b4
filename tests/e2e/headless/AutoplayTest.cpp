// The bot plays the real program headless from an empty data folder: every mission's pay,
// what the store keeps, a second run on the same saves, a gun bought with earned coins, and
// the failures it reports.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <thread>

#include "Run.h"

namespace fs = std::filesystem;

namespace {

// The rewards table as a player reads it: fixed pay, the time bonus and its limit.
struct MissionPay {
    int reward;
    int timeBonus;
    int limit;  // seconds; the bonus is paid up to and including it
};
constexpr std::array<MissionPay, 8> Pay = {{{1000, 200, 90},
                                            {2000, 450, 90},
                                            {2000, 450, 90},
                                            {3000, 450, 120},
                                            {3000, 600, 120},
                                            {3000, 600, 120},
                                            {5000, 800, 120},
                                            {5000, 800, 120}}};
constexpr int Gun2Price = 4000;

// The value stored under `key`, read with the sqlite3 command (not through the game).
std::string StoredValue(const fs::path& file, const std::string& key) {
    std::string command = "sqlite3 '" + file.string() +
                          "' \"SELECT value FROM prefs WHERE key = '" + key + "';\" 2>&1";
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[256];
        while (fgets(buf, sizeof buf, p)) out += buf;
        pclose(p);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

struct Played {
    RunResult run;
    std::vector<nlohmann::json> trace;
};

Played Autoplay(const fs::path& dir, const std::string& name, std::vector<std::string> flags) {
    auto trace = dir / (name + ".jsonl");
    std::vector<std::string> args = {"--headless", "--data-dir", (dir / "data").string(),
                                     "--trace", trace.string()};
    args.insert(args.end(), flags.begin(), flags.end());
    Played p;
    p.run = RunProgram(args);
    p.trace = ReadTrace(trace);
    return p;
}

// Every balance is the one before it plus the change; the first starts from `from`.
void ExpectCoinChain(const std::vector<nlohmann::json>& coins, int from) {
    int balance = from;
    for (const auto& c : coins) {
        balance += c["delta"].get<int>();
        EXPECT_EQ(c["balance"].get<int>(), balance) << c.dump();
    }
}

class AutoplayTest : public testing::Test {
  protected:
    void TearDown() override {
        if (!_dir.empty()) fs::remove_all(_dir);
    }
    fs::path Folder(const std::string& name) {
        _dir = FreshFolder(name);
        return _dir;
    }
    fs::path _dir;
};

TEST_F(AutoplayTest, AllEightMissionsPayTheirRewardsAndASecondRunGoesOnFromTheSaves) {
    auto dir = Folder("autoplay-eight");
    auto first = Autoplay(dir, "first", {"--autoplay", "8", "--seed", "11"});
    ASSERT_EQ(first.run.status, 0) << first.run.output;
    EXPECT_TRUE(Events(first.trace, "error").empty()) << first.run.output;

    // Each win, in mission order, is followed by the win panel's four payments: the fixed
    // reward, accuracy and quality (drawn), and the time bonus by the time rule.
    int wins = 0, lastBalance = 0;
    for (std::size_t i = 0; i < first.trace.size(); ++i) {
        const auto& e = first.trace[i];
        if (e.value("event", "") != "win") continue;
        const int mission = e["mission"];
        ASSERT_EQ(mission, wins) << "missions are played in turn";
        const auto& pay = Pay[static_cast<std::size_t>(mission)];
        std::vector<int> deltas;
        for (std::size_t k = i + 1; k < first.trace.size() && deltas.size() < 4; ++k)
            if (first.trace[k].value("event", "") == "coins") {
                deltas.push_back(first.trace[k]["delta"]);
                lastBalance = first.trace[k]["balance"];
            }
        ASSERT_EQ(deltas.size(), 4u) << "mission " << mission;
        EXPECT_EQ(deltas[0], pay.reward) << "mission " << mission;
        for (int drawn : {deltas[1], deltas[2]}) {
            EXPECT_GE(drawn, pay.timeBonus - 20) << "mission " << mission;
            EXPECT_LT(drawn, pay.reward + 20) << "mission " << mission;
        }
        const int seconds = e["seconds"];
        EXPECT_EQ(deltas[3], seconds <= pay.limit ? pay.timeBonus : 0)
            << "mission " << mission << " won in " << seconds << " s";
        ++wins;
    }
    EXPECT_EQ(wins, 8) << first.run.output;
    auto coins = Events(first.trace, "coins");
    EXPECT_EQ(coins.size(), 32u);
    ExpectCoinChain(coins, 0);
    int winPanels = 0;
    for (const auto& e : Events(first.trace, "panel_state")) winPanels += e["state"] == "Win";
    EXPECT_EQ(winPanels, 8);

    const auto store = dir / "data" / "prefs.sqlite3";
    EXPECT_EQ(StoredValue(store, "Coin_0"), std::to_string(lastBalance));
    for (int m = 1; m < 8; ++m)
        EXPECT_EQ(StoredValue(store, "Mission" + std::to_string(m)), "1") << m;

    // The next run starts from those coins, and the last mission is open in its list: the
    // bot picks it there and wins it (a closed one would open the locked-mission dialog).
    auto second = Autoplay(dir, "second", {"--autoplay", "1", "--from", "7", "--seed", "12"});
    ASSERT_EQ(second.run.status, 0) << second.run.output;
    EXPECT_TRUE(Events(second.trace, "error").empty()) << second.run.output;
    EXPECT_TRUE(Events(second.trace, "dialog").empty()) << second.run.output;
    auto wonAgain = Events(second.trace, "win");
    ASSERT_EQ(wonAgain.size(), 1u);
    EXPECT_EQ(wonAgain[0]["mission"], 7);
    auto coins2 = Events(second.trace, "coins");
    ASSERT_EQ(coins2.size(), 4u);
    ExpectCoinChain(coins2, lastBalance);
    EXPECT_EQ(StoredValue(store, "Coin_0"), std::to_string(coins2.back()["balance"].get<int>()));
}

TEST_F(AutoplayTest, AGunBoughtWithEarnedCoinsIsTheOneInHand) {
    auto dir = Folder("autoplay-gun");
    // Two missions pay at least 1360 + 2860 coins: enough for gun 2.
    auto earn = Autoplay(dir, "earn", {"--autoplay", "2", "--seed", "5"});
    ASSERT_EQ(earn.run.status, 0) << earn.run.output;
    const int earned = Events(earn.trace, "coins").back()["balance"];
    ASSERT_GE(earned, Gun2Price);

    auto play = Autoplay(dir, "buy", {"--autoplay", "1", "--gun", "2", "--from", "1", "--seed", "6"});
    ASSERT_EQ(play.run.status, 0) << play.run.output;
    EXPECT_TRUE(Events(play.trace, "error").empty()) << play.run.output;
    // The purchase: one payment of the price, the gun stored as owned.
    auto coins = Events(play.trace, "coins");
    ASSERT_FALSE(coins.empty());
    EXPECT_EQ(coins[0]["delta"], -Gun2Price);
    EXPECT_EQ(coins[0]["balance"], earned - Gun2Price);
    EXPECT_EQ(StoredValue(dir / "data" / "prefs.sqlite3", "EquipData2"), "1");
    // The mission is washed with it: the model in hand is gun 2's.
    auto washes = Events(play.trace, "autoplay");
    int washed = 0;
    for (const auto& w : washes)
        if (w["step"] == "wash") {
            EXPECT_EQ(w["gun"], "WaterGun_2");
            EXPECT_EQ(w["mission"], 1);
            ++washed;
        }
    EXPECT_EQ(washed, 1);
    ASSERT_EQ(Events(play.trace, "win").size(), 1u);
}

TEST_F(AutoplayTest, FailuresSayWhyAndExitNonZero) {
    auto dir = Folder("autoplay-fail");
    // Too few coins for the gun: the shop's dialog stops the bot.
    auto poor = Autoplay(dir, "poor", {"--autoplay", "1", "--gun", "9"});
    EXPECT_EQ(poor.run.status, 1) << poor.run.output;
    EXPECT_NE(poor.run.output.find("金钱不足"), std::string::npos) << poor.run.output;
    EXPECT_TRUE(Events(poor.trace, "coins").empty());

    // A mission not won in time.
    auto slow = Autoplay(dir, "slow", {"--autoplay", "1", "--limit", "20"});
    EXPECT_EQ(slow.run.status, 1) << slow.run.output;
    EXPECT_NE(slow.run.output.find("mission 0 was not won within 20 s of game time"),
              std::string::npos)
        << slow.run.output;
    auto errors = Events(slow.trace, "error");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(Events(slow.trace, "win").empty());
}

TEST_F(AutoplayTest, AnInterruptEndsALongHeadlessRunCleanly) {
    auto dir = Folder("autoplay-interrupt");
    auto trace = dir / "trace.jsonl";
    const std::string data = (dir / "data").string(), traceFile = trace.string();
    const std::string out = (dir / "out.txt").string();
    pid_t pid = fork();
    if (pid == 0) {
        int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fd, 1);
        dup2(fd, 2);
        execl(JW_PROGRAM, JW_PROGRAM, "--headless", "--autoplay", "10000", "--data-dir",
              data.c_str(), "--trace", traceFile.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    ASSERT_GT(pid, 0);
    // Once the first mission is won, as Ctrl-C would.
    bool won = false;
    for (int i = 0; i < 1200 && !won; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::ifstream in(trace);
        for (std::string line; std::getline(in, line);)
            won = won || line.find("\"step\":\"won\"") != std::string::npos;
    }
    kill(pid, SIGINT);
    int st = 0;
    waitpid(pid, &st, 0);
    ASSERT_TRUE(won);
    ASSERT_TRUE(WIFEXITED(st)) << "ended by signal " << WTERMSIG(st);
    EXPECT_EQ(WEXITSTATUS(st), 0);
    // The trace was closed whole, and the coins of that win are in the store.
    auto events = ReadTrace(trace);
    std::ifstream raw(trace);
    std::string text((std::istreambuf_iterator<char>(raw)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    auto coins = Events(events, "coins");
    ASSERT_GE(coins.size(), 4u);
    EXPECT_EQ(StoredValue(dir / "data" / "prefs.sqlite3", "Coin_0"),
              std::to_string(coins.back()["balance"].get<int>()));
}

}  // namespace
