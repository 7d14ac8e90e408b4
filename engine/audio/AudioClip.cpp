/*
 * Reads a sound's length, rate and channel count straight from the WAV or Ogg headers, and hands
 * the samples to SDL_mixer separately. LoadFile needs only the headers to succeed, so a clip has a
 * length even with no audio device. Mixer objects are made on demand by Chunk or Music and tagged
 * with the mixer generation they were made for; when the device has been reopened, the tag no
 * longer matches and the object is replaced.
 */
#include "engine/audio/AudioClip.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <optional>
#include <vector>

#include "engine/assets/Resources.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

struct ClipInfo {
    double length = 0.0;
    int sampleRate = 0;
    int channels = 0;
};

// Assembled byte by byte, so the result depends on neither the host's byte order nor alignment: 44
// AC 00 00 gives 44100.
std::uint32_t U32(const unsigned char* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}
std::uint16_t U16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}
// Shifts in an unsigned value and converts at the end, so eight FF bytes come out as -1, which Ogg
// uses for a page on which no packet ends.
std::int64_t I64(const unsigned char* p) {
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = v << 8 | p[i];
    return static_cast<std::int64_t>(v);
}

bool ReadAt(std::ifstream& in, std::uint64_t offset, unsigned char* out, std::size_t size) {
    // A short read leaves the fail bit set, and seekg would then do nothing; clearing it makes
    // each call independent of the one before.
    in.clear();
    in.seekg(static_cast<std::streamoff>(offset));
    in.read(reinterpret_cast<char*>(out), static_cast<std::streamsize>(size));
    return static_cast<std::size_t>(in.gcount()) == size;
}

// RIFF WAVE: the fmt chunk gives the frame layout, the data chunk the frame count (the
// fact chunk for compressed formats). A data chunk longer than the file is cut to what is
// there, as players do.
std::optional<ClipInfo> ReadWavInfo(std::ifstream& in, std::uint64_t fileSize, std::string& why) {
    unsigned char head[12];
    if (!ReadAt(in, 0, head, 12) || std::memcmp(head, "RIFF", 4) != 0 ||
        std::memcmp(head + 8, "WAVE", 4) != 0) {
        why = "not a RIFF WAVE file";
        return std::nullopt;
    }
    std::uint16_t format = 0, channels = 0, blockAlign = 0;
    std::uint32_t rate = 0, factFrames = 0;
    std::uint64_t dataSize = 0;
    bool haveFmt = false, haveData = false, haveFact = false;
    std::uint64_t pos = 12;
    // Stops once both required chunks are seen, so a fact chunk counts only if it comes before the
    // later of the two.
    while (pos + 8 <= fileSize && !(haveFmt && haveData)) {
        unsigned char chunk[8];
        if (!ReadAt(in, pos, chunk, 8)) break;
        std::uint64_t size = U32(chunk + 4);
        std::uint64_t body = pos + 8;
        // The first 16 bytes are common to all formats; any extension after them is skipped by the
        // chunk size.
        if (std::memcmp(chunk, "fmt ", 4) == 0 && size >= 16) {
            unsigned char fmt[16];
            if (!ReadAt(in, body, fmt, 16)) break;
            format = U16(fmt);
            channels = U16(fmt + 2);
            rate = U32(fmt + 4);
            blockAlign = U16(fmt + 12);
            haveFmt = true;
        } else if (std::memcmp(chunk, "fact", 4) == 0 && size >= 4) {
            unsigned char fact[4];
            if (ReadAt(in, body, fact, 4)) {
                factFrames = U32(fact);
                haveFact = true;
            }
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            // In a 1000-byte file whose data starts at 44, a claimed size of 4000 becomes 956.
            dataSize = std::min<std::uint64_t>(size, fileSize > body ? fileSize - body : 0);
            haveData = true;
        }
        // RIFF pads chunks to an even length without counting the pad byte: a size of 5 advances 8
        // + 5 + 1 = 14 bytes.
        pos = body + size + (size & 1);
    }
    if (!haveFmt || !haveData) {
        why = haveFmt ? "no data chunk" : "no fmt chunk";
        return std::nullopt;
    }
    if (channels == 0 || rate == 0 || blockAlign == 0) {
        why = "the fmt chunk has no channels, rate or frame size";
        return std::nullopt;
    }
    constexpr std::uint16_t Pcm = 1, Float = 3, Extensible = 0xFFFE;
    double frames;
    if (format == Pcm || format == Float || format == Extensible) {
        // A frame is one sample for every channel, so 176400 bytes at 4 bytes per frame are 44100
        // frames, one second at 44100 Hz. The integer division drops an incomplete last frame.
        frames = static_cast<double>(dataSize / blockAlign);
    } else if (haveFact) {
        frames = factFrames;
    } else {
        why = "a compressed format without a fact chunk";
        return std::nullopt;
    }
    return ClipInfo{frames / rate, static_cast<int>(rate), channels};
}

