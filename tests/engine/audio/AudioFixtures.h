/*
 * Builds small WAV and Ogg files in memory, byte by byte, and writes them to a temporary folder.
 * The Put helpers append integers with the low byte first, as both formats want them; the WAV, Ogg
 * page and Opus header builders are made of those and return strings, which tests join or cut as
 * they need. A WavSpec can also ask for a damaged file, so that good and bad input come from the
 * same code.
 */
#pragma once

#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/common/ScratchDir.h"

// Small sound files written by the tests themselves.
namespace audiotest {

// Shifting makes the result independent of the machine's byte order: 0x1234 is appended as 0x34,
// 0x12.
inline void Put16(std::string& out, std::uint16_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8);
}
inline void Put32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}
inline void Put64(std::string& out, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// The defaults describe half a second of 16-bit mono: 11025 frames at 22050 Hz.
struct WavSpec {
    std::uint16_t format = 1;  // PCM
    std::uint16_t channels = 1;
    std::uint32_t rate = 22050;
    std::uint16_t bits = 16;
    std::uint32_t frames = 11025;
    // Declared data size beyond what is written (a file cut short).
    std::uint32_t missingBytes = 0;
    bool withFmt = true;
    bool extraChunk = false;  // a LIST chunk before the data, odd-sized
};

inline std::string MakeWav(const WavSpec& s) {
    // Bytes for one frame over its channels: 1 * 16 / 8 is 2, and so is 2 * 8 / 8.
    std::uint16_t blockAlign = static_cast<std::uint16_t>(s.channels * s.bits / 8);
    std::uint32_t dataBytes = s.frames * blockAlign;
    std::string body = "WAVE";
    if (s.withFmt) {
        body += "fmt ";
        // The six fields that follow take 2 + 2 + 4 + 4 + 2 + 2 bytes, which makes 16.
        Put32(body, 16);
        Put16(body, s.format);
        Put16(body, s.channels);
        Put32(body, s.rate);
        Put32(body, s.rate * blockAlign);
        Put16(body, blockAlign);
        Put16(body, s.bits);
    }
    if (s.extraChunk) {
        body += "LIST";
        // The size leaves out the pad byte. A reader has to step over four bytes here, or it looks
        // for "data" one byte too early.
        Put32(body, 3);
        body += "abc";
        body += '\0';  // pad byte
    }
    body += "data";
    // The declared size may be larger than what the loop writes; the RIFF size further down counts
    // the bytes really written.
    Put32(body, dataBytes + s.missingBytes);
    for (std::uint32_t i = 0; i < dataBytes; ++i) body += static_cast<char>(i * 7);
    std::string file = "RIFF";
    Put32(file, static_cast<std::uint32_t>(body.size()));
    return file + body;
}

// One Ogg page (the checksum is left zero; only decoders check it).
inline std::string OggPage(std::uint8_t flags, std::int64_t granule, std::uint32_t serial,
                           std::uint32_t sequence, const std::string& packet) {
    // In the flags, 2 marks the first page of a stream and 4 the last. The granule is the position
    // in samples at the end of the page.
    std::string page = "OggS";
    // Appended as a single character, since a "\0" literal would add nothing.
    page += '\0';
    page += static_cast<char>(flags);
    Put64(page, static_cast<std::uint64_t>(granule));
    Put32(page, serial);
    Put32(page, sequence);
    Put32(page, 0);
    std::vector<std::uint8_t> lacing;
    std::size_t left = packet.size();
    while (left >= 255) {
        lacing.push_back(255);
        left -= 255;
    }
    // A value below 255 ends the packet, so it is added even when it is zero: 300 bytes give 255
    // and 45, and exactly 255 bytes give 255 and 0. The number of entries must fit in one byte,
    // which limits a packet to 65024 bytes.
    lacing.push_back(static_cast<std::uint8_t>(left));
    page += static_cast<char>(lacing.size());
    for (auto l : lacing) page += static_cast<char>(l);
    return page + packet;
}

inline std::string OpusHead(std::uint8_t channels, std::uint16_t preSkip) {
    std::string p = "OpusHead";
    // Version 1, then channels, pre-skip, input rate, output gain and channel mapping family, 19
    // bytes with the magic word.
    p += '\1';
    p += static_cast<char>(channels);
    Put16(p, preSkip);
    Put32(p, 48000);
    Put16(p, 0);
    p += '\0';
    return p;
}

inline void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    // Binary mode keeps the bytes as they are, and trunc drops what an earlier file of that name
    // held.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A fresh folder under the system temp dir, removed with the object.
class TempDir {
  public:
    explicit TempDir(const std::string& name) : _dir(name) {}
    const std::filesystem::path& Path() const { return _dir.Path(); }

  private:
    ::testkit::ScratchDir _dir;
};

}  // namespace audiotest
