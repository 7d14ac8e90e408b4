#include "engine/render/Texture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

#ifdef JW_HAVE_LIBDEFLATE
#include <libdeflate.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#endif

#include "engine/core/Log.h"
#include "engine/render/Gl.h"
#include "engine/render/GlState.h"

namespace engine {

namespace {
bool gGlAvailable = false;
unsigned gGlGeneration = 1;

std::uint8_t ToByte(float v) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

// Every upload reads tightly packed rows as long as the texture is wide. Textures are the
// only code that unpacks pixels, so the state is set once per context and the row length
// again only when a texture of another width comes: a spray tick's upload is then one bind
// and one copy, not five calls.
unsigned gUnpackGeneration = 0;  // context the state below was set in
int gUnpackRowLength = 0;

void UnpackRowsOf(int width) {
    if (gUnpackGeneration != gGlGeneration) {
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, width);
        gUnpackGeneration = gGlGeneration;
        gUnpackRowLength = width;
    } else if (gUnpackRowLength != width) {
        glPixelStorei(GL_UNPACK_ROW_LENGTH, width);
        gUnpackRowLength = width;
    }
}
}  // namespace

TexelRect TexelRect::Union(const TexelRect& o) const {
    if (o.Empty()) return *this;
    if (Empty()) return o;
    int x0 = std::min(x, o.x), y0 = std::min(y, o.y);
    int x1 = std::max(x + w, o.x + o.w), y1 = std::max(y + h, o.y + o.h);
    return {x0, y0, x1 - x0, y1 - y0};
}

void Texture::SetGlAvailable(bool available) {
    if (gGlAvailable && !available) ++gGlGeneration;  // names of the old context are stale
    gGlAvailable = available;
}
bool Texture::GlAvailable() {
    return gGlAvailable;
}

bool gl_state::Available() {
    return gGlAvailable;
}
unsigned gl_state::Generation() {
    return gGlGeneration;
}

Texture::Texture(int width, int height, Rgba8 fill)
    : _width(std::max(width, 0)), _height(std::max(height, 0)) {
    _pixels.resize(static_cast<std::size_t>(_width) * _height * 4);
    Fill(fill);
    _dirty = {0, 0, _width, _height};
}

Texture::~Texture() {
    ReleaseGl();
}

Texture::Texture(const Texture& other)
    : _width(other._width),
      _height(other._height),
      _pixels(other._pixels),
      _encoded(other._encoded),  // an undecoded file stays undecoded in the copy
      _decodeFailed(other._decodeFailed),
      _source(other._source),
      _dirty{0, 0, other._width, other._height},
      _filter(other._filter),
      _wrap(other._wrap) {}

Texture& Texture::operator=(const Texture& other) {
    if (this == &other) return *this;
    bool sameSize = _width == other._width && _height == other._height;
    _pixels = other._pixels;
    _encoded = other._encoded;
    _decodeFailed = other._decodeFailed;
    _source = other._source;
    _dropAfterUpload = true;
    _dropped = false;
    _filter = other._filter;
    _wrap = other._wrap;
    _samplerChanged = true;
    if (!sameSize) {
        ReleaseGl();
        _width = other._width;
        _height = other._height;
        _uploadedOnce = false;
    }
    _dirty = {0, 0, _width, _height};
    return *this;
}

namespace {

// CRC-32 of PNG chunks (ISO 3309), eight bytes a step.
struct CrcTables {
    std::uint32_t t[8][256];
    CrcTables() {
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[0][n] = c;
        }
        for (std::uint32_t n = 0; n < 256; ++n)
            for (int k = 1; k < 8; ++k) t[k][n] = (t[k - 1][n] >> 8) ^ t[0][t[k - 1][n] & 0xFF];
    }
};

