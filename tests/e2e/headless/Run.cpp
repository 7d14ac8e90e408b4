#include "Run.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "tests/common/Child.h"
#include "tests/common/ScratchDir.h"

RunResult RunProgram(const std::vector<std::string>& args) {
    // The argument list is made before the fork: the child only calls execv.
    std::string program = JW_PROGRAM;
    std::vector<std::string> words = args;
    std::vector<char*> argv{program.data()};
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    auto child = ::testkit::RunChild(
        [&] {
            execv(program.c_str(), argv.data());
            return 127;
        },
        false);
    return {child.status, std::move(child.output)};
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
