#include "engine/core/Trace.h"

#include <cmath>
#include <fstream>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine::Trace {

namespace {
struct State {
    std::ofstream file;
    std::filesystem::path path;
    bool failed = false;
};
State& S() {
    static State state;
    return state;
}

// Said once: the trace is what the tester asked for, so losing it is an error.
void WriteFailed() {
    auto& s = S();
    if (s.failed) return;
    s.failed = true;
    s.file.close();
    Log::Error("cannot write the trace to " + s.path.string() + "; the rest of it is lost");
}
}  // namespace

bool Open(const std::filesystem::path& path) {
    auto& s = S();
    s.file.close();
    s.failed = false;
    s.path = path;
    s.file.open(path, std::ios::trunc);
    return s.file.is_open();
}

bool Close() {
    auto& s = S();
    if (s.file.is_open()) {
        s.file.flush();
        if (!s.file) WriteFailed();
        s.file.close();
    }
    bool ok = !s.failed;
    s.failed = false;
    return ok;
}

bool IsOpen() {
    return S().file.is_open();
}

bool Failed() {
    return S().failed;
}

void Emit(const std::string& event, const nlohmann::json& fields) {
    auto& s = S();
    auto& f = s.file;
    if (!f.is_open()) return;
    double t = 0.0;
    if (auto* e = Engine::TryCurrent()) t = e->GetTime().time;
    t = std::round(t * 1e6) / 1e6;
    // "t" and "event" lead every line; the other fields follow in their own order. Built by
    // appending: GCC 12 at -O3 reports a false -Wrestrict on "literal" + std::string.
    std::string line = "{\"t\":";
    line += nlohmann::json(t).dump();
    line += ",\"event\":";
    line += nlohmann::json(event).dump();
    if (fields.is_object()) {
        for (auto it = fields.begin(); it != fields.end(); ++it) {
            line += ',';
            line += nlohmann::json(it.key()).dump();
            line += ':';
            line += it.value().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        }
    }
    line += "}\n";
    f << line << std::flush;
    if (!f) WriteFailed();
}

}  // namespace engine::Trace