std::uint32_t Crc32(const unsigned char* p, std::size_t n) {
    static const CrcTables tables;
    const auto& t = tables.t;
    std::uint32_t c = 0xFFFFFFFFu;
    for (; n >= 8; n -= 8, p += 8) {
        const std::uint32_t a = c ^ (std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 |
                                     std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24);
        c = t[7][a & 0xFF] ^ t[6][(a >> 8) & 0xFF] ^ t[5][(a >> 16) & 0xFF] ^ t[4][a >> 24] ^
            t[3][p[4]] ^ t[2][p[5]] ^ t[1][p[6]] ^ t[0][p[7]];
    }
    for (; n > 0; --n, ++p) c = t[0][(c ^ *p) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

constexpr char PngSignature[] = "\x89PNG\r\n\x1a\n";

bool IsPng(std::string_view bytes) {
    return bytes.size() >= 8 && std::memcmp(bytes.data(), PngSignature, 8) == 0;
}

// Why a PNG file must not reach the decoder, or empty; its size from the header. libpng
// trusts a chunk's length and, fed by SDL's reader, spins for minutes over one that runs
// past the end of a 1 KB file; a header may also ask for gigabytes of pixels. A critical
// chunk whose checksum does not match would fail the decoder later; it is refused here,
// while the file is being loaded, so a damaged picture is named at load like a missing one.
std::string PngProblem(std::string_view bytes, int& width, int& height) {
    constexpr std::uint32_t MaxSide = 16384;
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::uint64_t size = bytes.size();
    auto be32 = [](const unsigned char* p) {
        return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 |
               std::uint32_t(p[3]);
    };
    bool data = false;
    std::uint64_t rawBytes = 0, packed = 0;
    for (std::uint64_t at = 8; at + 12 <= size;) {
        const unsigned char* head = b + at;
        const std::uint64_t length = be32(head);
        if (at + 12 + length > size) return "a chunk runs past the end of the file";
        const std::string_view type(reinterpret_cast<const char*>(head + 4), 4);
        if (at == 8) {
            if (type != "IHDR" || length < 8) return "no image header";
            const std::uint32_t w = be32(head + 8), h = be32(head + 12);
            if (w == 0 || h == 0 || w > MaxSide || h > MaxSide)
                return "an image of " + std::to_string(w) + " x " + std::to_string(h) + " pixels";
            width = static_cast<int>(w);
            height = static_cast<int>(h);
            if (length != 13) return "no image header";
            const unsigned depth = head[16], colour = head[17];
            const bool known =
                (colour == 0 && (depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16)) ||
                (colour == 3 && (depth == 1 || depth == 2 || depth == 4 || depth == 8)) ||
                ((colour == 2 || colour == 4 || colour == 6) && (depth == 8 || depth == 16));
            if (!known) return "an unknown pixel format";
            const unsigned channels = colour == 2 ? 3 : colour == 4 ? 2 : colour == 6 ? 4 : 1;
            // At least a filter byte a row and the pixels' bits, whether interlaced or not.
            rawBytes = h + std::uint64_t(w) * h * channels * depth / 8;
        }
        // Critical chunks have an upper-case first letter; the decoder only warns about
        // an ancillary one and skips it.
        const bool critical = (head[4] & 0x20) == 0;
        if (critical && Crc32(head + 4, static_cast<std::size_t>(length) + 4) !=
                            be32(head + 8 + length)) {
            const bool named = std::all_of(type.begin(), type.end(), [](char c) {
                return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
            });
            return "the checksum of " + (named ? "its " + std::string(type) + " chunk" : "a chunk") +
                   " does not match (the file is damaged)";
        }
        if (type == "IDAT") {
            data = true;
            packed += length;
        }
        if (type == "IEND") {
            if (!data) return "no image data";
            // Deflate packs at most 1032 bytes into one: less data cannot hold the picture
            // its header promises (and would have the decoder fill gigabytes for nothing).
            if (packed * 1032 + 1032 < rawBytes)
                return "too little image data for " + std::to_string(width) + " x " +
                       std::to_string(height) + " pixels";
            return {};
        }
        at += 12 + length;
    }
    // Without its end chunk the decoder reads on past the end of the file, and stalls too.
    return "cut short before its end";
}

// The whole file, or nothing with the reason. Pictures are read whole (and a PNG kept so
// until it is decoded), so anything far past any real picture is refused.
std::optional<std::string> ReadAll(const std::filesystem::path& file, std::string& why) {
    constexpr std::uintmax_t MaxBytes = 256u << 20;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        why = std::filesystem::exists(file, ec) ? "not a file" : "no such file";
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    const auto size = std::filesystem::file_size(file, ec);
    if (!in || ec) {
        why = "cannot be opened";
        return std::nullopt;
    }
    if (size > MaxBytes) {
        why = "larger than " + std::to_string(MaxBytes >> 20) + " MB";
        return std::nullopt;
    }
    std::string bytes(static_cast<std::size_t>(size), '\0');
    if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) {
        why = "cannot be read";
        return std::nullopt;
    }
    return bytes;
}

// SDL_image's picture as RGBA8, bottom row first, into `out` (w * h * 4 bytes); false with
// the reason.
bool DecodeInto(SDL_RWops* rw, const std::string& type, std::vector<std::uint8_t>& out, int& w,
                int& h, std::string& why) {
    SDL_Surface* loaded = IMG_LoadTyped_RW(rw, 1, type.empty() ? nullptr : type.c_str());
    if (!loaded) {
        why = IMG_GetError();
        return false;
    }
    SDL_Surface* rgba = loaded;
    if (loaded->format->format != SDL_PIXELFORMAT_ABGR8888) {
        rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ABGR8888, 0);
        SDL_FreeSurface(loaded);
        if (!rgba) {
            why = std::string("cannot convert: ") + SDL_GetError();
            return false;
        }
    }
    w = rgba->w;
    h = rgba->h;
    const auto* src = static_cast<const std::uint8_t*>(rgba->pixels);
    const std::size_t row = static_cast<std::size_t>(w) * 4;
    out.clear();
    out.reserve(row * static_cast<std::size_t>(h));
    for (int y = h - 1; y >= 0; --y)  // file row 0 is the top: it becomes y = h - 1
        out.insert(out.end(), src + static_cast<std::size_t>(y) * rgba->pitch,
                   src + static_cast<std::size_t>(y) * rgba->pitch + row);
    SDL_FreeSurface(rgba);
    return true;
}

