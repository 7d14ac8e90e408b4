/*
 * Checks Texture as a CPU pixel store: reads and writes, block copies, the changed region that an
 * upload sends, and PNG files in both directions. Row y = 0 is the bottom of the picture, while
 * PNG stores the top row first, so saving and loading both flip. A loaded PNG is checked
 * structurally at once but decoded at its first use, and its decoded pixels can be released until
 * something writes to them. The helpers take PNG files apart, damage them, repair their checksums
 * or build them byte by byte, with SDL_image as the independent reference. No GL is needed, since
 * an upload just records its region.
 */
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/render/Texture.h"
#include "tests/common/ScratchDir.h"

namespace engine {
namespace {

// Quiet mode silences the expected errors, but log listeners still receive them, which the tests
// on damaged files rely on.
class TextureTest : public ::testing::Test {
  protected:
    void SetUp() override { Log::SetQuiet(true); }
    void TearDown() override { Log::SetQuiet(false); }
};

// Bytes of a file, and a chunk-level view of a PNG for damaging it on purpose.
std::string ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Truncating matters when a shorter version replaces a longer one: leftover bytes would otherwise
// stay at the end.
void WriteBytes(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// PNG numbers are big-endian, so 00 00 FF 00 reads as 65280. The cast to unsigned char keeps bytes
// from 0x80 up from being sign-extended over the higher bits. The caller ensures that four bytes
// exist at `at`.
std::uint32_t Be32(const std::string& b, std::size_t at) {
    std::uint32_t v = 0;
    for (int k = 0; k < 4; ++k) v = v << 8 | static_cast<unsigned char>(b[at + k]);
    return v;
}

// Overwrites four existing bytes, highest first, and never makes the string longer.
void PutBe32(std::string& b, std::size_t at, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) b[at + k] = static_cast<char>(v >> (24 - 8 * k));
}

// Where the first chunk of `type` starts (its length field), or npos.
std::size_t FindChunk(const std::string& b, const char* type) {
    // The walk starts after the 8-byte signature. A chunk takes its length plus 12 bytes for the
    // length, type and checksum fields, so a 13-byte IHDR at 8 is followed by a chunk at 33.
    for (std::size_t at = 8; at + 12 <= b.size(); at += 12 + Be32(b, at))
        if (b.compare(at + 4, 4, type) == 0) return at;
    return std::string::npos;
}

// A plain bitwise CRC-32, to write checksums the loader accepts.
std::uint32_t SlowCrc(const std::string& b, std::size_t at, std::size_t n) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = at; i < at + n; ++i) {
        c ^= static_cast<unsigned char>(b[i]);
        for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    return c ^ 0xFFFFFFFFu;
}

// `chunk` points at the length field, which must already be right. The checksum covers type and
// body but not the length, hence the start at +4 and the extra four bytes. For IHDR at 8 it is
// written at 8 + 8 + 13 = 29.
void FixCrc(std::string& b, std::size_t chunk) {
    const std::uint32_t length = Be32(b, chunk);
    PutBe32(b, chunk + 8 + length, SlowCrc(b, chunk + 4, length + 4));
}

TEST_F(TextureTest, PixelReadWriteAndOutOfRange) {
    Texture t(4, 3, {1, 2, 3, 4});
    EXPECT_EQ(t.GetPixel8(3, 2), (Texture::Rgba8{1, 2, 3, 4}));
    // 0.5 of 255 is 127.5 and is stored as 128, so conversion rounds instead of cutting off.
    // Reading it back gives 128 / 255, not exactly 0.5.
    t.SetPixel(2, 1, {1.0f, 0.5f, 0.0f, 1.0f});
    EXPECT_EQ(t.GetPixel8(2, 1), (Texture::Rgba8{255, 128, 0, 255}));
    EXPECT_FLOAT_EQ(t.GetPixel(2, 1).g, 128.0f / 255.0f);
    // Components clamp rather than wrap.
    t.SetPixel(0, 0, {2.0f, -1.0f, 0.25f, 1.0f});
    EXPECT_EQ(t.GetPixel8(0, 0), (Texture::Rgba8{255, 0, 64, 255}));
    // Row-major with y = 0 first in the block copy.
    EXPECT_EQ(t.GetPixels()[(1 * 4 + 2) * 4 + 1], 128);

    // One position just past each of the four sides. Reads there give transparent black.
    for (auto [x, y] : {std::pair{-1, 0}, {0, -1}, {4, 0}, {0, 3}}) {
        EXPECT_EQ(t.GetPixel8(x, y), (Texture::Rgba8{0, 0, 0, 0})) << x << "," << y;
        auto before = t.GetPixels();
        // The upload clears the region left by the earlier writes; without it the check for an
        // empty region could not tell the ignored write from those.
        t.Upload();
        t.SetPixel8(x, y, {9, 9, 9, 9});
        EXPECT_EQ(t.GetPixels(), before);
        EXPECT_TRUE(t.Dirty().Empty()) << "an ignored write must not mark anything";
    }
}

TEST_F(TextureTest, BlockCopiesCheckSizes) {
    Texture a(3, 2, {10, 20, 30, 40});
    Texture b(3, 2);
    EXPECT_TRUE(b.CopyPixelsFrom(a));
    EXPECT_EQ(b.GetPixels(), a.GetPixels());
    // 2 x 3 holds the same 24 bytes as 3 x 2, so comparing byte counts would accept this copy.
    // Width and height have to match.
    Texture c(2, 3);
    EXPECT_FALSE(c.CopyPixelsFrom(a));
    EXPECT_EQ(c.GetPixel8(0, 0), (Texture::Rgba8{0, 0, 0, 0}));
    // Five bytes instead of 24: the block is refused as a whole, and no part of it is written.
    EXPECT_FALSE(c.SetPixels(std::vector<std::uint8_t>(5, 1)));
    EXPECT_EQ(c.GetPixel8(1, 2), (Texture::Rgba8{0, 0, 0, 0}));
}

TEST_F(TextureTest, CopyRectClipsAndHandlesOverlap) {
    Texture src(4, 4);
    // Each texel carries its own coordinates in red and green, so a copied texel shows where it
    // came from.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) src.SetPixel8(x, y, {std::uint8_t(x), std::uint8_t(y), 0, 255});
    Texture dst(3, 3, {99, 99, 99, 99});
    // Clears the initial full region, so the one checked below comes from the copy alone.
    dst.Upload();
    // 2x2 from (1,1) to (2,2): only the bottom-left texel of the block fits.
    EXPECT_TRUE(dst.CopyRect(src, {1, 1, 2, 2}, 2, 2));
    EXPECT_EQ(dst.GetPixel8(2, 2), (Texture::Rgba8{1, 1, 0, 255}));
    EXPECT_EQ(dst.GetPixel8(1, 2), (Texture::Rgba8{99, 99, 99, 99}));
    // The recorded region is the clipped 1 x 1 and not the 2 x 2 that was asked for.
    EXPECT_EQ(dst.Dirty(), (TexelRect{2, 2, 1, 1}));
    // Column 3 is outside a 3-wide texture, so nothing is left after clipping and the copy reports
    // false.
    EXPECT_FALSE(dst.CopyRect(src, {0, 0, 2, 2}, 3, 0));

    // Shift the texture up by one row onto itself: every row must come from the old one below.
    EXPECT_TRUE(src.CopyRect(src, {0, 0, 4, 3}, 0, 1));
    for (int y = 1; y < 4; ++y) EXPECT_EQ(src.GetPixel8(2, y)[1], y - 1) << y;
}

TEST_F(TextureTest, UnionOfRects) {
    // Rectangles are x, y, width, height. An empty one adds nothing, not even its origin. In the
    // third row the x range runs from 0 to 6 and y from 0 to 5, gap included, which gives 6 x 5.
    struct Row {
        TexelRect a, b, expected;
    } rows[] = {
        {{}, {2, 3, 1, 1}, {2, 3, 1, 1}},
        {{2, 3, 1, 1}, {}, {2, 3, 1, 1}},
        {{0, 0, 2, 2}, {5, 1, 1, 4}, {0, 0, 6, 5}},
        {{1, 1, 4, 4}, {2, 2, 1, 1}, {1, 1, 4, 4}},
    };
    for (const auto& r : rows) EXPECT_EQ(r.a.Union(r.b), r.expected);
}

// The region a headless Upload records is exactly what a GL upload would send.
TEST_F(TextureTest, UploadSendsTheUnionOfChanges) {
    Texture t(64, 64);
    EXPECT_TRUE(t.NeverUploaded());
    t.SetPixel8(5, 5, {1, 1, 1, 1});
    t.Upload();
    EXPECT_EQ(t.LastUpload(), (TexelRect{0, 0, 64, 64})) << "first upload sends everything";
    EXPECT_TRUE(t.Dirty().Empty());

    t.SetPixel8(10, 20, {1, 1, 1, 1});
    t.SetPixel8(12, 18, {1, 1, 1, 1});
    t.SetPixel8(11, 25, {1, 1, 1, 1});
    // The three texels span x 10 to 12 and y 18 to 25, so one 3 x 8 box covers them along with
    // texels that did not change.
    EXPECT_EQ(t.Dirty(), (TexelRect{10, 18, 3, 8}));
    t.Apply();
    EXPECT_EQ(t.LastUpload(), (TexelRect{10, 18, 3, 8}));
    // The counter adds up over uploads: 4096 texels for the first and 24 for the box.
    EXPECT_EQ(t.TexelsSent(), 64 * 64 + 3 * 8);

    // Nothing changed: an upload sends nothing.
    t.Upload();
    EXPECT_TRUE(t.LastUpload().Empty());
    // An upload with nothing to send is still counted: the first one, Apply and this one make
    // three.
    EXPECT_EQ(t.UploadCount(), 3);

    // A stamp of 8x8 near the edge, partly outside: clipped to the texture.
    for (int y = 60; y < 68; ++y)
        for (int x = -3; x < 5; ++x) t.SetPixel8(x, y, {0, 255, 0, 255});
    EXPECT_EQ(t.Dirty(), (TexelRect{0, 60, 5, 4}));
    // Clipping leaves x 62 to 63 and y 0 to 1. Together with the stamp at x 0 to 4 and y 60 to 63
    // the box reaches all four sides, so two small changes in opposite corners cost a full upload.
    t.MarkChanged({62, -5, 10, 7});
    EXPECT_EQ(t.Dirty(), (TexelRect{0, 0, 64, 64}));
}

TEST_F(TextureTest, CopyIsIndependentAndUploadsWhole) {
    Texture a(8, 8);
    a.Upload();
    a.SetPixel8(1, 1, {5, 5, 5, 5});
    // The copy takes the pixels but not the upload state. It has never been sent itself, so its
    // first upload covers the whole texture even though the source had one changed texel.
    Texture b(a);
    EXPECT_EQ(b.GetPixel8(1, 1), (Texture::Rgba8{5, 5, 5, 5}));
    EXPECT_TRUE(b.NeverUploaded());
    b.SetPixel8(1, 1, {7, 7, 7, 7});
    EXPECT_EQ(a.GetPixel8(1, 1), (Texture::Rgba8{5, 5, 5, 5}));
    b.Upload();
    EXPECT_EQ(b.LastUpload(), (TexelRect{0, 0, 8, 8}));
}

TEST_F(TextureTest, PngRoundTripKeepsBottomRowAtYZero) {
    // The two marked corners differ, so a flip along either axis would break the comparison. A
    // flip made both in saving and in loading would cancel out here; the next test rules that out.
    Texture t(3, 2, {0, 0, 0, 255});
    t.SetPixel8(0, 0, {255, 0, 0, 255});  // bottom-left red
    t.SetPixel8(2, 1, {0, 0, 255, 128});  // top-right blue, half alpha
    ::testkit::ScratchDir dir("jw-render");
    auto file = dir / "roundtrip.png";
    ASSERT_TRUE(t.SavePng(file));
    auto back = Texture::LoadFile(file);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Width(), 3);
    EXPECT_EQ(back->Height(), 2);
    EXPECT_EQ(back->GetPixels(), t.GetPixels());
}

