#pragma once

#include <filesystem>
#include <memory>
#include <string>

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace engine {

// A sound loaded from a WAV or OGG file. Its length is read from the file itself, so the
// silent backend knows when a clip ends without decoding it. On a real device a short clip
// is decoded whole by SDL_mixer as it loads; a long one (music) is streamed from its file
// while it plays.
class AudioClip {
  public:
    // Nullptr, with a log line, when the file is missing or not a readable WAV/OGG.
    // `resourcePath` names the clip in logs and the trace ("Audios/Win"); by default the
    // file path relative to the assets root without its extension.
    static std::shared_ptr<AudioClip> LoadFile(const std::filesystem::path& file,
                                               std::string resourcePath = {});
    // A clip with a length but no samples: it plays silently on every backend (tests,
    // placeholders).
    static std::shared_ptr<AudioClip> MakeSilent(std::string resourcePath, double seconds);

    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    const std::string& Path() const { return _path; }
    // The last part of the path ("Win").
    std::string Name() const;
    double Length() const { return _length; }
    int SampleRate() const { return _sampleRate; }
    int Channels() const { return _channels; }
    const std::filesystem::path& File() const { return _file; }

    // Decoded samples for the open mixer; nullptr when the clip has no file, no mixer is
    // open, or decoding failed (logged once).
    Mix_Chunk* Chunk();
    // Whether decoded samples are held for the open mixer (Chunk has been asked for).
    bool Decoded() const;

    // Clips at least this long stream rather than decode: a minute of the mixer's 44.1 kHz
    // stereo is 10 MB held for as long as the clip is loaded.
    static constexpr double StreamFrom = 10.0;  // seconds
    bool Streamed() const { return !_file.empty() && _length >= StreamFrom; }
    // The clip opened as a stream for the open mixer (reads the file as it plays);
    // nullptr when it is not a streamed clip, no mixer is open, or the file does not open
    // (logged once).
    Mix_Music* Music();

  private:
    AudioClip() = default;

    std::string _path;
    std::filesystem::path _file;
    double _length = 0.0;
    int _sampleRate = 0;
    int _channels = 0;
    Mix_Chunk* _chunk = nullptr;
    int _decodedFor = -1;  // the mixer generation _chunk belongs to
    Mix_Music* _music = nullptr;
    int _openedFor = -1;  // the mixer generation _music belongs to
};

// Registers the AudioClip loader for ".wav" and ".ogg" with Resources, so
// Resources::Load<AudioClip>("Audios/Win") finds assets/Audios/Win.wav or .ogg.
void RegisterAudioLoaders();

}  // namespace engine
