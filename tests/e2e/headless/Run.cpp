#include "Run.h"

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <fstream>

#include "tests/common/ScratchDir.h"

RunResult RunProgram(const std::vector<std::string>& args) {
    int pipefd[2];
    RunResult r;
    if (pipe(pipefd) != 0) return r;
    pid_t pid = fork();
    if (pid == 0) {
        dup2(pipefd[1], 1);
        dup2(pipefd[1], 2);
        close(pipefd[0]);
        close(pipefd[1]);
        std::vector<char*> argv;
        std::string program = JW_PROGRAM;
        argv.push_back(program.data());
        std::vector<std::string> copy = args;
        for (auto& a : copy) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    close(pipefd[1]);
    std::array<char, 4096> buf;
    for (ssize_t n; (n = read(pipefd[0], buf.data(), buf.size())) > 0;)
        r.output.append(buf.data(), std::size_t(n));
    close(pipefd[0]);
    int st = 0;
    waitpid(pid, &st, 0);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    return r;
}

namespace {
// The folders a test process made, removed as it ends.
struct Made {
    std::vector<std::filesystem::path> folders;
    ~Made() {
        for (const auto& f : folders) ::testkit::RemoveScratchDir(f);
    }
};
}  // namespace

std::filesystem::path FreshFolder(const std::string& name) {
    // In the build tree rather than the temporary folder: copies of the content are hard
    // links to it, which need the same file system.
    static Made made;
    auto dir =
        ::testkit::MakeScratchDir("jw-" + name, std::filesystem::path(JW_BINARY_DIR) / "e2e-tmp");
    made.folders.push_back(dir);
    return dir;
}

std::vector<nlohmann::json> ReadTrace(const std::filesystem::path& file) {
    std::vector<nlohmann::json> out;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        auto j = nlohmann::json::parse(line, nullptr, false);
        if (!j.is_discarded()) out.push_back(j);
    }
    return out;
}

std::vector<nlohmann::json> Events(const std::vector<nlohmann::json>& trace,
                                   const std::string& name) {
    std::vector<nlohmann::json> out;
    for (const auto& e : trace)
        if (e.value("event", "") == name) out.push_back(e);
    return out;
}

std::string StoredValue(const std::filesystem::path& file, const std::string& key) {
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