#ifdef JW_HAVE_LIBDEFLATE

// Undoes one row's PNG filter: `src` the filtered bytes, `prev` the row above (unfiltered,
// zeros for the first), `bpp` bytes a pixel. False for an unknown filter.
bool Unfilter(std::uint8_t filter, const std::uint8_t* src, const std::uint8_t* prev,
              std::uint8_t* cur, std::size_t n, std::size_t bpp) {
    switch (filter) {
        case 0:
            std::memcpy(cur, src, n);
            return true;
        case 1:
            for (std::size_t i = 0; i < bpp; ++i) cur[i] = src[i];
            for (std::size_t i = bpp; i < n; ++i) cur[i] = std::uint8_t(src[i] + cur[i - bpp]);
            return true;
        case 2:
            for (std::size_t i = 0; i < n; ++i) cur[i] = std::uint8_t(src[i] + prev[i]);
            return true;
        case 3:
            for (std::size_t i = 0; i < bpp; ++i) cur[i] = std::uint8_t(src[i] + (prev[i] >> 1));
            for (std::size_t i = bpp; i < n; ++i)
                cur[i] = std::uint8_t(src[i] + ((cur[i - bpp] + prev[i]) >> 1));
            return true;
        case 4: {
#if defined(__SSE2__)
            if (bpp == 4) {
                // Four channels at once in 16-bit lanes; ties favour left, then up.
                const __m128i zero = _mm_setzero_si128();
                auto load = [&](const std::uint8_t* p) {
                    std::int32_t v;
                    std::memcpy(&v, p, 4);
                    return _mm_unpacklo_epi8(_mm_cvtsi32_si128(v), zero);
                };
                auto abs16 = [&](__m128i x) { return _mm_max_epi16(x, _mm_sub_epi16(zero, x)); };
                auto pick = [](__m128i when, __m128i yes, __m128i no) {
                    return _mm_or_si128(_mm_and_si128(when, yes), _mm_andnot_si128(when, no));
                };
                __m128i a = zero, c = zero;
                for (std::size_t i = 0; i < n; i += 4) {
                    const __m128i b = load(prev + i), x = load(src + i);
                    const __m128i pa = abs16(_mm_sub_epi16(b, c)), pb = abs16(_mm_sub_epi16(a, c)),
                                  pc = abs16(_mm_sub_epi16(_mm_add_epi16(a, b), _mm_add_epi16(c, c)));
                    const __m128i least = _mm_min_epi16(pa, _mm_min_epi16(pb, pc));
                    const __m128i near =
                        pick(_mm_cmpeq_epi16(least, pa), a, pick(_mm_cmpeq_epi16(least, pb), b, c));
                    a = _mm_and_si128(_mm_add_epi16(near, x), _mm_set1_epi16(0xFF));
                    const std::int32_t out = _mm_cvtsi128_si32(_mm_packus_epi16(a, a));
                    std::memcpy(cur + i, &out, 4);
                    c = b;
                }
                return true;
            }
#endif
            for (std::size_t i = 0; i < n; ++i) {
                const int a = i >= bpp ? cur[i - bpp] : 0, b = prev[i], c = i >= bpp ? prev[i - bpp] : 0;
                const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
                const int near = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
                cur[i] = std::uint8_t(src[i] + near);
            }
            return true;
        }
        default:
            return false;
    }
}

