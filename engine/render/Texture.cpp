#include "engine/render/Texture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <string>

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
      _dirty{0, 0, other._width, other._height},
      _filter(other._filter),
      _wrap(other._wrap) {}

Texture& Texture::operator=(const Texture& other) {
    if (this == &other) return *this;
    bool sameSize = _width == other._width && _height == other._height;
    _pixels = other._pixels;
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

// Why a PNG file must not reach the decoder, or empty. libpng trusts a chunk's length and,
// fed by SDL's reader, spins for minutes over one that runs past the end of a 1 KB file;
// a header may also ask for gigabytes of pixels. Files that are not PNG are left to SDL_image.
std::string PngProblem(const std::filesystem::path& file) {
    constexpr std::uint32_t MaxSide = 16384;
    std::ifstream in(file, std::ios::binary);
    std::error_code ec;
    const std::uint64_t size = std::filesystem::file_size(file, ec);
    unsigned char sig[8] = {};
    if (!in || ec || !in.read(reinterpret_cast<char*>(sig), 8) ||
        std::memcmp(sig, "\x89PNG\r\n\x1a\n", 8) != 0)
        return {};
    auto be32 = [](const unsigned char* p) {
        return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 |
               std::uint32_t(p[3]);
    };
    for (std::uint64_t at = 8; at + 12 <= size;) {
        unsigned char head[16] = {};
        in.seekg(static_cast<std::streamoff>(at));
        if (!in.read(reinterpret_cast<char*>(head), 8)) return "cannot be read";
        const std::uint64_t length = be32(head);
        if (at + 12 + length > size) return "a chunk runs past the end of the file";
        if (at == 8) {
            if (std::memcmp(head + 4, "IHDR", 4) != 0 || length < 8 ||
                !in.read(reinterpret_cast<char*>(head + 8), 8))
                return "no image header";
            const std::uint32_t w = be32(head + 8), h = be32(head + 12);
            if (w == 0 || h == 0 || w > MaxSide || h > MaxSide)
                return "an image of " + std::to_string(w) + " x " + std::to_string(h) + " pixels";
        }
        if (std::memcmp(head + 4, "IEND", 4) == 0) return {};
        at += 12 + length;
    }
    // Without its end chunk the decoder reads on past the end of the file, and stalls too.
    return "cut short before its end";
}

}  // namespace

std::shared_ptr<Texture> Texture::LoadFile(const std::filesystem::path& file) {
    if (auto why = PngProblem(file); !why.empty()) {
        Log::Error("Texture::LoadFile(): cannot read " + file.string() + ": " + why);
        return nullptr;
    }
    SDL_Surface* loaded = IMG_Load(file.string().c_str());
    if (!loaded) {
        Log::Error("Texture::LoadFile(): cannot read " + file.string() + ": " + IMG_GetError());
        return nullptr;
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ABGR8888, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) {
        Log::Error("Texture::LoadFile(): cannot convert " + file.string() + ": " + SDL_GetError());
        return nullptr;
    }
    auto tex = std::make_shared<Texture>(rgba->w, rgba->h);
    const auto* src = static_cast<const std::uint8_t*>(rgba->pixels);
    const std::size_t row = static_cast<std::size_t>(rgba->w) * 4;
    for (int y = 0; y < rgba->h; ++y)  // file row 0 is the top: it becomes y = h - 1
        std::memcpy(tex->_pixels.data() + (rgba->h - 1 - y) * row, src + y * rgba->pitch, row);
    SDL_FreeSurface(rgba);
    return tex;
}

bool Texture::SavePng(const std::filesystem::path& file) const {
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
    const std::uint8_t* p = &_pixels[(static_cast<std::size_t>(y) * _width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

void Texture::SetPixel8(int x, int y, Rgba8 rgba) {
    if (x < 0 || y < 0 || x >= _width || y >= _height) return;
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
    if (rgba.size() != _pixels.size()) {
        Log::Error("Texture::SetPixels(): got " + std::to_string(rgba.size()) + " bytes for a " +
                   std::to_string(_width) + "x" + std::to_string(_height) + " texture");
        return false;
    }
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
    return SetPixels(other._pixels);
}

void Texture::Fill(Rgba8 rgba) {
    for (std::size_t i = 0; i < _pixels.size(); i += 4) std::memcpy(&_pixels[i], rgba.data(), 4);
    MarkChanged({0, 0, _width, _height});
}

void Texture::MarkChanged(TexelRect rect) {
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
