#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/render/Texture.h"
#include "tests/common/ScratchDir.h"

namespace engine {
namespace {

class TextureTest : public ::testing::Test {
  protected:
    void SetUp() override { Log::SetQuiet(true); }
    void TearDown() override { Log::SetQuiet(false); }
};

TEST_F(TextureTest, PixelReadWriteAndOutOfRange) {
    Texture t(4, 3, {1, 2, 3, 4});
    EXPECT_EQ(t.GetPixel8(3, 2), (Texture::Rgba8{1, 2, 3, 4}));
    t.SetPixel(2, 1, {1.0f, 0.5f, 0.0f, 1.0f});
    EXPECT_EQ(t.GetPixel8(2, 1), (Texture::Rgba8{255, 128, 0, 255}));
    EXPECT_FLOAT_EQ(t.GetPixel(2, 1).g, 128.0f / 255.0f);
    // Components clamp rather than wrap.
    t.SetPixel(0, 0, {2.0f, -1.0f, 0.25f, 1.0f});
    EXPECT_EQ(t.GetPixel8(0, 0), (Texture::Rgba8{255, 0, 64, 255}));
    // Row-major with y = 0 first in the block copy.
    EXPECT_EQ(t.GetPixels()[(1 * 4 + 2) * 4 + 1], 128);

    for (auto [x, y] : {std::pair{-1, 0}, {0, -1}, {4, 0}, {0, 3}}) {
        EXPECT_EQ(t.GetPixel8(x, y), (Texture::Rgba8{0, 0, 0, 0})) << x << "," << y;
        auto before = t.GetPixels();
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
    Texture c(2, 3);
    EXPECT_FALSE(c.CopyPixelsFrom(a));
    EXPECT_EQ(c.GetPixel8(0, 0), (Texture::Rgba8{0, 0, 0, 0}));
    EXPECT_FALSE(c.SetPixels(std::vector<std::uint8_t>(5, 1)));
    EXPECT_EQ(c.GetPixel8(1, 2), (Texture::Rgba8{0, 0, 0, 0}));
}

TEST_F(TextureTest, CopyRectClipsAndHandlesOverlap) {
    Texture src(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) src.SetPixel8(x, y, {std::uint8_t(x), std::uint8_t(y), 0, 255});
    Texture dst(3, 3, {99, 99, 99, 99});
    dst.Upload();
    // 2x2 from (1,1) to (2,2): only the bottom-left texel of the block fits.
    EXPECT_TRUE(dst.CopyRect(src, {1, 1, 2, 2}, 2, 2));
    EXPECT_EQ(dst.GetPixel8(2, 2), (Texture::Rgba8{1, 1, 0, 255}));
    EXPECT_EQ(dst.GetPixel8(1, 2), (Texture::Rgba8{99, 99, 99, 99}));
    EXPECT_EQ(dst.Dirty(), (TexelRect{2, 2, 1, 1}));
    EXPECT_FALSE(dst.CopyRect(src, {0, 0, 2, 2}, 3, 0));

    // Shift the texture up by one row onto itself: every row must come from the old one below.
    EXPECT_TRUE(src.CopyRect(src, {0, 0, 4, 3}, 0, 1));
    for (int y = 1; y < 4; ++y) EXPECT_EQ(src.GetPixel8(2, y)[1], y - 1) << y;
}

TEST_F(TextureTest, UnionOfRects) {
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
    EXPECT_EQ(t.Dirty(), (TexelRect{10, 18, 3, 8}));
    t.Apply();
    EXPECT_EQ(t.LastUpload(), (TexelRect{10, 18, 3, 8}));
    EXPECT_EQ(t.TexelsSent(), 64 * 64 + 3 * 8);

    // Nothing changed: an upload sends nothing.
    t.Upload();
    EXPECT_TRUE(t.LastUpload().Empty());
    EXPECT_EQ(t.UploadCount(), 3);

    // A stamp of 8x8 near the edge, partly outside: clipped to the texture.
    for (int y = 60; y < 68; ++y)
        for (int x = -3; x < 5; ++x) t.SetPixel8(x, y, {0, 255, 0, 255});
    EXPECT_EQ(t.Dirty(), (TexelRect{0, 60, 5, 4}));
    t.MarkChanged({62, -5, 10, 7});
    EXPECT_EQ(t.Dirty(), (TexelRect{0, 0, 64, 64}));
}

TEST_F(TextureTest, CopyIsIndependentAndUploadsWhole) {
    Texture a(8, 8);
    a.Upload();
    a.SetPixel8(1, 1, {5, 5, 5, 5});
    Texture b(a);
    EXPECT_EQ(b.GetPixel8(1, 1), (Texture::Rgba8{5, 5, 5, 5}));
    EXPECT_TRUE(b.NeverUploaded());
    b.SetPixel8(1, 1, {7, 7, 7, 7});
    EXPECT_EQ(a.GetPixel8(1, 1), (Texture::Rgba8{5, 5, 5, 5}));
    b.Upload();
    EXPECT_EQ(b.LastUpload(), (TexelRect{0, 0, 8, 8}));
}

TEST_F(TextureTest, PngRoundTripKeepsBottomRowAtYZero) {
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
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ABGR8888, 0);
    SDL_FreeSurface(raw);
    ASSERT_NE(s, nullptr);
    const auto* px = static_cast<const std::uint8_t*>(s->pixels);
    EXPECT_EQ(px[0], 0);
    EXPECT_EQ(px[1], 255);
    EXPECT_EQ(px[s->pitch + 0], 255);
    SDL_FreeSurface(s);
}

TEST_F(TextureTest, MissingOrDamagedFilesLoadAsNothing) {
    EXPECT_EQ(Texture::LoadFile("/nonexistent/file.png"), nullptr);
    ::testkit::ScratchDir dir("jw-render");
    auto file = dir / "damaged.png";
    {
        FILE* f = std::fopen(file.c_str(), "wb");
        std::fputs("\x89PNG\r\n\x1a\nnot really", f);
        std::fclose(f);
    }
    EXPECT_EQ(Texture::LoadFile(file), nullptr);
    EXPECT_FALSE(Texture(2, 2).SavePng("/nonexistent/dir/out.png"));
}

TEST_F(TextureTest, PngHeadersThatWouldStallOrFloodTheDecoderAreRefused) {
    ::testkit::ScratchDir dir("jw-render");
    auto file = dir / "header.png";
    ASSERT_TRUE(Texture(4, 4, {1, 2, 3, 255}).SavePng(file));
    std::string good;
    {
        std::ifstream in(file, std::ios::binary);
        good.assign(std::istreambuf_iterator<char>(in), {});
    }
    ASSERT_GT(good.size(), 45u);
    auto be32 = [](std::string& b, std::size_t at, std::uint32_t v) {
        for (int k = 0; k < 4; ++k) b[at + k] = static_cast<char>(v >> (24 - 8 * k));
    };
    std::vector<std::string> lines;
    int id = Log::AddListener([&](LogLevel, std::string_view t) { lines.emplace_back(t); });
    struct Row {
        const char* name;
        std::function<void(std::string&)> damage;
        const char* why;
    };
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
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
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

}  // namespace
}  // namespace engine