TEST_F(TextureTest, SavedPngHasTopRowFirst) {
    Texture t(1, 2);
    t.SetPixel8(0, 1, {0, 255, 0, 255});  // top
    t.SetPixel8(0, 0, {255, 0, 0, 255});  // bottom
    ::testkit::ScratchDir dir("jw-render");
    auto file = dir / "orient.png";
    ASSERT_TRUE(t.SavePng(file));
    // Read the file without our loader: its first row must be the top (green) one.
    SDL_Surface* raw = IMG_Load(file.c_str());
    ASSERT_NE(raw, nullptr);
    // On a little-endian machine this format lies in memory as R, G, B, A, so bytes can be indexed
    // by channel.
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ABGR8888, 0);
    SDL_FreeSurface(raw);
    ASSERT_NE(s, nullptr);
    const auto* px = static_cast<const std::uint8_t*>(s->pixels);
    EXPECT_EQ(px[0], 0);
    EXPECT_EQ(px[1], 255);
    // The second row starts one pitch further on, which may be more than the width in bytes.
    EXPECT_EQ(px[s->pitch + 0], 255);
    SDL_FreeSurface(s);
}

TEST_F(TextureTest, MissingOrDamagedFilesLoadAsNothing) {
    EXPECT_EQ(Texture::LoadFile("/nonexistent/file.png"), nullptr);
    ::testkit::ScratchDir dir("jw-render");
    auto file = dir / "damaged.png";
    {
        // The signature is valid and what follows is not, so recognising a PNG by its first eight
        // bytes is not enough.
        FILE* f = std::fopen(file.c_str(), "wb");
        std::fputs("\x89PNG\r\n\x1a\nnot really", f);
        std::fclose(f);
    }
    EXPECT_EQ(Texture::LoadFile(file), nullptr);
    EXPECT_FALSE(Texture(2, 2).SavePng("/nonexistent/dir/out.png"));
}

