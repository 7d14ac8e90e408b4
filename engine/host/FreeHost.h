#pragma once

#include "engine/host/SimulatedHost.h"

namespace engine {

// The ad-free desktop activity: interstitials and banners are never shown, and every
// rewarded-video request succeeds at once (the success message is queued with the
// request's event type and arrives in the next frame, as a host's would). Every call is
// still traced by Host::CallVoid, so a run shows what the game asked for.
class FreeHost final : public SimulatedHost {
  public:
    explicit FreeHost(HostSettings settings = {});

    int GrantedVideos() const { return _granted; }

  protected:
    void Invoke(std::uint64_t objectId, const std::string& objectName, const std::string& method,
                const std::vector<std::string>& args) override;

  private:
    int _granted = 0;
};

}  // namespace engine
