#include "engine/core/Log.h"

#include "engine/core/Trace.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>

namespace engine::Log {

namespace {

struct State {
    std::ofstream file;
    bool quiet = false;
    int nextId = 1;
    std::map<int, std::function<void(LogLevel, std::string_view)>> listeners;
    bool writing = false;  // a listener that logs must not recurse forever
};

State& S() {
    static State state;
    return state;
}

const char* Prefix(LogLevel level) {
    switch (level) {
        case LogLevel::Warning: return "warning: ";
        case LogLevel::Error: return "error: ";
        default: return "";
    }
}

}  // namespace

void Write(LogLevel level, std::string_view text) {
    auto& s = S();
    std::string line = std::string(Prefix(level)) + std::string(text);
    if (!s.quiet) std::cerr << "jetwash: " << line << '\n';
    if (s.file.is_open()) s.file << line << '\n' << std::flush;
    if (s.writing) return;
    s.writing = true;
    Trace::Emit(level == LogLevel::Error ? "error" : "log", {{"text", std::string(text)}});
    auto listeners = s.listeners;
    for (auto& [id, fn] : listeners) fn(level, text);
    s.writing = false;
}

void Info(std::string_view text) { Write(LogLevel::Info, text); }
void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
void Error(std::string_view text) { Write(LogLevel::Error, text); }

bool OpenFile(const std::filesystem::path& path) {
    auto& s = S();
    s.file.close();
    s.file.open(path, std::ios::app);
    return s.file.is_open();
}

void CloseFile() { S().file.close(); }

void SetQuiet(bool quiet) { S().quiet = quiet; }

int AddListener(std::function<void(LogLevel, std::string_view)> listener) {
    auto& s = S();
    int id = s.nextId++;
    s.listeners[id] = std::move(listener);
    return id;
}

void RemoveListener(int id) { S().listeners.erase(id); }

}  // namespace engine::Log