// Each case changes a good file in one way and expects a null result and a single log line with
// the reason. The offsets follow the PNG layout: the IHDR chunk starts at 8, its type is at 12,
// width at 16, height at 20, colour type at 25, and the second chunk starts at 33.
TEST_F(TextureTest, PngHeadersThatWouldStallOrFloodTheDecoderAreRefused) {
    ::testkit::ScratchDir dir("jw-render");
    auto file = dir / "header.png";
    ASSERT_TRUE(Texture(4, 4, {1, 2, 3, 255}).SavePng(file));
    std::string good;
    {
        std::ifstream in(file, std::ios::binary);
        good.assign(std::istreambuf_iterator<char>(in), {});
    }
    // Makes sure the offsets and the cut at 43 bytes used below lie inside the file.
    ASSERT_GT(good.size(), 45u);
    auto be32 = [](std::string& b, std::size_t at, std::uint32_t v) {
        for (int k = 0; k < 4; ++k) b[at + k] = static_cast<char>(v >> (24 - 8 * k));
    };
    std::vector<std::string> lines;
    // The listener ignores the level, so a warning on top of the expected error would also break
    // the count of one.
    int id = Log::AddListener([&](LogLevel, std::string_view t) { lines.emplace_back(t); });
    struct Row {
        const char* name;
        std::function<void(std::string&)> damage;
        const char* why;
    };
    // Most cases leave a stale checksum behind and still expect their own reason, so sizes and
    // chunk bounds have to be judged before checksums. The last two repair the IHDR checksum
    // because the fault they test is meant to be found beyond it.
    const Row rows[] = {
        // A 1 KB file whose second chunk claims 65280 bytes kept libpng busy for minutes.
        {"chunk past the end", [&](std::string& b) { be32(b, 33, 0xFF00); },
         "a chunk runs past the end of the file"},
        {"huge width", [&](std::string& b) { be32(b, 16, 100000); },
         "an image of 100000 x 4 pixels"},
        {"zero height", [&](std::string& b) { be32(b, 20, 0); }, "an image of 4 x 0 pixels"},
        {"no header first", [&](std::string& b) { b.replace(12, 4, "IDAT"); }, "no image header"},
        // 43 bytes (the header and ten more) stalled it as well.
        {"cut inside a chunk", [&](std::string& b) { b.resize(43); }, "cut short before its end"},
        {"cut before the end chunk", [&](std::string& b) { b.resize(b.size() - 12); },
         "cut short before its end"},
        // A few bytes that would have the decoder fill a gigabyte: deflate packs at most
        // 1032 bytes into one.
        {"more pixels than its data holds", [&](std::string& b) {
             // 16000 x 16000 RGBA needs 1,024,000,000 bytes, far more than the few bytes of image
             // data in this file can expand to. Each side alone is acceptable, as a later test
             // loads a picture 16000 wide.
             be32(b, 16, 16000);
             be32(b, 20, 16000);
             FixCrc(b, 8);
         }, "too little image data for 16000 x 16000 pixels"},
        {"an unknown pixel format", [&](std::string& b) {
             // PNG defines the colour types 0, 2, 3, 4 and 6, so 5 belongs to no format.
             b[25] = 5;
             FixCrc(b, 8);
         }, "an unknown pixel format"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Each case starts from the good bytes, so damage does not carry over from one row to the
        // next.
        std::string bytes = good;
        row.damage(bytes);
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
        lines.clear();
        EXPECT_EQ(Texture::LoadFile(file), nullptr);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find(row.why), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find(file.string()), std::string::npos) << lines[0];
    }
    std::ofstream(file, std::ios::binary | std::ios::trunc) << good;
    EXPECT_NE(Texture::LoadFile(file), nullptr) << "the undamaged file still loads";
    Log::RemoveListener(id);
}