// The usual picture, 8-bit RGBA or RGB without interlacing or a transparent colour, decoded
// here into `out` (bottom row first): libdeflate inflates several times faster than the
// zlib under SDL_image, which is most of a picture's decoding. False, with nothing decoded,
// for anything else or anything amiss; SDL_image then decodes it (or says what is wrong).
// The chunks were checked at load.
bool DecodePlainPng(std::string_view bytes, int width, int height, std::vector<std::uint8_t>& out) {
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    auto be32 = [](const unsigned char* p) {
        return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 |
               std::uint32_t(p[3]);
    };
    std::size_t bpp = 0;
    std::string joined;  // the image data, when it comes in more than one chunk
    std::string_view data;
    int parts = 0;
    for (std::size_t at = 8; at + 12 <= bytes.size();) {
        const std::size_t length = be32(b + at);
        const std::string_view type(bytes.data() + at + 4, 4), body(bytes.data() + at + 8, length);
        if (type == "IHDR") {
            const unsigned depth = b[at + 16], colour = b[at + 17], interlace = b[at + 20];
            if (depth != 8 || interlace != 0 || (colour != 6 && colour != 2)) return false;
            bpp = colour == 6 ? 4 : 3;
        } else if (type == "tRNS") {
            return false;
        } else if (type == "IDAT") {
            if (parts++ == 1) joined.assign(data);
            if (parts > 1) joined.append(body);
            else data = body;
        } else if (type == "IEND") {
            break;
        }
        at += 12 + length;
    }
    if (bpp == 0 || parts == 0) return false;
    if (parts > 1) data = joined;
    const std::size_t stride = static_cast<std::size_t>(width) * bpp;
    std::vector<std::uint8_t> raw(static_cast<std::size_t>(height) * (stride + 1));
    libdeflate_decompressor* inflater = libdeflate_alloc_decompressor();
    if (!inflater) return false;
    // Exactly the picture's bytes, or the slower path takes it (too much data is only a
    // warning there).
    const auto result =
        libdeflate_zlib_decompress(inflater, data.data(), data.size(), raw.data(), raw.size(), nullptr);
    libdeflate_free_decompressor(inflater);
    if (result != LIBDEFLATE_SUCCESS) return false;
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    std::vector<std::uint8_t> pixels(row * static_cast<std::size_t>(height));
    std::vector<std::uint8_t> zeros(stride, 0), lines(bpp == 4 ? 0 : 2 * stride);
    const std::uint8_t* prev = zeros.data();
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* src = &raw[static_cast<std::size_t>(y) * (stride + 1)];
        // File row 0 is the top: it becomes y = h - 1.
        std::uint8_t* dst = &pixels[static_cast<std::size_t>(height - 1 - y) * row];
        std::uint8_t* cur = bpp == 4 ? dst : &lines[(y & 1) * stride];
        if (!Unfilter(src[0], src + 1, prev, cur, stride, bpp)) return false;
        if (bpp == 3) {
            for (int x = 0; x < width; ++x) {
                std::memcpy(dst + x * 4, cur + x * 3, 3);
                dst[x * 4 + 3] = 255;
            }
        }
        prev = cur;
    }
    out = std::move(pixels);
    return true;
}

