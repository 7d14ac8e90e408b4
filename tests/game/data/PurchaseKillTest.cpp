// A purchase killed with SIGKILL at random moments: on the next start the coins and the
// owned flags always agree (coins + price of every owned gun = what the player started
// with), and every purchase the child had finished is there.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <numeric>
#include <random>
#include <thread>

#include "FakeShell.h"
#include "StoreFixture.h"
#include "game/data/Catalogues.h"
#include "game/data/GameState.h"
#include "game/data/PrefsManager.h"

namespace game {
namespace {

constexpr int Runs = 40;
// Enough for guns 1 to 9, bought in order.
const int Start =
    std::accumulate(Catalogues::EquipCosts.begin() + 1, Catalogues::EquipCosts.end(), 0);

// Buys guns 1 .. 9 one after another, writing the index of each finished purchase to `fd`
// once BuyEquip has returned; 'r' first, when the run has started.
[[noreturn]] void Buyer(const std::filesystem::path& dir, int fd) {
    engine::Log::SetQuiet(true);
    if (!engine::Prefs::Instance().Open(dir)) _exit(2);
    testkit::FakeShell shell;
    shell.state.InitPlayerData();
    shell.state.InitEquipData();
    if (write(fd, "r", 1) != 1) _exit(3);
    for (int gun = 1; gun <= 9; ++gun) {
        shell.state.BuyEquip(gun, {});
        char c = static_cast<char>('0' + gun);
        if (write(fd, &c, 1) != 1) _exit(3);
    }
    _exit(0);
}

class PurchaseKillTest : public test::StoreTest {};

TEST_F(PurchaseKillTest, CoinsAndFlagsAgreeAfterAKillAtAnyMoment) {
    std::mt19937 rng(20261224);
    int midway = 0;
    long long fullRunMicros = 0;
    for (int run = 0; run <= Runs; ++run) {
        engine::Prefs::Instance().DeleteAll();
        PrefsManager::SetInt("Coin_0", Start);
        // The child opens its own connection; none is shared across the fork.
        engine::Prefs::Instance().Close();
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            Buyer(dir, fds[1]);
        }
        close(fds[1]);
        char c = 0;
        ASSERT_EQ(read(fds[0], &c, 1), 1);
        ASSERT_EQ(c, 'r');
        auto started = std::chrono::steady_clock::now();
        // Run 0 runs to the end and sets the span the later kills are spread over.
        if (run > 0) {
            std::uniform_int_distribution<long long> at(0, fullRunMicros);
            std::this_thread::sleep_for(std::chrono::microseconds(at(rng)));
            kill(pid, SIGKILL);
        }
        int finished = 0;
        while (read(fds[0], &c, 1) == 1) finished = c - '0';
        close(fds[0]);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        if (run == 0) {
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
            fullRunMicros = std::chrono::duration_cast<std::chrono::microseconds>(
                                std::chrono::steady_clock::now() - started)
                                .count();
        }

        Reopen();
        int coins = PrefsManager::GetInt("Coin_0");
        int spent = 0, owned = 0;
        for (int gun = 1; gun <= 9; ++gun) {
            if (!PrefsManager::GetBool(PrefsManager::EquipPurchaseKey(gun))) continue;
            EXPECT_EQ(owned, gun - 1) << "guns are bought in order; run " << run;
            spent += Catalogues::EquipCosts[static_cast<std::size_t>(gun)];
            owned = gun;
        }
        EXPECT_EQ(coins + spent, Start) << "run " << run;
        EXPECT_GE(owned, finished) << "a finished purchase was lost; run " << run;
        EXPECT_LE(owned, finished + 1) << "run " << run;
        if (owned > 0 && owned < 9) ++midway;
    }
    // The kills fell inside the purchases, not all before or after them.
    EXPECT_GT(midway, Runs / 4);
    std::printf("kills that landed between the first and the last purchase: %d of %d\n", midway,
                Runs);
}

}  // namespace
}  // namespace game