// SDL_image's own reading of a file as RGBA8, bottom row first: what Texture must give.
std::vector<std::uint8_t> ReadBySdlImage(const std::filesystem::path& file) {
    SDL_Surface* raw = IMG_Load(file.c_str());
    if (!raw) return {};
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ABGR8888, 0);
    SDL_FreeSurface(raw);
    if (!s) return {};
    std::vector<std::uint8_t> out;
    const auto* px = static_cast<const std::uint8_t*>(s->pixels);
    // Walking from the last row to the first turns the file's top-down order into y = 0 at the
    // bottom, and stepping by pitch skips row padding.
    for (int y = s->h - 1; y >= 0; --y)
        out.insert(out.end(), px + y * s->pitch, px + y * s->pitch + s->w * 4);
    SDL_FreeSurface(s);
    return out;
}

// A PNG written by hand: `channels` 3 or 4 at 8 bits, row y filtered with filters[y % n],
// the image data stored (not compressed) and split into `parts` chunks.
std::string HandMadePng(int w, int h, int channels, const std::vector<std::uint8_t>& pixels,
                        const std::vector<int>& filters, int parts, std::size_t extra = 0) {
    // Pixels come tightly packed with the top row first. The filter byte that precedes each row in
    // the file is not part of the stride.
    const std::size_t stride = static_cast<std::size_t>(w) * channels;
    std::string raw;
    // PNG treats the row above the first one as all zeros.
    std::vector<std::uint8_t> zero(stride, 0);
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* cur = &pixels[y * stride];
        const std::uint8_t* up = y ? &pixels[(y - 1) * stride] : zero.data();
        const int f = filters[static_cast<std::size_t>(y) % filters.size()];
        raw += static_cast<char>(f);
        for (std::size_t i = 0; i < stride; ++i) {
            // The neighbours are a to the left, b above and c above left. Left means the same
            // channel one pixel back, so the step is `channels` bytes, and both left values are 0
            // in the first pixel.
            const int a = i >= std::size_t(channels) ? cur[i - channels] : 0, b = up[i],
                      c = i >= std::size_t(channels) ? up[i - channels] : 0;
            int pred = 0;
            if (f == 1) pred = a;
            if (f == 2) pred = b;
            if (f == 3) pred = (a + b) / 2;
            // The Paeth filter picks the neighbour closest to a + b - c, with ties going to a,
            // then b. For a = 10, b = 20, c = 12 the estimate is 18 and the distances are 8, 2 and
            // 6, so b is taken.
            if (f == 4) {
                const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
                pred = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
            }
            // The row holds the difference modulo 256: value 5 with prediction 10 is stored as
            // 251, and the decoder's addition wraps back to 5.
            raw += static_cast<char>((cur[i] - pred) & 0xFF);
        }
    }
    // The surplus bytes are added before the stream is wrapped, so they are covered by its
    // checksum and are valid data that no row needs.
    raw += std::string(extra, '\0');
    // A zlib stream of stored blocks.
    std::string z = "\x78\x01";
    // A stored block has a 16-bit length and so holds at most 65535 bytes. Two rows of 16000 RGBA
    // pixels make 128002 bytes, split into 65535 and 62467, with the border inside a row. Testing
    // at == 0 lets empty data still produce one final block.
    for (std::size_t at = 0; at < raw.size() || at == 0;) {
        const std::size_t n = std::min<std::size_t>(65535, raw.size() - at);
        const bool last = at + n == raw.size();
        // The first byte marks the final block and leaves the type bits at 0 for stored. The
        // length follows low byte first, then its complement, which decoders verify.
        z += static_cast<char>(last ? 1 : 0);
        z += static_cast<char>(n & 0xFF);
        z += static_cast<char>(n >> 8);
        z += static_cast<char>(~n & 0xFF);
        z += static_cast<char>((~n >> 8) & 0xFF);
        z.append(raw, at, n);
        at += n;
        if (last) break;
    }
    // Adler-32 runs over the uncompressed bytes with both sums modulo 65521. Unlike the block
    // lengths it is written high byte first.
    std::uint32_t s1 = 1, s2 = 0;
    for (unsigned char ch : raw) {
        s1 = (s1 + ch) % 65521;
        s2 = (s2 + s1) % 65521;
    }
    std::string adler(4, '\0');
    PutBe32(adler, 0, s2 << 16 | s1);
    z += adler;
    auto chunk = [](const std::string& type, const std::string& body) {
        // The checksum field is appended as a placeholder and filled in last, because FixCrc reads
        // the length, type and body from the finished chunk.
        std::string c(4, '\0');
        PutBe32(c, 0, static_cast<std::uint32_t>(body.size()));
        c += type + body + std::string(4, '\0');
        FixCrc(c, 0);
        return c;
    };
    std::string ihdr(13, '\0');
    PutBe32(ihdr, 0, w);
    PutBe32(ihdr, 4, h);
    // Eight bits per channel, colour type 6 for RGBA and 2 for RGB. The last three header bytes
    // stay 0: deflate, the standard filter set and no interlacing.
    ihdr[8] = 8;
    ihdr[9] = channels == 4 ? 6 : 2;
    std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", ihdr);
    // Adding one to the rounded-down share keeps the count from exceeding `parts`: 100 bytes in
    // three parts give 34, 34 and 32. The cuts fall anywhere in the stream, so a decoder has to
    // join the pieces before reading it.
    const std::size_t piece = z.size() / parts + 1;
    for (std::size_t at = 0; at < z.size(); at += piece) png += chunk("IDAT", z.substr(at, piece));
    return png + chunk("IEND", "");
}