#endif  // JW_HAVE_LIBDEFLATE

}  // namespace

Texture::Texture(int width, int height, std::shared_ptr<const Encoded> encoded)
    : _width(width), _height(height), _encoded(std::move(encoded)) {
    _dirty = {0, 0, _width, _height};
}

std::shared_ptr<Texture> Texture::LoadFile(const std::filesystem::path& file) {
    std::string why;
    auto bytes = ReadAll(file, why);
    if (!bytes) {
        Log::Error("Texture::LoadFile(): cannot read " + file.string() + ": " + why);
        return nullptr;
    }
    if (IsPng(*bytes)) {
        int w = 0, h = 0;
        if (auto problem = PngProblem(*bytes, w, h); !problem.empty()) {
            Log::Error("Texture::LoadFile(): cannot read " + file.string() + ": " + problem);
            return nullptr;
        }
        auto encoded = std::make_shared<Encoded>(Encoded{file, std::move(*bytes)});
        auto tex = std::shared_ptr<Texture>(new Texture(w, h, encoded));
        tex->_source = std::move(encoded);
        return tex;
    }
    // Anything else SDL_image reads is decoded at once.
    std::vector<std::uint8_t> pixels;
    int w = 0, h = 0;
    SDL_RWops* rw = SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size()));
    const std::string ext = file.extension().string();
    if (!rw || !DecodeInto(rw, ext.empty() ? "" : ext.substr(1), pixels, w, h, why)) {
        if (!rw) why = SDL_GetError();
        Log::Error("Texture::LoadFile(): cannot read " + file.string() + ": " + why);
        return nullptr;
    }
    auto tex = std::shared_ptr<Texture>(new Texture(w, h, nullptr));
    tex->_pixels = std::move(pixels);
    return tex;
}

bool Texture::DecodeNow(bool forUpload) const {
    std::shared_ptr<const Encoded> encoded = std::move(_encoded);
    _encoded.reset();
    // Read again on the CPU after giving it up: keep it from now on rather than decode per read.
    if (_dropped && !forUpload) _dropAfterUpload = false;
    _dropped = false;
    std::string why;
    int w = 0, h = 0;
    const std::string& bytes = encoded->bytes;
#ifdef JW_HAVE_LIBDEFLATE
    if (DecodePlainPng(bytes, _width, _height, _pixels)) return true;
#endif
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    bool ok = rw && DecodeInto(rw, "PNG", _pixels, w, h, why);
    if (!rw) why = SDL_GetError();
    if (ok && (w != _width || h != _height)) {
        ok = false;
        why = "decoded at " + std::to_string(w) + " x " + std::to_string(h) +
              " pixels, not the header's " + std::to_string(_width) + " x " +
              std::to_string(_height);
    }
    if (!ok) {
        Log::Error("Texture: cannot decode " + encoded->file.string() + ": " + why +
                   "; it shows as transparent black");
        _pixels.assign(static_cast<std::size_t>(_width) * _height * 4, 0);
        _decodeFailed = true;
    }
    return ok;
}

void Texture::DropEncoded() {
    _source.reset();
    if (!_encoded) return;
    _encoded.reset();
    _dropped = false;
    _pixels.assign(static_cast<std::size_t>(_width) * _height * 4, 0);
}

void Texture::DropPixels() {
    if (!Droppable()) return;
    std::vector<std::uint8_t>().swap(_pixels);
    _encoded = _source;
    _dropped = true;
}

void Texture::ReleasePixels() {
    // With GL, a texture the current context has not got yet keeps them for its first upload.
    if (gGlAvailable && (_gl == 0 || _glGeneration != gGlGeneration || !_dirty.Empty())) return;
    DropPixels();
}

