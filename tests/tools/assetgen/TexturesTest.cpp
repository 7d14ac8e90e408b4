/*
 * Checks the generated pictures as the game would use them: the brush stamp, the grime tile, the
 * dirt masks and the PNG reader and writer beneath them. The picture tests load finished files
 * through the shared fixture and measure their pixels, mostly in the green channel, which carries
 * the dirt. The last test runs the whole generator again into scratch directories to show that the
 * output depends on the seed and on nothing that varies between runs.
 */
#include <cmath>
#include <fstream>
#include <glm/geometric.hpp>
#include <iterator>
#include <set>

#include "GeneratedContent.h"
#include "tests/common/ScratchDir.h"
#include "tools/assetgen/Dirt.h"

TEST(Png, KeepsStraightAlphaAndBottomRowFirst) {
    assetgen::Image image(3, 2);
    image.At(0, 0)[1] = 200;  // bottom-left, fully transparent: green must survive
    image.At(2, 1)[0] = 255;  // top-right
    image.At(2, 1)[3] = 255;
    const ::testkit::ScratchDir dir("jw-assetgen-png");
    const auto file = dir / "test.png";
    std::string error;
    ASSERT_TRUE(assetgen::WritePng(file, image, &error)) << error;
    auto back = assetgen::ReadPng(file, &error);
    ASSERT_TRUE(back) << error;
    // The whole buffer is compared. A writer that multiplied colour by alpha would turn the green
    // of 200 under alpha 0 into 0, and a flipped image would swap the two marked corners.
    EXPECT_EQ(back->rgba, image.rgba);
    std::filesystem::remove(file);
    EXPECT_FALSE(assetgen::ReadPng(file, &error));
    EXPECT_FALSE(error.empty());
}

class Textures : public GeneratedContent {};

TEST_F(Textures, BrushWashesTheMiddleAndKeepsTheRim) {
    const auto brush = Png("Textures/Brush");
    ASSERT_EQ(brush.width, 32);
    ASSERT_EQ(brush.height, 32);
    // The stamp lays brush texel (16, 16) on the hit texel.
    EXPECT_EQ(brush.At(16, 16)[1], 0);
    // With 32 texels and the middle at 16, the rim is 16 texels away on the low side but 15 on the
    // high side. Both must be fully 255, or the stamp would leave a visible square edge.
    for (auto [x, y] : {std::pair{0, 0}, {31, 31}, {0, 16}, {16, 0}, {31, 16}, {16, 31}}) {
        EXPECT_EQ(brush.At(x, y)[1], 255) << x << "," << y;
    }
    // Rising smoothly with the distance from the middle, the same all round.
    for (int r = 1; r < 16; ++r) {
        // Going from 0 in the middle to 255 at the rim takes 15 steps, about 17 levels each on
        // average, so the limit of 60 leaves room for a curve but not for a hard edge.
        EXPECT_GE(brush.At(16 + r, 16)[1], brush.At(16 + r - 1, 16)[1]);
        EXPECT_EQ(brush.At(16 + r, 16)[1], brush.At(16, 16 + r)[1]);
        EXPECT_EQ(brush.At(16 - r, 16)[1], brush.At(16, 16 - r)[1]);
        EXPECT_LE(brush.At(16 + r, 16)[1] - brush.At(16 + r - 1, 16)[1], 60)
            << "a step, not a fade";
    }
    // Starts at byte 3 and moves 4 at a time, so it visits the alpha values only.
    for (std::size_t k = 3; k < brush.rgba.size(); k += 4) ASSERT_EQ(brush.rgba[k], 255);
}

TEST_F(Textures, GrimeTilesAndDiffersFromEveryCleanColour) {
    const auto grime = Png("Textures/Grime");
    ASSERT_GT(grime.width, 0);
    // Seamless: the step across the wrap edge is no bigger than steps inside.
    double across = 0.0, inside = 0.0;
    for (int y = 0; y < grime.height; ++y) {
        across += std::abs(grime.At(0, y)[1] - grime.At(grime.width - 1, y)[1]);
        inside += std::abs(grime.At(grime.width / 2, y)[1] - grime.At(grime.width / 2 - 1, y)[1]);
    }
    // Adding the height allows one extra level per row, so that a nearly flat texture, whose inner
    // steps sum to almost nothing, does not fail over rounding.
    EXPECT_LT(across, inside * 2.0 + grime.height);
    glm::dvec3 mean(0.0);
    for (int y = 0; y < grime.height; ++y) {
        for (int x = 0; x < grime.width; ++x)
            mean += glm::dvec3(grime.At(x, y)[0], grime.At(x, y)[1], grime.At(x, y)[2]);
    }
    // Brings the mean to 0..1, the same scale as the mesh colours it is compared with.
    mean /= 255.0 * grime.width * grime.height;
    // Dirt must never look like paint: every clean colour of every object stays clear of it.
    for (int i = 0; i < assetgen::MissionCount; ++i) {
        const auto mesh = Mesh("Models/Clean/" + Name(i));
        // Many vertices share a colour; the set leaves one check per distinct colour.
        std::set<std::tuple<float, float, float>> colours;
        for (auto c : mesh.colors) colours.insert({c.r, c.g, c.b});
        for (auto [r, g, b] : colours) {
            // The distance is taken over all three channels together: a difference of 0.09 in each
            // gives about 0.156 and passes, while 0.08 gives about 0.139 and fails.
            EXPECT_GT(glm::length(glm::dvec3(r, g, b) - mean), 0.15)
                << Name(i) << " colour " << r << "," << g << "," << b;
        }
    }
}

TEST_F(Textures, MasksHaveTheirSizes) {
    for (int i = 0; i < assetgen::MissionCount; ++i) {
        const auto mask = Png("Textures/Dirt/" + Name(i));
        // Missions 0, 1 and 3 use the small mask and the others the large one.
        const int expected = i < 2 || i == 3 ? 512 : 1024;
        EXPECT_EQ(mask.width, expected) << Name(i);
        EXPECT_EQ(mask.height, expected) << Name(i);
    }
}

namespace {
// Binary mode and stream buffer iterators keep the bytes as they are, with no newline conversion
// and no skipped whitespace.
std::string ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}
}  // namespace

TEST_F(Textures, SameSeedGivesTheSameBytes) {
    const ::testkit::ScratchDir other("jw-assetgen-again");
    std::string error;
    ASSERT_TRUE(assetgen::GenerateAll(other, assetgen::DefaultSeed, &error)) << error;
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(Root())) {
        if (!entry.is_regular_file()) continue;
        // The relative path is what pairs a file with its counterpart in the second tree.
        const auto rel = std::filesystem::relative(entry.path(), Root());
        ASSERT_TRUE(std::filesystem::exists(other / rel)) << rel;
        EXPECT_EQ(ReadAll(entry.path()), ReadAll(other / rel)) << rel;
        ++files;
    }
    // Keeps the comparison from passing on an empty or half-filled tree.
    EXPECT_GT(files, 30);

    const ::testkit::ScratchDir reseeded("jw-assetgen-seed");
    ASSERT_TRUE(assetgen::GenerateAll(reseeded, assetgen::DefaultSeed + 1, &error)) << error;
    // One dirt mask stands for the rest: it has to change when the seed does.
    EXPECT_NE(ReadAll(Root() / "Textures/Dirt/0_Rubbish.png"),
              ReadAll(reseeded / "Textures/Dirt/0_Rubbish.png"));
}
