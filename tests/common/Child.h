#pragma once

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <functional>
#include <string>

namespace testkit {

// Runs `body` in a forked child with its standard output and error sent back to the test.
// With `asPlayer`, a test run as root drops to the user "nobody" first, so file modes bind as
// they do for a player (root reads a chmod 000 file and writes into a read-only folder).
struct ChildResult {
    int status = -1;  // the exit status, or 128 + the signal
    std::string output;
};

inline ChildResult RunChild(const std::function<int()>& body, bool asPlayer) {
    constexpr uid_t Nobody = 65534;
    ChildResult r;
    int pipefd[2];
    if (pipe(pipefd) != 0) return r;
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(pipefd[1], 1);
        dup2(pipefd[1], 2);
        close(pipefd[0]);
        close(pipefd[1]);
        if (asPlayer && geteuid() == 0 &&
            (setgroups(0, nullptr) != 0 || setgid(Nobody) != 0 || setuid(Nobody) != 0))
            _exit(126);
        int code = body();
        std::fflush(nullptr);
        _exit(code);
    }
    close(pipefd[1]);
    std::array<char, 4096> buf;
    for (ssize_t n; (n = read(pipefd[0], buf.data(), buf.size())) > 0;)
        r.output.append(buf.data(), static_cast<std::size_t>(n));
    close(pipefd[0]);
    int st = 0;
    if (pid > 0 && waitpid(pid, &st, 0) == pid)
        r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    return r;
}

}  // namespace testkit
