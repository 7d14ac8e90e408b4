/*
 * Maps a backend name to a new host. The match is exact and case-sensitive, and the null host
 * takes no settings because it answers nothing.
 */
#include "engine/host/HostFactory.h"

#include "engine/host/DesktopHost.h"
#include "engine/host/FreeHost.h"
#include "engine/host/ScriptedHost.h"

namespace engine {

std::unique_ptr<Host> CreateHost(std::string_view kind, const HostSettings& settings) {
    if (kind == "desktop") return std::make_unique<DesktopHost>(settings);
    if (kind == "free") return std::make_unique<FreeHost>(settings);
    if (kind == "scripted") return std::make_unique<ScriptedHost>(settings);
    if (kind == "none") return std::make_unique<NullHost>();
    return nullptr;
}

}  // namespace engine
