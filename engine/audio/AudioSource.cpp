/*
 * Connects a scene object's sound settings to whichever AudioSystem is current at the moment of
 * each call. The source keeps the clip, volume and flags itself and holds one channel key;
 * playback state lives in the system under that key, so queries such as IsPlaying are answered
 * there. Volume changes go out as the effective volume, which is 0 while muted. The enable,
 * disable and destroy callbacks start, stop and release the channel.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>

#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/FieldReader.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace engine {

namespace {

// Only Play comes through here, since a missing system matters when a sound is asked for; the
// other methods use TryCurrent and stay quiet. The static flag limits the warning to one per run,
// across all sources.
AudioSystem* System() {
    AudioSystem* system = AudioSystem::TryCurrent();
    static bool told = false;
    if (!system && !told) {
        Log::Warning("AudioSource: no audio system; sounds are not played");
        told = true;
    }
    return system;
}

}  // namespace

AudioSource::AudioSource() : _key(AudioSystem::NewChannelKey()) {}

std::string AudioSource::ChannelName() const {
    if (!channel.empty()) return channel;
    return GetGameObject() ? GetGameObject()->Name() : std::string();
}

void AudioSource::SetClip(std::shared_ptr<AudioClip> clip) {
    // Setting the same clip again must not interrupt it, so this test comes before the stop.
    if (clip == _clip) return;
    // The channel holds one clip: a sound of the old clip does not go on under the new.
    if (IsPlaying() || IsPaused()) Stop();
    _clip = std::move(clip);
}

void AudioSource::SetVolume(float volume) {
    _volume = std::clamp(volume, 0.0f, 1.0f);
    if (auto* system = AudioSystem::TryCurrent()) system->SetVolume(_key, EffectiveVolume());
}

void AudioSource::SetMute(bool muted) {
    // _volume is left alone, so a source at 0.4 sends 0 when muted and 0.4 again when unmuted.
    _mute = muted;
    if (auto* system = AudioSystem::TryCurrent()) system->SetVolume(_key, EffectiveVolume());
}

void AudioSource::Play() {
    if (!_clip) {
        if (!_warnedNoClip)
            Log::Warning("AudioSource::Play(): channel '" + ChannelName() +
                         "' has no clip; nothing plays");
        _warnedNoClip = true;
        return;
    }
    if (!IsActiveAndEnabled()) {
        Log::Warning("AudioSource::Play(): channel '" + ChannelName() +
                     "' is disabled or inactive; nothing plays");
        return;
    }
    if (auto* system = System()) system->Play(_key, ChannelName(), _clip, loop, EffectiveVolume());
}

void AudioSource::Stop() {
    if (auto* system = AudioSystem::TryCurrent()) system->Stop(_key);
}

void AudioSource::Pause() {
    if (auto* system = AudioSystem::TryCurrent()) system->Pause(_key);
}

void AudioSource::UnPause() {
    if (auto* system = AudioSystem::TryCurrent()) system->UnPause(_key);
}

bool AudioSource::IsPlaying() const {
    auto* system = AudioSystem::TryCurrent();
    return system && system->IsPlaying(_key);
}

bool AudioSource::IsPaused() const {
    auto* system = AudioSystem::TryCurrent();
    return system && system->IsPaused(_key);
}

double AudioSource::Time() const {
    auto* system = AudioSystem::TryCurrent();
    return system ? system->Position(_key) : 0.0;
}

void AudioSource::ReadFields(FieldReader& reader) {
    std::shared_ptr<AudioClip> clip;
    // The setters run only when a field was read, so a field that is not read keeps its present
    // value and a volume still gets clamped.
    if (reader.ReadAsset("clip", clip)) SetClip(std::move(clip));
    reader.Read("channel", channel);
    float volume = _volume;
    if (reader.Read("volume", volume)) SetVolume(volume);
    reader.Read("loop", loop);
    reader.Read("playOnAwake", playOnAwake);
    bool muted = _mute;
    if (reader.Read("mute", muted)) SetMute(muted);
}

void AudioSource::OnEnable() {
    // Testing _clip here keeps an enable without a clip from using up the source's one no-clip
    // warning.
    if (playOnAwake && _clip) Play();
}

void AudioSource::OnDisable() {
    Stop();
}

void AudioSource::OnDestroy() {
    // Release, unlike Stop, also drops the voice and gives its mixer channel back.
    if (auto* system = AudioSystem::TryCurrent()) system->Release(_key);
}

void RegisterAudioComponents() {
    ComponentRegistry::Register<AudioSource>("AudioSource");
}

}  // namespace engine
