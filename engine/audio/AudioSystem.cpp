/*
 * Plays sounds through SDL_mixer when a device opens, and otherwise only keeps time for them. Each
 * key maps to a Voice that remembers its clip, its settings and when it started on the system's
 * clock, which Advance moves forward. Play tries the music stream for a long clip, then a mixer
 * channel, and leaves the voice on the clock alone if neither takes it. VoiceActive is the one
 * test of whether a sound is still going, and the pause, stop and position calls rest on it.
 * SDL_mixer is global to the process, so one system at a time may own it.
 */
#include "engine/audio/AudioSystem.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <cmath>

#include "engine/audio/AudioClip.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Trace.h"

namespace engine {

namespace {

constexpr int MixRate = 44100;
constexpr int MixChunkSize = 1024;
constexpr int InitialMixChannels = 32;
// A clip counts as over once its length has passed; the tolerance absorbs the rounding of
// summed float frame times (0.02f is a little under 0.02).
constexpr double EndTolerance = 1e-4;

AudioSystem* s_current = nullptr;
AudioSystem* s_mixerOwner = nullptr;
int s_mixerGeneration = 0;
bool s_toldSilent = false;

std::string SdlError() {
    const char* e = SDL_GetError();
    return e && *e ? e : "unknown error";
}

}  // namespace

// One channel's state. Time is kept on this system's clock in both modes; in Mixer mode
// a sound that SDL_mixer plays (onMixer) answers from the mixer instead, since the device
// runs on its own clock.
struct AudioSystem::Voice {
    std::string channel;
    std::shared_ptr<AudioClip> clip;
    bool loop = false;
    float volume = 1.0f;
    bool active = false;  // started and not stopped since (it may have run out)
    bool paused = false;
    // On the system's clock. UnPause moves it forward by the length of the pause, so _now -
    // startedAt stays the time played.
    double startedAt = 0.0;
    double pausedElapsed = 0.0;
    // Taken when the voice first needs a channel and kept between sounds until Release; -1 means
    // none yet.
    int mixChannel = -1;
    bool onMixer = false;  // SDL_mixer plays it: on mixChannel, or streamed as music
    bool onMusic = false;  // streamed on SDL_mixer's music stream
};

AudioSystem::AudioSystem(Mode mode) : _previous(s_current) {
    s_current = this;
    // Auto and Mixer both try the device, and both end up Silent if it does not open.
    if (mode != Mode::Silent && OpenMixer()) {
        _mode = Mode::Mixer;
    } else {
        _mode = Mode::Silent;
    }
}

AudioSystem::~AudioSystem() {
    // The hook captures this system, so it goes first. Sounds are then halted before the voices
    // let go of their clips, and the mixer closes last.
    Uninstall();
    for (auto& [key, v] : _voices)
        if (v->onMusic)
            Mix_HaltMusic();
        else if (v->onMixer)
            Mix_HaltChannel(v->mixChannel);
    _voices.clear();
    if (_mode == Mode::Mixer) CloseMixer();
    // Balances the SDL_InitSubSystem of a failed open; after a successful one CloseMixer does
    // that.
    if (_holdsSdlAudio) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    if (s_current == this) s_current = _previous;
}

AudioSystem* AudioSystem::TryCurrent() {
    return s_current;
}

int AudioSystem::MixerGeneration() {
    return s_mixerGeneration;
}

bool AudioSystem::MixerOpen() {
    return s_mixerOwner != nullptr;
}

AudioSystem::ChannelKey AudioSystem::NewChannelKey() {
    // Counting from 1 leaves 0 free to mean "no voice" in _musicKey.
    static std::atomic<ChannelKey> next{1};
    return next++;
}

bool AudioSystem::OpenMixer() {
    auto fallBack = [](const std::string& why) {
        // Said once per run: a machine without sound is normal, not an error to repeat.
        if (!s_toldSilent) Log::Info("Audio: no sound device (" + why + "); playing silently");
        s_toldSilent = true;
        return false;
    };
    if (s_mixerOwner) return fallBack("the device is already in use by this program");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return fallBack(SdlError());
    // Not fatal: the device can still open and play other formats.
    if ((Mix_Init(MIX_INIT_OGG) & MIX_INIT_OGG) == 0)
        Log::Warning(std::string("Audio: OGG clips cannot be decoded: ") + Mix_GetError());
    if (Mix_OpenAudio(MixRate, MIX_DEFAULT_FORMAT, 2, MixChunkSize) != 0) {
        // Copied before Mix_Quit, which could change the error text.
        std::string why = Mix_GetError();
        Mix_Quit();
        // Not SDL_QuitSubSystem yet: it joins SDL's device watcher, which sleeps in 100 ms
        // steps, and a start on a machine without sound would wait that out. It goes with
        // this system instead, as it would after a device was opened.
        _holdsSdlAudio = true;
        return fallBack(why);
    }
    _mixChannels = Mix_AllocateChannels(InitialMixChannels);
    s_mixerOwner = this;
    // Tells clips that chunks decoded for an earlier device are out of date.
    ++s_mixerGeneration;
    const char* driver = SDL_GetCurrentAudioDriver();
    Log::Info(std::string("Audio: SDL_mixer on '") + (driver ? driver : "?") + "'");
    return true;
}

void AudioSystem::CloseMixer() {
    if (s_mixerOwner != this) return;
    Mix_HaltMusic();
    Mix_HaltChannel(-1);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    s_mixerOwner = nullptr;
}

void AudioSystem::Install(Engine& engine) {
    // Without this a second Install would leave two hooks, and the clock would advance twice per
    // frame.
    Uninstall();
    _engine = &engine;
    _hook = engine.AddHook(FramePhase::Input, [this](float dt) { Advance(dt); });
}

void AudioSystem::Uninstall() {
    if (_engine && _hook) _engine->RemoveHook(_hook);
    _engine = nullptr;
    _hook = 0;
}

void AudioSystem::Advance(double dt) {
    // Zero, negative, infinite and NaN steps are dropped, so the clock never runs backwards or
    // stops being finite.
    if (dt > 0.0 && std::isfinite(dt)) _now += dt;
}

AudioSystem::Voice* AudioSystem::Find(ChannelKey key) {
    auto it = _voices.find(key);
    return it == _voices.end() ? nullptr : it->second.get();
}

const AudioSystem::Voice* AudioSystem::Find(ChannelKey key) const {
    auto it = _voices.find(key);
    return it == _voices.end() ? nullptr : it->second.get();
}

int AudioSystem::AcquireMixChannel() {
    // Returned channels are reused before new ones are taken. With 32 allocated, the 33rd voice
    // needs index 32, so the pool doubles to 64; if it cannot grow, the result is -1 and the voice
    // runs on the clock.
    if (!_freeMixChannels.empty()) {
        int ch = _freeMixChannels.front();
        _freeMixChannels.pop_front();
        return ch;
    }
    if (_nextMixChannel >= _mixChannels) _mixChannels = Mix_AllocateChannels(_mixChannels * 2);
    return _nextMixChannel < _mixChannels ? _nextMixChannel++ : -1;
}

// Whether the voice is sounding or paused mid-clip.
bool AudioSystem::VoiceActive(const Voice& v) const {
    if (!v.active) return false;
    // SDL_mixer reports paused music and paused channels as playing, which is why a paused voice
    // still counts as active.
    if (v.onMusic) return Mix_PlayingMusic() != 0;
    if (v.onMixer) return Mix_Playing(v.mixChannel) != 0;
    if (v.loop) return true;
    double elapsed = v.paused ? v.pausedElapsed : _now - v.startedAt;
    // Five frames of 0.02f sum to about 0.099999998, so without the tolerance a 0.1 s clip would
    // last one frame too long.
    return elapsed + EndTolerance < v.clip->Length();
}

void AudioSystem::ApplyVolume(const Voice& v) const {
    if (!v.onMixer) return;
    // For example, a voice at 0.5 under a master of 0.5 gives 32 of SDL_mixer's 128.
    const int volume = static_cast<int>(std::lround(v.volume * _master * MIX_MAX_VOLUME));
    if (v.onMusic)
        Mix_VolumeMusic(volume);
    else
        Mix_Volume(v.mixChannel, volume);
}

bool AudioSystem::MusicFreeFor(ChannelKey key) {
    if (_musicKey == 0 || _musicKey == key) return true;
    Voice* holder = Find(_musicKey);
    // A paused holder is still active, so it keeps the stream.
    if (holder && holder->onMusic && VoiceActive(*holder)) return false;
    if (holder && holder->onMusic) {
        // It ran out on the stream (not an event); it keeps nothing of it.
        holder->active = false;
        holder->onMusic = holder->onMixer = false;
    }
    _musicKey = 0;
    return true;
}

void AudioSystem::Record(Event::Kind kind, const std::string& channel, const std::string& clip,
                         bool loop) {
    _history.push_back({kind, _now, channel, clip, loop});
    while (_history.size() > HistoryLimit) _history.pop_front();
    if (kind == Event::Kind::Play) {
        Trace::Emit("sound", {{"channel", channel}, {"clip", clip}, {"loop", loop}});
    } else {
        Trace::Emit("sound_stop", {{"channel", channel}});
    }
}

void AudioSystem::Play(ChannelKey key, const std::string& channel,
                       const std::shared_ptr<AudioClip>& clip, bool loop, float volume) {
    if (!clip) return;
    auto& slot = _voices[key];
    if (!slot) slot = std::make_unique<Voice>();
    Voice& v = *slot;
    // The old sound is halted before v.clip is replaced, because that assignment may drop the last
    // reference to the data being played.
    if (v.onMusic) {
        Mix_HaltMusic();
        _musicKey = 0;
    } else if (v.onMixer) {
        Mix_HaltChannel(v.mixChannel);
    }
    v.channel = channel;
    v.clip = clip;
    v.loop = loop;
    v.volume = std::clamp(volume, 0.0f, 1.0f);
    v.active = true;
    v.paused = false;
    v.startedAt = _now;
    v.pausedElapsed = 0.0;
    v.onMixer = false;
    v.onMusic = false;
    if (_mode == Mode::Mixer && clip->Streamed() && MusicFreeFor(key)) {
        if (Mix_Music* music = clip->Music()) {
            v.onMixer = v.onMusic = true;
            _musicKey = key;
            // ApplyVolume picks its target from onMixer and onMusic, so they are set first;
            // calling it before playback starts the sound at the right level.
            ApplyVolume(v);
            // Mix_PlayMusic counts whole plays, so 1 is once; Mix_PlayChannel below counts extra
            // repeats, so 0 is once. In both, -1 loops forever.
            if (Mix_PlayMusic(music, loop ? -1 : 1) < 0) {
                v.onMixer = v.onMusic = false;
                _musicKey = 0;
                Log::Warning("Audio: cannot stream '" + clip->Path() + "': " + Mix_GetError());
            }
        }
    }
    // Reached by short clips, by long ones that found the stream taken, and by those whose
    // streaming failed.
    if (_mode == Mode::Mixer && !v.onMixer) {
        if (Mix_Chunk* chunk = clip->Chunk()) {
            if (v.mixChannel < 0) v.mixChannel = AcquireMixChannel();
            if (v.mixChannel >= 0) {
                v.onMixer = true;
                ApplyVolume(v);
                if (Mix_PlayChannel(v.mixChannel, chunk, loop ? -1 : 0) < 0) {
                    v.onMixer = false;  // keeps time silently rather than losing the state
                    Log::Warning("Audio: cannot play '" + clip->Path() + "': " + Mix_GetError());
                }
            }
        }
    }
    // Recorded even if the mixer refused the clip, so the history does not depend on the device.
    Record(Event::Kind::Play, channel, clip->Path(), loop);
}

void AudioSystem::Stop(ChannelKey key) {
    Voice* v = Find(key);
    if (!v) return;
    // Asked before halting, since a halted channel would read as quiet and the stop event would be
    // lost.
    bool sounding = VoiceActive(*v);
    if (v->onMusic) {
        Mix_HaltMusic();
        _musicKey = 0;
    } else if (v->onMixer) {
        Mix_HaltChannel(v->mixChannel);
    }
    v->active = false;
    v->paused = false;
    v->onMixer = false;
    v->onMusic = false;
    if (sounding) Record(Event::Kind::Stop, v->channel, {}, false);
}

void AudioSystem::Pause(ChannelKey key) {
    Voice* v = Find(key);
    if (!v || v->paused || !VoiceActive(*v)) return;
    v->paused = true;
    v->pausedElapsed = _now - v->startedAt;
    if (v->onMusic)
        Mix_PauseMusic();
    else if (v->onMixer)
        Mix_Pause(v->mixChannel);
}

void AudioSystem::UnPause(ChannelKey key) {
    Voice* v = Find(key);
    if (!v || !v->paused || !VoiceActive(*v)) return;
    v->paused = false;
    // Started at 10 and paused at 12, a sound has 2 s elapsed; resumed at 15 it gets a start of 13
    // and goes on from 2.
    v->startedAt = _now - v->pausedElapsed;
    if (v->onMusic)
        Mix_ResumeMusic();
    else if (v->onMixer)
        Mix_Resume(v->mixChannel);
}

bool AudioSystem::IsPlaying(ChannelKey key) const {
    const Voice* v = Find(key);
    return v && !v->paused && VoiceActive(*v);
}

bool AudioSystem::IsPaused(ChannelKey key) const {
    const Voice* v = Find(key);
    return v && v->paused && VoiceActive(*v);
}

void AudioSystem::SetVolume(ChannelKey key, float volume) {
    Voice* v = Find(key);
    if (!v) return;
    v->volume = std::clamp(volume, 0.0f, 1.0f);
    ApplyVolume(*v);
}

double AudioSystem::Position(ChannelKey key) const {
    const Voice* v = Find(key);
    if (!v || !VoiceActive(*v)) return 0.0;
    double elapsed = v->paused ? v->pausedElapsed : _now - v->startedAt;
    double length = v->clip->Length();
    // A 2 s loop after 5 s is at 1 s. The length test avoids fmod by zero, which gives NaN.
    if (v->loop && length > 0.0) elapsed = std::fmod(elapsed, length);
    // The device keeps its own time and may still be playing when the clock has passed the end, so
    // the result is held to the length.
    return std::clamp(elapsed, 0.0, std::max(length, 0.0));
}

void AudioSystem::Release(ChannelKey key) {
    auto it = _voices.find(key);
    if (it == _voices.end()) return;
    Voice& v = *it->second;
    if (v.onMusic) {
        Mix_HaltMusic();
        _musicKey = 0;
    }
    if (v.mixChannel >= 0) {
        // Halted before it joins the free list, so the next voice to take the channel starts on a
        // quiet one.
        Mix_HaltChannel(v.mixChannel);
        _freeMixChannels.push_back(v.mixChannel);
    }
    _voices.erase(it);
}

void AudioSystem::SetMasterVolume(float volume) {
    _master = std::clamp(volume, 0.0f, 1.0f);
    // Each voice keeps its own volume; the master is multiplied in by ApplyVolume, so raising it
    // again restores the old balance.
    for (auto& [key, v] : _voices) ApplyVolume(*v);
}

}  // namespace engine
