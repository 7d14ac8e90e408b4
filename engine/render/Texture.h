#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <glm/vec4.hpp>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

// A rectangle of texels, x/y from the bottom-left; empty when w or h is 0.
struct TexelRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool Empty() const { return w <= 0 || h <= 0; }
    // Smallest rectangle holding both (an empty side is ignored).
    TexelRect Union(const TexelRect& o) const;
    bool operator==(const TexelRect&) const = default;
};

enum class TextureFilter { Nearest, Linear };
enum class TextureWrap { Clamp, Repeat };

// RGBA8 pixels kept on the CPU, pixel (x, y) with y = 0 on the bottom row (v = 0).
// Writes grow a changed rectangle; Upload() sends only that rectangle to the GPU when a
// GL context is current (the first upload sends everything) and resets it. Without GL
// (tests, headless runs) Upload only does the bookkeeping, so painting code runs the same.
class Texture {
  public:
    using Rgba8 = std::array<std::uint8_t, 4>;

    Texture(int width, int height, Rgba8 fill = {0, 0, 0, 0});
    ~Texture();
    Texture(const Texture& other);  // copies pixels; the copy has its own GPU texture
    Texture& operator=(const Texture& other);

    // PNG (or anything SDL_image reads); rows flipped so the file's bottom row is y = 0.
    // Nullptr, with a log line, when the file is missing or unreadable, or when a PNG's
    // structure is damaged (chunks cut short or past the end, a critical chunk whose
    // checksum does not match, no end chunk, an absurd size). A PNG that passes is decoded
    // only when its pixels are first read or sent to the GPU (most pictures of a start are
    // never shown): if its image data then turns out not to decode, a log line names the
    // file and the texture stays transparent black at the file's size. (Decoding on a
    // first read from a const method: like all of Texture, for one thread at a time.)
    static std::shared_ptr<Texture> LoadFile(const std::filesystem::path& file);
    // Decodes a lazily loaded file now (nothing to do otherwise). False when the pixels
    // are not the file's because its image data did not decode.
    bool Decode() const { return _encoded ? DecodeNow() : !_decodeFailed; }
    // True while a loaded file's pixels are still waiting to be decoded (again).
    bool DecodePending() const { return _encoded != nullptr; }
    // A loaded file that nothing has written keeps its bytes and gives up its decoded pixels
    // once the GPU has them all; they are decoded again, the same, when they are read or sent
    // later (a new context). Pixels read again after that stay (something reads them).
    // A texture that is going to be written (the dirt mask) keeps them through uploads:
    void KeepPixels() { _dropAfterUpload = false; }
    // The caller has read what it needed: a loaded file nothing has written gives up its
    // decoded pixels now, or at its first upload when GL waits to get them.
    void ReleasePixels();
    // True while the decoded pixels could be given up (loaded, never written, decoded fine).
    bool Droppable() const { return _source && !_encoded && !_decodeFailed; }
    // Writes the pixels as PNG, top row first; false with a log line on failure.
    bool SavePng(const std::filesystem::path& file) const;

    int Width() const { return _width; }
    int Height() const { return _height; }

    // Out-of-range reads give transparent black; out-of-range writes are ignored.
    glm::vec4 GetPixel(int x, int y) const;
    void SetPixel(int x, int y, glm::vec4 rgba);  // components clamped to 0..1, rounded
    Rgba8 GetPixel8(int x, int y) const;
    void SetPixel8(int x, int y, Rgba8 rgba);

    // Whole-texture block copies, width * height RGBA8 texels, bottom row first. The
    // reference lasts until the next write, upload or ReleasePixels.
    const std::vector<std::uint8_t>& GetPixels() const {
        Decode();
        return _pixels;
    }
    // False (and nothing changes) when the size does not match.
    bool SetPixels(const std::vector<std::uint8_t>& rgba);
    // Copies every texel of a texture of the same size; false otherwise.
    bool CopyPixelsFrom(const Texture& other);
    // Copies the rectangle `from` of `src` (may be this texture) to (toX, toY), clipped to
    // both textures; false when nothing is left after clipping.
    bool CopyRect(const Texture& src, TexelRect from, int toX, int toY);
    void Fill(Rgba8 rgba);
    std::uint8_t* Data() {  // raw access: call MarkChanged after
        Decode();
        _source.reset();  // written from now on
        return _pixels.data();
    }
    void MarkChanged(TexelRect rect);

    TextureFilter Filter() const { return _filter; }
    TextureWrap Wrap() const { return _wrap; }
    void SetFilter(TextureFilter f);
    void SetWrap(TextureWrap w);

    // Changed rectangle since the last upload (the whole texture before the first).
    TexelRect Dirty() const { return _dirty; }
    bool NeverUploaded() const { return !_uploadedOnce; }
    // Sends the changed rectangle (glTexSubImage2D) when GL is current; always resets it.
    void Upload();
    void Apply() { Upload(); }  // the name painting code uses

    // Counters for tests and benchmarks.
    long long UploadCount() const { return _uploads; }
    long long TexelsSent() const { return _texelsSent; }
    const TexelRect& LastUpload() const { return _lastUpload; }

    // GL name, creating and uploading as needed; 0 without a GL context.
    unsigned GlHandle();
    // Drop the GL object (the context is going away); the next upload sends everything.
    void ReleaseGl();

    // The GL side is reachable through a process-wide switch set by the Renderer once a
    // context exists; headless code never touches GL.
    static void SetGlAvailable(bool available);
    static bool GlAvailable();

  private:
    // A PNG file's bytes, kept until its pixels are needed; copies of a texture share them.
    struct Encoded {
        std::filesystem::path file;
        std::string bytes;
    };
    Texture(int width, int height, std::shared_ptr<const Encoded> encoded);
    bool DecodeNow(bool forUpload = false) const;
    void DropEncoded();  // every texel is about to be overwritten
    void DropPixels();   // the file's bytes can give them again
    void Touch(int x, int y);
    void ApplySampler();

    int _width;
    int _height;
    // Empty while _encoded waits to be decoded (decoding is a first read, hence mutable).
    mutable std::vector<std::uint8_t> _pixels;
    mutable std::shared_ptr<const Encoded> _encoded;
    mutable bool _decodeFailed = false;
    // The file's bytes while no texel was written since the load (copies share them).
    std::shared_ptr<const Encoded> _source;
    // Whether an upload drops the decoded copy of such a file, and whether it was dropped.
    mutable bool _dropAfterUpload = true;
    mutable bool _dropped = false;
    TexelRect _dirty;
    TexelRect _lastUpload;
    bool _uploadedOnce = false;
    long long _uploads = 0;
    long long _texelsSent = 0;
    TextureFilter _filter = TextureFilter::Linear;
    TextureWrap _wrap = TextureWrap::Clamp;
    bool _samplerChanged = true;
    unsigned _gl = 0;
    unsigned _glGeneration = 0;  // context the GL name belongs to
};

}  // namespace engine