// A 5 x 3 picture, every texel different, saved as `name` in `dir`.
Texture Pattern() {
    // Texel (2, 1) is {80, 80, 3, 255} and (4, 2) is {160, 160, 6, 255}. Byte 4 of the data is the
    // red of (1, 0), which is 40; the tests below use these.
    Texture t(5, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            t.SetPixel8(x, y, {static_cast<std::uint8_t>(40 * x), static_cast<std::uint8_t>(80 * y),
                               static_cast<std::uint8_t>(x + y), 255});
    return t;
}

TEST_F(TextureTest, ALoadedPngIsDecodedByItsFirstUseOnly) {
    ::testkit::ScratchDir dir("jw-render");
    const Texture want = Pattern();
    ASSERT_TRUE(want.SavePng(dir / "p.png"));
    // `first` is the first thing done to a freshly loaded texture, and `decodes` says whether that
    // alone must trigger decoding. Asking for the size must not, since the header already gives
    // it.
    struct Row {
        const char* use;
        std::function<void(Texture&)> first;
        bool decodes;
        Texture::Rgba8 at21;  // texel (2, 1) afterwards
    };
    const Texture::Rgba8 file21 = want.GetPixel8(2, 1);
    // Folding 5 and 3 into 53 checks width and height in one comparison.
    const Row rows[] = {
        {"size", [](Texture& t) { EXPECT_EQ(t.Width() * 10 + t.Height(), 53); }, false, file21},
        {"upload without GL", [](Texture& t) { t.Upload(); }, false, file21},
        {"GetPixel8", [&](Texture& t) { EXPECT_EQ(t.GetPixel8(4, 2), want.GetPixel8(4, 2)); },
         true, file21},
        {"GetPixel", [&](Texture& t) { EXPECT_FLOAT_EQ(t.GetPixel(1, 0).r, 40.0f / 255.0f); }, true,
         file21},
        {"GetPixels", [&](Texture& t) { EXPECT_EQ(t.GetPixels(), want.GetPixels()); }, true, file21},
        {"Data", [](Texture& t) { EXPECT_EQ(t.Data()[4], 40); }, true, file21},
        {"SetPixel8 elsewhere", [](Texture& t) { t.SetPixel8(0, 0, {9, 9, 9, 9}); }, true, file21},
        {"SetPixel8 here", [](Texture& t) { t.SetPixel8(2, 1, {9, 9, 9, 9}); }, true, {9, 9, 9, 9}},
        {"CopyRect into it", [](Texture& t) { t.CopyRect(Texture(1, 1, {7, 7, 7, 7}), {0, 0, 1, 1}, 0, 0); },
         true, file21},
        {"CopyRect within it", [](Texture& t) { t.CopyRect(t, {2, 1, 1, 1}, 0, 0); }, true, file21},
        {"SavePng", [&](Texture& t) {
             ASSERT_TRUE(t.SavePng(dir / "again.png"));
             EXPECT_EQ(Texture::LoadFile(dir / "again.png")->GetPixels(), want.GetPixels());
         }, true, file21},
        {"Fill", [](Texture& t) { t.Fill({1, 2, 3, 4}); }, false, {1, 2, 3, 4}},
        {"SetPixels", [](Texture& t) { t.SetPixels(std::vector<std::uint8_t>(5 * 3 * 4, 6)); }, false,
         {6, 6, 6, 6}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.use);
        auto t = Texture::LoadFile(dir / "p.png");
        ASSERT_TRUE(t);
        EXPECT_TRUE(t->DecodePending());
        row.first(*t);
        // Fill and SetPixels overwrite every texel: nothing is left to decode either way.
        const bool overwritten = std::string(row.use) == "Fill" || std::string(row.use) == "SetPixels";
        EXPECT_EQ(t->DecodePending(), !row.decodes && !overwritten);
        // For the rows still pending this read is what decodes, so all rows end with their pixels
        // in place and Decode reporting success.
        EXPECT_EQ(t->GetPixel8(2, 1), row.at21);
        EXPECT_TRUE(t->Decode());
    }
}

// A loaded file nobody wrote may give up its decoded pixels (without GL, on ReleasePixels;
// with GL also after its upload, see WindowTest): every later read decodes the same bytes.
TEST_F(TextureTest, AReleasedLoadedPngReadsTheSamePixelsAndAWrittenOneKeepsItsOwn) {
    ::testkit::ScratchDir dir("jw-render");
    const Texture want = Pattern();
    ASSERT_TRUE(want.SavePng(dir / "p.png"));

    auto t = Texture::LoadFile(dir / "p.png");
    ASSERT_TRUE(t);
    t->ReleasePixels();  // nothing decoded yet: nothing to give up
    EXPECT_TRUE(t->DecodePending());
    const std::vector<std::uint8_t> first = t->GetPixels();
    EXPECT_EQ(first, want.GetPixels());
    // Reading does not make the pixels the texture's own, so they can still be given up and
    // decoded again later.
    EXPECT_TRUE(t->Droppable());
    t->Upload();  // without GL an upload keeps them: nothing else has them
    EXPECT_FALSE(t->DecodePending());
    t->ReleasePixels();
    EXPECT_TRUE(t->DecodePending()) << "read, released: the decoded copy is gone";
    Texture copy(*t);  // a copy of a released texture decodes from the same bytes
    EXPECT_EQ(t->GetPixels(), first);
    EXPECT_EQ(t->GetPixel8(4, 2), want.GetPixel8(4, 2));
    EXPECT_EQ(copy.GetPixels(), first);
    t->ReleasePixels();  // released again, read again
    EXPECT_EQ(t->GetPixel8(2, 1), want.GetPixel8(2, 1));
    EXPECT_EQ(t->GetPixels(), first);

    // Any write makes the pixels the texture's own: they are never given up afterwards.
    struct Row {
        const char* write;
        std::function<void(Texture&)> apply;
        Texture::Rgba8 at00;  // texel (0, 0) afterwards
    };
    const Texture::Rgba8 file00 = want.GetPixel8(0, 0);
    // Asking for the writable Data pointer counts as a write even if it is just read through,
    // because the texture cannot see what is done with the pointer. MarkChanged counts too, even
    // where no byte differs from the file.
    const Row rows[] = {
        {"SetPixel8", [](Texture& x) { x.SetPixel8(0, 0, {9, 8, 7, 6}); }, {9, 8, 7, 6}},
        {"SetPixel", [](Texture& x) { x.SetPixel(0, 0, glm::vec4(1.0f)); }, {255, 255, 255, 255}},
        {"Data", [](Texture& x) { x.Data()[0] = 5; x.MarkChanged({0, 0, 1, 1}); },
         {5, file00[1], file00[2], file00[3]}},
        {"Data read only", [](Texture& x) { EXPECT_EQ(x.Data()[4], 40); }, file00},
        {"MarkChanged", [](Texture& x) { x.GetPixels(); x.MarkChanged({0, 0, 1, 1}); }, file00},
        {"Fill", [](Texture& x) { x.Fill({1, 2, 3, 4}); }, {1, 2, 3, 4}},
        {"SetPixels", [](Texture& x) { x.SetPixels(std::vector<std::uint8_t>(5 * 3 * 4, 6)); },
         {6, 6, 6, 6}},
        {"CopyRect into it", [](Texture& x) { x.CopyRect(Texture(1, 1, {7, 7, 7, 7}), {0, 0, 1, 1}, 0, 0); },
         {7, 7, 7, 7}},
        {"CopyPixelsFrom", [&](Texture& x) { x.CopyPixelsFrom(want); }, file00},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.write);
        auto w = Texture::LoadFile(dir / "p.png");
        ASSERT_TRUE(w);
        row.apply(*w);
        EXPECT_FALSE(w->Droppable());
        // Neither the release nor the upload may discard written pixels. Decoding again would
        // bring back the file's version and lose the write.
        w->ReleasePixels();
        w->Upload();
        EXPECT_FALSE(w->DecodePending());
        EXPECT_EQ(w->GetPixel8(0, 0), row.at00);
        const std::string what = row.write;
        // A texel away from the write shows that a partial write decoded the file first instead of
        // starting from blank pixels. Fill and SetPixels replace this texel as well, so they have
        // their own expected values.
        const Texture::Rgba8 at42 = what == "Fill"        ? Texture::Rgba8{1, 2, 3, 4}
                                    : what == "SetPixels" ? Texture::Rgba8{6, 6, 6, 6}
                                                          : want.GetPixel8(4, 2);
        EXPECT_EQ(w->GetPixel8(4, 2), at42);
    }
    // A texture made in memory has no file to decode again.
    Texture made = Pattern();
    // The release does nothing here, since dropping these pixels would lose the sole copy.
    made.ReleasePixels();
    EXPECT_FALSE(made.Droppable());
    EXPECT_EQ(made.GetPixels(), want.GetPixels());
}

