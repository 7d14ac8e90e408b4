// The window's icon as the window system gets it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "app/WindowIcon.h"
#include "engine/render/Texture.h"
#include "tests/common/ScratchDir.h"

namespace fs = std::filesystem;

namespace {

TEST(WindowIconTest, RowsGoTopFirstAsTheWindowSystemWantsThem) {
    const ::testkit::ScratchDir dir("jw-icon");
    const fs::path file = dir / "icon.png";
    engine::Texture t(2, 2);
    // The rows run against each other: y counts up from the bottom, while the loaded icon starts
    // at the top, so these two pixels must come out first.
    t.SetPixel8(0, 1, {255, 0, 0, 255});  // top left (y = 0 is the bottom row)
    t.SetPixel8(1, 1, {0, 255, 0, 255});
    t.SetPixel8(0, 0, {0, 0, 255, 128});
    ASSERT_TRUE(t.SavePng(file));
    auto icon = app::LoadWindowIcon(file);
    ASSERT_FALSE(icon.Empty());
    EXPECT_EQ(icon.size, glm::ivec2(2, 2));
    // Blue keeps its full 255 beside alpha 128, so colour is not multiplied by alpha. The pixel at
    // (1, 0) was never set and is expected as four zeros.
    const std::vector<std::uint8_t> want = {255, 0, 0,   255, 0, 255, 0, 255,
                                            0,   0, 255, 128, 0, 0,   0, 0};
    EXPECT_EQ(icon.rgba, want);
}

TEST(WindowIconTest, TheGamesIconIsARoundedTileAndAMissingOneIsEmpty) {
    auto icon = app::LoadWindowIcon(fs::path(JW_TEST_ASSETS) / app::WindowIconPath);
    ASSERT_FALSE(icon.Empty());
    EXPECT_EQ(icon.size, glm::ivec2(256, 256));
    // Four bytes a pixel, alpha last: (255, 255) gives 65535 * 4 + 3 = 262143, the final byte of a
    // 256 by 256 icon.
    auto alpha = [&](int x, int y) { return icon.rgba[(std::size_t(y) * 256 + x) * 4 + 3]; };
    EXPECT_EQ(alpha(0, 0), 0) << "rounded corners are transparent";
    EXPECT_EQ(alpha(255, 255), 0);
    EXPECT_EQ(alpha(128, 128), 255) << "the tile is opaque";

    EXPECT_TRUE(app::LoadWindowIcon("/nonexistent/icon.png").Empty());
}

}  // namespace