// Ogg: the first packet names the codec and its rate; the granule position of the last
// page is the stream's length in samples (Opus counts at 48 kHz, after its pre-skip).
std::optional<ClipInfo> ReadOggInfo(std::ifstream& in, std::uint64_t fileSize, std::string& why) {
    // Room for the 27 fixed header bytes and the longest segment table, whose length is a single
    // byte.
    std::array<unsigned char, 27 + 255> page{};
    if (!ReadAt(in, 0, page.data(), 27) || std::memcmp(page.data(), "OggS", 4) != 0) {
        why = "not an Ogg file";
        return std::nullopt;
    }
    const std::uint32_t serial = U32(page.data() + 14);
    const int segments = page[26];
    if (!ReadAt(in, 27, page.data() + 27, static_cast<std::size_t>(segments))) {
        why = "the first page is cut short";
        return std::nullopt;
    }
    // Enough for the fields read below: the Vorbis rate ends at byte 15 and the Opus pre-skip at
    // byte 11.
    unsigned char packet[19] = {};
    const std::uint64_t body = 27 + static_cast<std::uint64_t>(segments);
    if (!ReadAt(in, body, packet, sizeof packet)) {
        why = "the first packet is cut short";
        return std::nullopt;
    }
    int rate = 0, channels = 0;
    double preSkip = 0.0;
    if (packet[0] == 1 && std::memcmp(packet + 1, "vorbis", 6) == 0) {
        channels = packet[11];
        rate = static_cast<int>(U32(packet + 12));
    } else if (std::memcmp(packet, "OpusHead", 8) == 0) {
        channels = packet[9];
        preSkip = U16(packet + 10);
        rate = 48000;
    } else {
        why = "an Ogg stream that is neither Vorbis nor Opus";
        return std::nullopt;
    }
    if (rate <= 0 || channels <= 0) {
        why = "the codec header has no rate or channels";
        return std::nullopt;
    }
    // Pages are at most 65307 bytes, so the last page header lies in the file's tail.
    const std::uint64_t tailSize = std::min<std::uint64_t>(fileSize, 65536 + 27);
    std::vector<unsigned char> tail(tailSize);
    if (!ReadAt(in, fileSize - tailSize, tail.data(), tail.size())) {
        why = "the end of the file cannot be read";
        return std::nullopt;
    }
    std::int64_t granule = -1;
    // Walks backwards from the last offset where a whole header fits. The decrement happens before
    // the body, so a 100-byte tail starts at 73, and 73 + 27 is exactly 100.
    for (std::size_t i = tail.size() >= 27 ? tail.size() - 27 + 1 : 0; i-- > 0;) {
        if (std::memcmp(&tail[i], "OggS", 4) != 0 || tail[i + 4] != 0) continue;
        // The four letters can also occur by chance inside audio data, and other streams may share
        // the file; matching the first page's serial filters out both.
        if (U32(&tail[i + 14]) != serial) continue;
        std::int64_t g = I64(&tail[i + 6]);
        // A negative position means that no packet ends on this page, so the search goes on to an
        // earlier one.
        if (g >= 0) {
            granule = g;
            break;
        }
    }
    if (granule <= 0) {
        why = "no final page with a sample count";
        return std::nullopt;
    }
    // For Opus, a last position of 96312 with a pre-skip of 312 leaves 96000 samples, or 2 seconds
    // at 48 kHz. The lower bound covers a pre-skip larger than the position.
    double samples = std::max(0.0, static_cast<double>(granule) - preSkip);
    return ClipInfo{samples / rate, rate, channels};
}

// The parser is chosen by the first bytes and not by the extension, so an Ogg file named ".wav" is
// still read.
std::optional<ClipInfo> ReadInfo(const fs::path& file, std::string& why) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        why = "the file cannot be opened";
        return std::nullopt;
    }
    std::error_code ec;
    auto size = fs::file_size(file, ec);
    if (ec || size == 0) {
        why = "the file is empty";
        return std::nullopt;
    }
    // Zeroed so that a file shorter than four bytes matches neither signature and gets the last
    // message below.
    unsigned char magic[4] = {};
    ReadAt(in, 0, magic, 4);
    std::optional<ClipInfo> info;
    if (std::memcmp(magic, "OggS", 4) == 0) {
        info = ReadOggInfo(in, size, why);
    } else if (std::memcmp(magic, "RIFF", 4) == 0) {
        info = ReadWavInfo(in, size, why);
    } else {
        why = "neither WAV nor Ogg";
    }
    // A header's rate is a 32-bit field: past any real rate it is damage, not sound.
    constexpr int MaxRate = 768000;
    // The lower test also catches a header rate too large for int, which turned negative when it
    // was converted.
    if (info && (info->sampleRate <= 0 || info->sampleRate > MaxRate)) {
        why =
            "a sample rate of " + std::to_string(static_cast<long long>(info->sampleRate)) + " Hz";
        return std::nullopt;
    }
    return info;
}