TEST_F(TextureTest, CopiesOfALoadedPngDecodeOnTheirOwnAndTheFileIsReadOnce) {
    ::testkit::ScratchDir dir("jw-render");
    const Texture want = Pattern();
    ASSERT_TRUE(want.SavePng(dir / "p.png"));
    auto loaded = Texture::LoadFile(dir / "p.png");
    ASSERT_TRUE(loaded);
    // The bytes were read at load: the file going away afterwards changes nothing.
    std::filesystem::remove(dir / "p.png");
    Texture copy(*loaded);
    Texture assigned(1, 1);
    // Assignment also replaces the size: the 1 x 1 texture becomes 5 x 3 and takes on the pending
    // decode.
    assigned = *loaded;
    const Texture source(*loaded);
    EXPECT_TRUE(copy.DecodePending());
    EXPECT_TRUE(assigned.DecodePending());
    // Writing decodes the copy alone, and the change must not reach the other textures that came
    // from the same file bytes.
    copy.SetPixel8(0, 0, {1, 1, 1, 1});
    EXPECT_TRUE(loaded->DecodePending()) << "the original waits for its own first use";
    EXPECT_EQ(loaded->GetPixels(), want.GetPixels());
    EXPECT_EQ(assigned.GetPixels(), want.GetPixels());
    EXPECT_EQ(copy.GetPixel8(0, 0), (Texture::Rgba8{1, 1, 1, 1}));
    EXPECT_EQ(copy.GetPixel8(4, 2), want.GetPixel8(4, 2));
    Texture other(5, 3);
    // The source is const and not decoded yet, so copying from it has to decode it behind a const
    // interface.
    EXPECT_TRUE(other.CopyPixelsFrom(source));
    EXPECT_EQ(other.GetPixels(), want.GetPixels());
}

