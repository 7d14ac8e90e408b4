#pragma once

#include <memory>
#include <string>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Component.h"

namespace engine {

class AudioClip;

// One sound channel on a scene object: a clip, a loop flag, a volume. Play starts the
// clip from the beginning and replaces whatever the channel was playing; giving the
// channel a different clip while it plays stops it. Without a clip nothing plays (logged
// once per source). Sound goes through the current AudioSystem; with none, the source
// keeps its settings and stays quiet.
//
// The channel's name in the trace and the history is `channel` when set, otherwise the
// name of the source's object.
//
// playOnAwake plays the clip each time the source becomes enabled and active; disabling
// the source stops it.
class AudioSource : public Component {
  public:
    AudioSource();

    std::string channel;
    bool loop = false;
    bool playOnAwake = false;

    void SetClip(std::shared_ptr<AudioClip> clip);
    const std::shared_ptr<AudioClip>& Clip() const { return _clip; }

    float Volume() const { return _volume; }
    void SetVolume(float volume);  // clamped to 0..1
    bool Mute() const { return _mute; }
    void SetMute(bool muted);  // keeps playing, unheard

    void Play();
    void Stop();
    void Pause();
    void UnPause();
    bool IsPlaying() const;
    bool IsPaused() const;
    // Seconds into the clip that is playing.
    double Time() const;

    std::string ChannelName() const;

    // Prefab fields: "clip" (resource path), "channel", "volume", "loop", "playOnAwake",
    // "mute".
    void ReadFields(FieldReader& reader) override;

  protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    float EffectiveVolume() const { return _mute ? 0.0f : _volume; }

    std::shared_ptr<AudioClip> _clip;
    float _volume = 1.0f;
    bool _mute = false;
    AudioSystem::ChannelKey _key;
    bool _warnedNoClip = false;
};

// Registers AudioSource with the component registry under "AudioSource".
void RegisterAudioComponents();

}  // namespace engine
