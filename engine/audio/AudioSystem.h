#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>

namespace engine {

class AudioClip;
class Engine;

// The sound backend behind every AudioSource. Two modes with the same behaviour:
//   Mixer   SDL_mixer at 44100 Hz stereo; every channel is a mixer channel of its own
//           (music too), so a new clip on a channel cuts off the one before. A long clip
//           (AudioClip::Streamed) plays on SDL_mixer's one music stream, read from its
//           file as it plays; while that stream is taken, another long clip is decoded
//           and played on a channel as a short one is
//   Silent  no device; each channel's state runs on the loop's clock: a clip that does
//           not loop stops once its length has passed, a paused one keeps its place
// Open(Auto) tries the device and falls back to Silent, saying so once in the log, so a
// machine without sound (CI, a server) plays on silently.
//
// Every play and stop is recorded (History) and traced:
//   sound       {"channel", "clip", "loop"}  on every Play
//   sound_stop  {"channel"}                  when Stop ends a sound that was playing or
//                                            paused (stopping a quiet channel is not an
//                                            event; neither is a clip running out)
// One system is current at a time, like the Engine (the last one made).
class AudioSystem {
  public:
    enum class Mode { Auto, Mixer, Silent };

    explicit AudioSystem(Mode mode = Mode::Silent);
    ~AudioSystem();
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    static AudioSystem* TryCurrent();

    // The mode in use: Mixer or Silent (Auto resolves to one of them).
    Mode ActiveMode() const { return _mode; }
    bool IsSilent() const { return _mode == Mode::Silent; }

    // Advances the silent clock by each frame's dt (an Input-phase hook, so a sound
    // started in a frame's Update counts from that frame). Remove with Uninstall or by
    // destroying the system before the engine.
    void Install(Engine& engine);
    void Uninstall();
    void Advance(double dt);
    double Now() const { return _now; }

    // One channel per key; AudioSource makes its keys with NewChannelKey. `channel` is
    // the channel's name in the trace and the history.
    using ChannelKey = std::uint64_t;
    static ChannelKey NewChannelKey();

    // Plays `clip` from the beginning, replacing what the channel played.
    void Play(ChannelKey key, const std::string& channel, const std::shared_ptr<AudioClip>& clip,
              bool loop, float volume);
    void Stop(ChannelKey key);
    void Pause(ChannelKey key);
    void UnPause(ChannelKey key);
    bool IsPlaying(ChannelKey key) const;
    bool IsPaused(ChannelKey key) const;
    // 0..1, applied at once to a sound that is playing.
    void SetVolume(ChannelKey key, float volume);
    // Seconds into the current sound (0 when quiet).
    double Position(ChannelKey key) const;
    // The channel is gone (its source was destroyed): the sound stops without an event.
    void Release(ChannelKey key);

    // Scales every channel (0..1).
    void SetMasterVolume(float volume);
    float MasterVolume() const { return _master; }

    struct Event {
        enum class Kind { Play, Stop };
        Kind kind;
        double time;  // on this system's clock
        std::string channel;
        std::string clip;  // empty for Stop
        bool loop = false;
    };
    // The most recent plays and stops, oldest first (capped at HistoryLimit).
    static constexpr std::size_t HistoryLimit = 4096;
    const std::deque<Event>& History() const { return _history; }
    void ClearHistory() { _history.clear(); }

    // Bumped whenever a mixer opens, so clips decoded for an earlier device decode again.
    static int MixerGeneration();
    static bool MixerOpen();

  private:
    struct Voice;
    Voice* Find(ChannelKey key);
    const Voice* Find(ChannelKey key) const;
    bool OpenMixer();
    void CloseMixer();
    int AcquireMixChannel();
    bool VoiceActive(const Voice& v) const;
    // Whether the voice of `key` may take the music stream (nobody holds it, or its holder
    // has run out, which gives it up).
    bool MusicFreeFor(ChannelKey key);
    void Record(Event::Kind kind, const std::string& channel, const std::string& clip, bool loop);
    void ApplyVolume(const Voice& v) const;

    Mode _mode = Mode::Silent;
    double _now = 0.0;
    float _master = 1.0f;
    std::map<ChannelKey, std::unique_ptr<Voice>> _voices;
    int _mixChannels = 0;  // allocated in SDL_mixer
    int _nextMixChannel = 0;
    std::deque<int> _freeMixChannels;
    ChannelKey _musicKey = 0;  // the voice on SDL_mixer's music stream, 0 for none
    std::deque<Event> _history;
    Engine* _engine = nullptr;
    int _hook = 0;
    AudioSystem* _previous = nullptr;
    bool _holdsSdlAudio = false;  // SDL's audio kept up after a failed open, until the end
};

}  // namespace engine