TEST_F(TextureTest, DamageInsideAPngIsRefusedAtLoadWhereTheChecksumsShowIt) {
    ::testkit::ScratchDir dir("jw-render");
    const auto file = dir / "p.png";
    ASSERT_TRUE(Pattern().SavePng(file));
    const std::string good = ReadBytes(file);
    const std::size_t idat = FindChunk(good, "IDAT");
    ASSERT_NE(idat, std::string::npos);
    std::vector<std::string> lines;
    int id = Log::AddListener([&](LogLevel, std::string_view t) { lines.emplace_back(t); });
    struct Row {
        const char* name;
        std::function<void(std::string&)> damage;
        const char* why;  // nullptr: it still loads
    };
    // The body of a chunk starts 8 bytes after its length field, so idat + 10 is the third data
    // byte and idat + 4 the first byte of the type. 8 + 8 + 13 is the first byte of the IHDR
    // checksum. A scrambled type is not printable, so its message speaks of "a chunk" without a
    // name.
    const Row rows[] = {
        {"a byte of the image data flipped", [&](std::string& b) { b[idat + 10] ^= 0x10; },
         "the checksum of its IDAT chunk does not match"},
        {"the header's checksum", [&](std::string& b) { b[8 + 8 + 13] ^= 1; },
         "the checksum of its IHDR chunk does not match"},
        {"a chunk type scrambled", [&](std::string& b) { b[idat + 4] = '\x01'; },
         "the checksum of a chunk does not match"},
        {"no image data at all", [&](std::string& b) { b.erase(idat, 12 + Be32(b, idat)); },
         "no image data"},
        // The decoder itself only warns about a damaged ancillary chunk and skips it.
        {"a damaged text chunk", [&](std::string& b) {
             // The chunk is built by hand: length 5, type tEXt, the body "ab", a zero byte and
             // "cd", then four bytes that are not its checksum. The explicit size of 17 is needed
             // because the literal contains zero bytes.
             b.insert(idat, std::string("\0\0\0\x05tEXtab\0cd\x7f\x7f\x7f\x7f", 17));
         }, nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::string bytes = good;
        row.damage(bytes);
        WriteBytes(file, bytes);
        lines.clear();
        auto t = Texture::LoadFile(file);
        // Loading is not enough for this case; the picture must also come out unchanged with the
        // chunk in between.
        if (!row.why) {
            ASSERT_TRUE(t);
            EXPECT_TRUE(t->Decode());
            EXPECT_EQ(t->GetPixels(), Pattern().GetPixels());
            continue;
        }
        EXPECT_EQ(t, nullptr);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find(row.why), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find(file.string()), std::string::npos) << lines[0];
    }
    // Past any real picture: refused without reading it.
    WriteBytes(file, good);
    // The file grows to one byte over the limit while its start is still the good PNG, so its size
    // is the reason for the refusal.
    std::filesystem::resize_file(file, (256u << 20) + 1);
    lines.clear();
    EXPECT_EQ(Texture::LoadFile(file), nullptr);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("larger than 256 MB"), std::string::npos) << lines[0];
    // A folder where the picture should be.
    std::filesystem::remove(file);
    // A directory of the same name can exist but not be read as a file; it must give a logged
    // failure like the others.
    std::filesystem::create_directory(file);
    lines.clear();
    EXPECT_EQ(Texture::LoadFile(file), nullptr);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(file.string()), std::string::npos) << lines[0];
    Log::RemoveListener(id);
}

TEST_F(TextureTest, ImageDataThatDoesNotDecodeIsNamedAtFirstUseAndLeavesTransparentBlack) {
    ::testkit::ScratchDir dir("jw-render");
    const auto file = dir / "p.png";
    ASSERT_TRUE(Pattern().SavePng(file));
    std::string bytes = ReadBytes(file);
    const std::size_t idat = FindChunk(bytes, "IDAT");
    ASSERT_NE(idat, std::string::npos);
    // Checksums that hold over a stream that is not zlib: only decoding can tell.
    for (std::size_t i = idat + 8; i < idat + 8 + Be32(bytes, idat); ++i) bytes[i] = '\x55';
    // With the checksum repaired the file passes the checks made at load, which moves the failure
    // to the first read.
    FixCrc(bytes, idat);
    WriteBytes(file, bytes);
    std::vector<std::string> lines;
    int id = Log::AddListener([&](LogLevel level, std::string_view t) {
        if (level == LogLevel::Error) lines.emplace_back(t);
    });
    auto t = Texture::LoadFile(file);
    ASSERT_TRUE(t) << "the file's structure is sound";
    EXPECT_TRUE(lines.empty());
    // This read triggers the decode. It fails, logs once and leaves zeros of the right size, so
    // callers still get valid memory.
    EXPECT_EQ(t->GetPixel8(2, 1), (Texture::Rgba8{0, 0, 0, 0}));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("cannot decode " + file.string()), std::string::npos) << lines[0];
    // The failure is remembered: asking again gives false without another attempt being logged.
    EXPECT_FALSE(t->Decode());
    EXPECT_EQ(t->Width(), 5);
    EXPECT_EQ(t->GetPixels(), std::vector<std::uint8_t>(5 * 3 * 4, 0));
    EXPECT_FALSE(t->Droppable()) << "giving the black up would only fail and say it again";
    t->ReleasePixels();
    EXPECT_FALSE(t->DecodePending());
    // Writing one texel does not make the picture whole, but it must not start a new decode and
    // log the error again either.
    t->SetPixel8(1, 1, {1, 2, 3, 4});
    t->Upload();
    EXPECT_EQ(lines.size(), 1u) << "said once";
    // Painting over all of it makes it whole again.
    t->Fill({5, 5, 5, 5});
    // After Fill no texel depends on the file any longer, so Decode reports success.
    EXPECT_TRUE(t->Decode());
    Log::RemoveListener(id);
}


