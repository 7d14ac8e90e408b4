/*
 * Ties a forked child to its parent by a pipe, which is read to its end before the child is
 * reaped, so output larger than the pipe holds cannot block both.
 */
#include "Child.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>

namespace {
constexpr uid_t Nobody = 65534;
}

ChildResult RunChild(const std::function<int()>& body, bool asPlayer) {
    ChildResult r;
    int pipefd[2];
    if (pipe(pipefd) != 0) return r;
    // Text still buffered here would be copied into the child and printed twice.
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(pipefd[1], 1);
        dup2(pipefd[1], 2);
        close(pipefd[0]);
        close(pipefd[1]);
        // Groups go first, as the right to change them is lost with the user id.
        if (asPlayer && geteuid() == 0 &&
            (setgroups(0, nullptr) != 0 || setgid(Nobody) != 0 || setuid(Nobody) != 0))
            _exit(126);
        int code = body();
        std::fflush(nullptr);
        _exit(code);
    }
    // While this end stays open, the read loop never sees the end.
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
