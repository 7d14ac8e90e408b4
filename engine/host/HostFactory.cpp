#include "engine/host/HostFactory.h"

#include "engine/host/DesktopHost.h"

namespace engine {

std::unique_ptr<Host> CreateHost(std::string_view kind, const HostSettings& settings) {
    if (kind == "desktop") return std::make_unique<DesktopHost>(settings);
    if (kind == "none") return std::make_unique<NullHost>();
    return nullptr;
}

}  // namespace engine