std::string DefaultResourcePath(const fs::path& file) {
    fs::path rel = file.lexically_normal().lexically_relative(Resources::Root());
    // Under root "/g/assets", "/g/assets/Audios/Win.wav" becomes "Audios/Win". A file outside the
    // root, or any file when no root is set, keeps just its own name, "Win".
    if (Resources::Root().empty() || rel.empty() || *rel.begin() == "..") rel = file.filename();
    return rel.replace_extension().generic_string();
}

}  // namespace

// Only unreadable headers give nullptr. If the mixer cannot decode or open the file, that is
// logged and the clip is still returned with its length.
std::shared_ptr<AudioClip> AudioClip::LoadFile(const fs::path& file, std::string resourcePath) {
    std::string why;
    auto info = ReadInfo(file, why);
    if (!info) {
        Log::Warning("AudioClip: cannot read '" + file.string() + "': " + why);
        return nullptr;
    }
    std::shared_ptr<AudioClip> clip(new AudioClip());
    clip->_path = resourcePath.empty() ? DefaultResourcePath(file) : std::move(resourcePath);
    clip->_file = file;
    clip->_length = info->length;
    clip->_sampleRate = info->sampleRate;
    clip->_channels = info->channels;
    // Decode (or open the stream) now when a device is open, so the first play does not
    // stall a frame.
    if (AudioSystem::MixerOpen()) {
        if (clip->Streamed())
            clip->Music();
        else
            clip->Chunk();
    }
    return clip;
}

// Leaves the file path empty, which is what makes Chunk and Music return nullptr and Streamed
// false. A negative length becomes zero.
std::shared_ptr<AudioClip> AudioClip::MakeSilent(std::string resourcePath, double seconds) {
    std::shared_ptr<AudioClip> clip(new AudioClip());
    clip->_path = std::move(resourcePath);
    clip->_length = std::max(0.0, seconds);
    return clip;
}

AudioClip::~AudioClip() {
    if (_chunk) Mix_FreeChunk(_chunk);
    if (_music) Mix_FreeMusic(_music);  // halts it first if it is the one playing
}

std::string AudioClip::Name() const {
    auto slash = _path.find_last_of('/');
    return slash == std::string::npos ? _path : _path.substr(slash + 1);
}

Mix_Chunk* AudioClip::Chunk() {
    if (_file.empty() || !AudioSystem::MixerOpen()) return nullptr;
    const int generation = AudioSystem::MixerGeneration();
    // A match also covers a failed decode: the stored nullptr is returned without another attempt
    // or log line until the mixer generation changes.
    if (_decodedFor == generation) return _chunk;
    if (_chunk) Mix_FreeChunk(_chunk);  // decoded for a device that has since closed
    // Recorded before decoding, so that a failure is remembered as well.
    _decodedFor = generation;
    _chunk = Mix_LoadWAV(_file.string().c_str());
    if (!_chunk) Log::Warning("AudioClip: cannot decode '" + _path + "': " + Mix_GetError());
    return _chunk;
}

// Unlike Chunk, this never starts a decode; samples left from an earlier device count as not
// decoded.
bool AudioClip::Decoded() const {
    return _chunk && AudioSystem::MixerOpen() && _decodedFor == AudioSystem::MixerGeneration();
}

// Follows the same scheme as Chunk with its own generation tag, so a failed open is likewise not
// retried on the same device.
Mix_Music* AudioClip::Music() {
    if (!Streamed() || !AudioSystem::MixerOpen()) return nullptr;
    const int generation = AudioSystem::MixerGeneration();
    if (_openedFor == generation) return _music;
    if (_music) Mix_FreeMusic(_music);  // opened for a device that has since closed
    _openedFor = generation;
    _music = Mix_LoadMUS(_file.string().c_str());
    if (!_music) Log::Warning("AudioClip: cannot stream '" + _path + "': " + Mix_GetError());
    return _music;
}

// The extension order decides when both files exist: "Audios/Win" then loads Win.wav. The loader
// passes no resource path, so the clip derives its name from the file's place under the root.
void RegisterAudioLoaders() {
    Resources::RegisterLoader<AudioClip>(
        {".wav", ".ogg"}, [](const fs::path& file) { return AudioClip::LoadFile(file); });
}

}  // namespace engine