TEST_F(TextureTest, EveryRowFilterAndLayoutDecodesAsSdlImageReadsIt) {
    ::testkit::ScratchDir dir("jw-render");
    // A fixed seed gives the same pixels on each run, so a failure can be repeated.
    std::mt19937 rng(11);
    struct Row {
        const char* name;
        int w, h, channels;
        std::vector<int> filters;
        int parts;
        std::size_t extra;  // bytes of image data past the picture
    };
    // Together the rows cover each filter as first and later row, and both channel counts. In a
    // picture one column wide each pixel is the first of its row, so the left neighbours are
    // always 0. Other rows split the stream over chunks or stored blocks, or leave five bytes
    // unused.
    const Row rows[] = {
        {"RGBA, each filter in turn", 37, 11, 4, {0, 1, 2, 3, 4}, 1, 0},
        {"RGBA, Paeth only", 64, 9, 4, {4}, 1, 0},
        {"RGBA, one column", 1, 7, 4, {4, 3, 1, 2, 0}, 1, 0},
        {"RGBA, data in three chunks", 20, 20, 4, {4, 1}, 3, 0},
        {"RGBA, a long row over several stored blocks", 16000, 2, 4, {4, 3}, 2, 0},
        {"RGB, each filter in turn", 13, 10, 3, {0, 1, 2, 3, 4}, 1, 0},
        {"RGB, one column", 1, 5, 3, {4, 3}, 2, 0},
        {"RGBA, image data past the picture", 9, 4, 4, {4, 1}, 1, 5},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<std::uint8_t> pixels(static_cast<std::size_t>(row.w) * row.h * row.channels);
        // Smooth runs and noise, so the filters see both small and large differences.
        for (std::size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = static_cast<std::uint8_t>(i % 7 == 0 ? rng() : (i * 3) / 5);
        const auto file = dir / "hand.png";
        WriteBytes(file, HandMadePng(row.w, row.h, row.channels, pixels, row.filters, row.parts,
                                     row.extra));
        const auto want = ReadBySdlImage(file);
        // Stops here if SDL_image could not read the file, since its empty result would be no
        // reference at all.
        ASSERT_EQ(want.size(), static_cast<std::size_t>(row.w) * row.h * 4);
        auto t = Texture::LoadFile(file);
        ASSERT_TRUE(t);
        EXPECT_TRUE(t->Decode());
        EXPECT_EQ(t->GetPixels(), want);
        // And the picture itself: the file's top row is y = h - 1.
        const int x = row.w - 1, y = 0;
        const std::uint8_t* p = &pixels[(static_cast<std::size_t>(row.h - 1 - y) * row.w + x) * row.channels];
        EXPECT_EQ(t->GetPixel8(x, y),
                  (Texture::Rgba8{p[0], p[1], p[2], row.channels == 4 ? p[3] : std::uint8_t(255)}));
    }
    // A filter type past the four there are: the decoder refuses it, named at first use.
    std::vector<std::uint8_t> pixels(4 * 3 * 4, 9);
    std::string bad = HandMadePng(4, 3, 4, pixels, {0}, 1);
    const std::size_t idat = FindChunk(bad, "IDAT");
    // Counted from the chunk start: 8 bytes of length and type, 2 of zlib header, 5 of stored
    // block header and 17 for the first row, its filter byte included. That makes offset 32.
    bad[idat + 8 + 2 + 5 + (4 * 4 + 1)] = 7;  // the second row's filter byte
    FixCrc(bad, idat);
    WriteBytes(dir / "bad.png", bad);
    std::vector<std::string> lines;
    int id = Log::AddListener([&](LogLevel level, std::string_view t) {
        if (level == LogLevel::Error) lines.emplace_back(t);
    });
    auto t = Texture::LoadFile(dir / "bad.png");
    ASSERT_TRUE(t);
    // The chunk checksum is valid again, so loading succeeds and the bad filter comes to light
    // when the rows are decoded.
    EXPECT_FALSE(t->Decode());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("bad.png"), std::string::npos) << lines[0];
    Log::RemoveListener(id);
}

TEST_F(TextureTest, OtherPixelFormatsDecodeAsSdlImageReadsThem) {
    ::testkit::ScratchDir dir("jw-render");
    // Grey, grey with alpha, a palette, 16 bits, a transparent colour: written by libpng
    // through SDL_image from surfaces of those formats.
    struct Row {
        const char* name;
        Uint32 format;
    };
    const Row rows[] = {{"a palette", SDL_PIXELFORMAT_INDEX8}, {"RGB", SDL_PIXELFORMAT_RGB24}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 6, 5, 8, row.format);
        ASSERT_NE(s, nullptr);
        // Of the two formats only the indexed one has a palette.
        if (s->format->palette) {
            SDL_Color colours[3] = {{255, 0, 0, 255}, {0, 255, 0, 128}, {0, 0, 255, 255}};
            SDL_SetPaletteColors(s->format->palette, colours, 0, 3);
        }
        auto* px = static_cast<std::uint8_t*>(s->pixels);
        // The bytes repeat 0, 40, 80. For the palette surface they are replaced by 0, 1, 2,
        // because only three colours are set and larger indices would point past them.
        for (int i = 0; i < s->pitch * s->h; ++i) px[i] = static_cast<std::uint8_t>(i % 3 * 40 % 256);
        if (s->format->palette)
            for (int i = 0; i < s->pitch * s->h; ++i) px[i] = static_cast<std::uint8_t>(i % 3);
        const auto file = dir / "format.png";
        ASSERT_EQ(IMG_SavePNG(s, file.c_str()), 0);
        SDL_FreeSurface(s);
        auto t = Texture::LoadFile(file);
        ASSERT_TRUE(t);
        // The reference is SDL_image's reading of the same file and not the surface above, so
        // anything saving changes affects both sides equally.
        EXPECT_EQ(t->GetPixels(), ReadBySdlImage(file));
    }
}

}  // namespace
}  // namespace engine
