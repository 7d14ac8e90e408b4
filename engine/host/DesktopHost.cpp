/*
 * Simulates an activity that plays one rewarded video at a time, measured in game time. Invoke
 * sorts the game's calls by method name and starts the video, the PostUpdate hook set by AttachTo
 * feeds Advance, and Advance sends the success message once the duration is reached. Until
 * AttachTo has run, time passes for the video only when Advance is called directly.
 */
#include "engine/host/DesktopHost.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {

DesktopHost::DesktopHost(HostSettings settings) : SimulatedHost(std::move(settings)) {}

DesktopHost::~DesktopHost() {
    // The engine may already be gone at the end of a run; only a live one holds the hook.
    if (_engine && Engine::TryCurrent() == _engine) _engine->RemoveHook(_hook);
}

void DesktopHost::AttachTo(Engine& engine) {
    // The earlier hook goes first, so attaching again to the same running engine does not advance
    // the video twice per frame.
    if (_engine && Engine::TryCurrent() == _engine) _engine->RemoveHook(_hook);
    _engine = &engine;
    _hook = engine.AddHook(FramePhase::PostUpdate, [this](float dt) { Advance(dt); });
}

int DesktopHost::Video::SecondsLeft() const {
    // With 4.2 seconds left this gives 5; it gives 0 only when nothing remains.
    return static_cast<int>(std::ceil(Remaining()));
}

void DesktopHost::Advance(float dt) {
    if (!_video) return;
    _video->elapsed += dt;
    // The slack lets a sum of frame times that falls short by a tiny rounding error still count as
    // finished.
    if (_video->elapsed + 1e-6f < _video->duration) return;
    // Taken out before reset() destroys the video; the slot is already free when the message is
    // sent.
    std::string arg = std::move(_video->eventArg);
    _video.reset();
    Log::Info("desktop host: rewarded video finished (" + arg + ")");
    SendToScene(_settings.messageObject, _settings.successMethod, arg);
}

bool DesktopHost::CloseVideo() {
    if (!_video) return false;
    Log::Info("desktop host: rewarded video closed early, no reward");
    _video.reset();
    return true;
}

void DesktopHost::Invoke(std::uint64_t, const std::string&, const std::string& method,
                         const std::vector<std::string>& args) {
    if (method == _settings.videoMethod) {
        if (args.size() != 1) {
            Log::Warning("desktop host: " + method + " takes one text argument, got " +
                         std::to_string(args.size()));
            return;
        }
        if (_video) {
            Log::Info("desktop host: a rewarded video is already playing; request ignored");
            return;
        }
        _video = Video{args[0], 0.0f, _settings.videoSeconds};
        Log::Info("desktop host: rewarded video started (" + args[0] + ")");
    } else if (method == _settings.interstitialMethod) {
        ++_interstitials;
        Log::Info("desktop host: interstitial requested");
    } else if (method == _settings.bannerMethod) {
        _bannerShown = true;
        Log::Info("desktop host: banner requested");
    } else {
        Log::Info("desktop host: " + method + " requested");
    }
}

}  // namespace engine