bool Texture::SavePng(const std::filesystem::path& file) const {
    Decode();
    SDL_Surface* s =
        SDL_CreateRGBSurfaceWithFormat(0, _width, _height, 32, SDL_PIXELFORMAT_ABGR8888);
    if (!s) {
        Log::Error("Texture::SavePng(): " + std::string(SDL_GetError()));
        return false;
    }
    const std::size_t row = static_cast<std::size_t>(_width) * 4;
    auto* dst = static_cast<std::uint8_t*>(s->pixels);
    for (int y = 0; y < _height; ++y)
        std::memcpy(dst + y * s->pitch, _pixels.data() + (_height - 1 - y) * row, row);
    bool ok = IMG_SavePNG(s, file.string().c_str()) == 0;
    if (!ok)
        Log::Error("Texture::SavePng(): cannot write " + file.string() + ": " + IMG_GetError());
    SDL_FreeSurface(s);
    return ok;
}

glm::vec4 Texture::GetPixel(int x, int y) const {
    Rgba8 p = GetPixel8(x, y);
    return glm::vec4(p[0], p[1], p[2], p[3]) / 255.0f;
}

void Texture::SetPixel(int x, int y, glm::vec4 rgba) {
    SetPixel8(x, y, {ToByte(rgba.r), ToByte(rgba.g), ToByte(rgba.b), ToByte(rgba.a)});
}

