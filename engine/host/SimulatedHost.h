#pragma once

#include <utility>

#include "engine/host/Host.h"
#include "engine/host/HostSettings.h"

namespace engine {

// The part the desktop and test hosts share: an activity as their settings describe it.
// The player class opens by its name and its activity field holds the activity object;
// what the activity does with calls is the backend's.
class SimulatedHost : public Host {
  public:
    const HostSettings& Settings() const { return _settings; }

  protected:
    explicit SimulatedHost(HostSettings settings) : _settings(std::move(settings)) {}

    std::uint64_t FindClass(std::string_view className) override;
    std::uint64_t FindStaticObject(std::uint64_t classId, std::string_view field) override;

    HostSettings _settings;
};

}  // namespace engine
