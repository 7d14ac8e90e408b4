#pragma once

#include <optional>
#include <string>

#include "engine/host/SimulatedHost.h"

namespace engine {

class Engine;

// The host activity of a desktop run. A rewarded-video request plays a simulated video
// for `videoSeconds` of game time; watched to the end it sends the success message with
// the request's event type to the message object. Closing it early sends nothing (the
// game expects nothing for a skipped video). Interstitial and banner requests are logged
// and shown as state the UI may draw as a small placeholder.
//
//   video state   event                          next
//   none          videoMethod(arg)               playing(arg)
//   playing       videoMethod(arg)               playing (request ignored, logged)
//   playing       Advance reaches the duration   none; success message sent
//   playing       CloseVideo()                   none; nothing sent
class DesktopHost final : public SimulatedHost {
  public:
    explicit DesktopHost(HostSettings settings = {});
    ~DesktopHost() override;

    // Advances the simulated video by `dt` game seconds.
    void Advance(float dt);
    // Advances on every frame of `engine` (a PostUpdate hook, removed with the host).
    void AttachTo(Engine& engine);

    struct Video {
        std::string eventArg;
        float elapsed = 0.0f;
        float duration = 0.0f;
        float Remaining() const { return duration > elapsed ? duration - elapsed : 0.0f; }
        // Whole seconds shown on the countdown, rounded up.
        int SecondsLeft() const;
    };
    // The video playing now, or nullptr.
    const Video* CurrentVideo() const { return _video ? &*_video : nullptr; }
    // The close button: ends the video without a reward. False when none plays.
    bool CloseVideo();

    bool BannerShown() const { return _bannerShown; }
    int InterstitialCount() const { return _interstitials; }

  protected:
    void Invoke(std::uint64_t objectId, const std::string& objectName, const std::string& method,
                const std::vector<std::string>& args) override;

  private:
    std::optional<Video> _video;
    bool _bannerShown = false;
    int _interstitials = 0;
    Engine* _engine = nullptr;
    int _hook = 0;
};

}  // namespace engine
