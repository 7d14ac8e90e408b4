// Images through the texture loader and its decoder: a refused file is one error line, at
// load or, for image data that does not decode, at its first use. Each input runs twice:
// as it is, and with every chunk's checksum made right again, since the loader refuses a
// damaged checksum before decoding and mutations would otherwise seldom reach the decoder.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzDriver.h"
#include "engine/render/Texture.h"

const char* const fuzz::HarnessName = "png";

namespace {

std::uint32_t Be32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 |
           std::uint32_t(p[3]);
}

std::uint32_t Crc(const std::uint8_t* p, std::size_t n) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    return c ^ 0xFFFFFFFFu;
}

// The input with the checksum of every whole chunk rewritten (a no-op on what is no PNG).
std::vector<std::uint8_t> Resealed(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> b(data, data + size);
    for (std::size_t at = 8; at + 12 <= b.size();) {
        const std::uint64_t length = Be32(&b[at]);
        if (at + 12 + length > b.size()) break;
        const std::uint32_t c = Crc(&b[at + 4], static_cast<std::size_t>(length) + 4);
        for (int k = 0; k < 4; ++k) b[at + 8 + length + k] = static_cast<std::uint8_t>(c >> (24 - 8 * k));
        at += 12 + static_cast<std::size_t>(length);
    }
    return b;
}

bool RunOne(const std::uint8_t* data, std::size_t size) {
    const std::string file = fuzz::ScratchFolder() + "/Fuzz.png";
    fuzz::WriteFile(file, data, size);
    fuzz::LogWatch log;
    auto texture = engine::Texture::LoadFile(file);
    const bool refused = !texture || !texture->Decode();
    if (refused) {
        log.ExpectOneRefusal("Fuzz.png");
    } else if (texture->GetPixels().size() !=
               static_cast<std::size_t>(texture->Width()) * texture->Height() * 4) {
        fuzz::Fail("the pixels do not fill the texture's size");
    }
    return refused;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    bool refused = RunOne(data, size);
    const auto sealed = Resealed(data, size);
    if (sealed.size() >= 8 && !std::equal(sealed.begin(), sealed.end(), data))
        refused = RunOne(sealed.data(), sealed.size()) && refused;
    fuzz::Note(refused);
    return 0;
}
