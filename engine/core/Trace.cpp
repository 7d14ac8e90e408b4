#include "engine/core/Trace.h"

#include "engine/core/Engine.h"

#include <cmath>
#include <fstream>

namespace engine::Trace {

namespace {
std::ofstream& File() {
    static std::ofstream file;
    return file;
}
}  // namespace

bool Open(const std::filesystem::path& path) {
    auto& f = File();
    f.close();
    f.open(path, std::ios::trunc);
    return f.is_open();
}

void Close() { File().close(); }

bool IsOpen() { return File().is_open(); }

void Emit(const std::string& event, const nlohmann::json& fields) {
    auto& f = File();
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
}

}  // namespace engine::Trace
