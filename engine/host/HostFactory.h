#pragma once

#include <array>
#include <memory>
#include <string_view>

#include "engine/host/Host.h"
#include "engine/host/HostSettings.h"

namespace engine {

// The host backends a --host flag may name:
//   desktop   the simulated activity: a short rewarded video with a close button
//   free      no interstitials or banners, every rewarded video succeeds at once
//   scripted  nothing answers by itself; success comes only from a script's host lines
inline constexpr std::array<std::string_view, 3> HostKinds = {"desktop", "free", "scripted"};

// The backend of that name, or nullptr for any other name, so the caller can refuse the
// flag. "none" (no activity at all) is kept for tests that need a host without classes.
std::unique_ptr<Host> CreateHost(std::string_view kind, const HostSettings& settings);

}  // namespace engine
