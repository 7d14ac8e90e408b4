#pragma once

#include <memory>
#include <string_view>

#include "engine/host/Host.h"
#include "engine/host/HostSettings.h"

namespace engine {

// The host backend a --host flag names: "desktop" (the simulated activity) or "none" (no
// activity at all). Nullptr for any other name, so the caller can refuse the flag.
std::unique_ptr<Host> CreateHost(std::string_view kind, const HostSettings& settings);

}  // namespace engine