Texture::Rgba8 Texture::GetPixel8(int x, int y) const {
    if (x < 0 || y < 0 || x >= _width || y >= _height) return {0, 0, 0, 0};
    Decode();
    const std::uint8_t* p = &_pixels[(static_cast<std::size_t>(y) * _width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

void Texture::SetPixel8(int x, int y, Rgba8 rgba) {
    if (x < 0 || y < 0 || x >= _width || y >= _height) return;
    Decode();
    _source.reset();
    std::memcpy(&_pixels[(static_cast<std::size_t>(y) * _width + x) * 4], rgba.data(), 4);
    Touch(x, y);
}

void Texture::Touch(int x, int y) {
    if (_dirty.Empty()) {
        _dirty = {x, y, 1, 1};
        return;
    }
    if (x < _dirty.x) {
        _dirty.w += _dirty.x - x;
        _dirty.x = x;
    } else if (x >= _dirty.x + _dirty.w) {
        _dirty.w = x - _dirty.x + 1;
    }
    if (y < _dirty.y) {
        _dirty.h += _dirty.y - y;
        _dirty.y = y;
    } else if (y >= _dirty.y + _dirty.h) {
        _dirty.h = y - _dirty.y + 1;
    }
}

bool Texture::SetPixels(const std::vector<std::uint8_t>& rgba) {
    if (rgba.size() != static_cast<std::size_t>(_width) * _height * 4) {
        Log::Error("Texture::SetPixels(): got " + std::to_string(rgba.size()) + " bytes for a " +
                   std::to_string(_width) + "x" + std::to_string(_height) + " texture");
        return false;
    }
    _encoded.reset();
    _source.reset();
    _dropped = false;
    _decodeFailed = false;
    _pixels = rgba;
    MarkChanged({0, 0, _width, _height});
    return true;
}

bool Texture::CopyRect(const Texture& src, TexelRect from, int toX, int toY) {
    // Clip the source rectangle to both textures so nothing outside either is touched.
    if (from.x < 0) {
        toX -= from.x;
        from.w += from.x;
        from.x = 0;
    }
    if (from.y < 0) {
        toY -= from.y;
        from.h += from.y;
        from.y = 0;
    }
    if (toX < 0) {
        from.x -= toX;
        from.w += toX;
        toX = 0;
    }
    if (toY < 0) {
        from.y -= toY;
        from.h += toY;
        toY = 0;
    }
    from.w = std::min({from.w, src._width - from.x, _width - toX});
    from.h = std::min({from.h, src._height - from.y, _height - toY});
    if (from.Empty()) return false;
    src.Decode();
    Decode();
    const std::size_t row = static_cast<std::size_t>(from.w) * 4;
    // Within one texture, copy upward rows last-first so no source row is overwritten early.
    bool backwards = &src == this && toY > from.y;
    for (int k = 0; k < from.h; ++k) {
        int j = backwards ? from.h - 1 - k : k;
        const std::uint8_t* s =
            &src._pixels[(static_cast<std::size_t>(from.y + j) * src._width + from.x) * 4];
        std::uint8_t* d = &_pixels[(static_cast<std::size_t>(toY + j) * _width + toX) * 4];
        std::memmove(d, s, row);  // src may be this texture
    }
    MarkChanged({toX, toY, from.w, from.h});
    return true;
}

bool Texture::CopyPixelsFrom(const Texture& other) {
    if (other._width != _width || other._height != _height) {
        Log::Error("Texture::CopyPixelsFrom(): size mismatch");
        return false;
    }
    return SetPixels(other.GetPixels());
}

void Texture::Fill(Rgba8 rgba) {
    DropEncoded();
    _decodeFailed = false;
    for (std::size_t i = 0; i < _pixels.size(); i += 4) std::memcpy(&_pixels[i], rgba.data(), 4);
    MarkChanged({0, 0, _width, _height});
}

void Texture::MarkChanged(TexelRect rect) {
    _source.reset();  // whatever changed, the file no longer gives these pixels
    int x0 = std::max(rect.x, 0), y0 = std::max(rect.y, 0);
    int x1 = std::min(rect.x + rect.w, _width), y1 = std::min(rect.y + rect.h, _height);
    if (x1 <= x0 || y1 <= y0) return;
    _dirty = _dirty.Union({x0, y0, x1 - x0, y1 - y0});
}

void Texture::SetFilter(TextureFilter f) {
    _filter = f;
    _samplerChanged = true;
}
void Texture::SetWrap(TextureWrap w) {
    _wrap = w;
    _samplerChanged = true;
}

void Texture::Upload() {
    const TexelRect whole{0, 0, _width, _height};
    bool gl = gGlAvailable && _width > 0 && _height > 0;
    if (gl && _gl != 0 && _glGeneration != gGlGeneration) _gl = 0;  // the old context took it along
    // A texture the GPU has not got yet (or lost with its context) goes up whole.
    bool full = !_uploadedOnce || (gl && _gl == 0);
    TexelRect send = full ? whole : _dirty;
    ++_uploads;
    _lastUpload = send;
    _texelsSent += static_cast<long long>(std::max(send.w, 0)) * std::max(send.h, 0);
    _dirty = {};
    _uploadedOnce = true;
    if (!gl) return;

    // A loaded picture is decoded when it is first sent (or sent again after giving it up).
    if (_encoded && (full || !send.Empty())) DecodeNow(true);
    UnpackRowsOf(_width);
    if (_gl == 0) {
        glGenTextures(1, &_gl);
        _glGeneration = gGlGeneration;
        glBindTexture(GL_TEXTURE_2D, _gl);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, _width, _height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     _pixels.data());
        _samplerChanged = true;
    } else {
        glBindTexture(GL_TEXTURE_2D, _gl);
        if (!send.Empty()) {
            const std::uint8_t* first =
                &_pixels[(static_cast<std::size_t>(send.y) * _width + send.x) * 4];
            glTexSubImage2D(GL_TEXTURE_2D, 0, send.x, send.y, send.w, send.h, GL_RGBA,
                            GL_UNSIGNED_BYTE, first);
        }
    }
    if (_samplerChanged) ApplySampler();
    // The GPU has every texel of a file nothing wrote: the file's bytes give them again.
    if (_dropAfterUpload) DropPixels();
}

void Texture::ApplySampler() {
    GLint filter = _filter == TextureFilter::Linear ? GL_LINEAR : GL_NEAREST;
    GLint wrap = _wrap == TextureWrap::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    _samplerChanged = false;
}

unsigned Texture::GlHandle() {
    if (!gGlAvailable || _width == 0 || _height == 0) return 0;
    if (_gl != 0 && _glGeneration != gGlGeneration) _gl = 0;
    // Like the CPU writes, later changes wait for an explicit Upload(); only a texture the
    // GPU has never seen is sent here.
    if (_gl == 0) {
        Upload();
    } else if (_samplerChanged) {
        glBindTexture(GL_TEXTURE_2D, _gl);
        ApplySampler();
    }
    return _gl;
}

void Texture::ReleaseGl() {
    if (_gl != 0 && gGlAvailable && _glGeneration == gGlGeneration) glDeleteTextures(1, &_gl);
    _gl = 0;
    _uploadedOnce = false;
}

}  // namespace engine
