// The pieces of the mission objects: a part map beside every mask that names a piece for
// every dirty texel, and the pieces' names and places in the layout.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "tests/tools/assetgen/GeneratedContent.h"
#include "tools/assetgen/Pieces.h"

namespace {

// GeneratedContent supplies the loaders for the generated files, and the parameter is the index of
// the mission under test.
class Pieces : public GeneratedContent, public testing::WithParamInterface<int> {};

TEST_P(Pieces, EveryDirtyTexelBelongsToAListedPiece) {
    const int m = GetParam();
    const auto mask = Png("Textures/Dirt/" + Name(m));
    const auto parts = Png("Textures/Dirt/" + Name(m) + "_Parts");
    ASSERT_EQ(parts.width, mask.width);
    ASSERT_EQ(parts.height, mask.height);
    const auto listed = Layout()["missions"][m]["parts"];
    ASSERT_GE(listed.size(), 2u);
    // Slot 0 gathers dirt that names no piece, and map value p stands for listed[p - 1]. Two
    // pieces therefore need three slots.
    std::vector<double> dirt(listed.size() + 1, 0.0);
    for (int y = 0; y < mask.height; ++y)
        for (int x = 0; x < mask.width; ++x) {
            const int piece = parts.At(x, y)[0];
            // Must stop the test on failure, because the value is used as an index into dirt on
            // the next line.
            ASSERT_LE(piece, static_cast<int>(listed.size())) << "at " << x << ", " << y;
            // Green holds the amount of dirt, so a texel at 255 adds 1.0 and the sums are in units
            // of fully dirty texels.
            dirt[static_cast<std::size_t>(piece)] += mask.At(x, y)[1] / 255.0;
        }
    EXPECT_EQ(dirt[0], 0.0) << "dirt that belongs to no piece";
    // Most pieces can be washed; none holds nearly all the dirt (the object is parts).
    double whole = 0.0;
    for (double d : dirt) whole += d;
    int dirty = 0;
    for (std::size_t i = 1; i < dirt.size(); ++i) {
        // A piece counts as washable once its dirt adds up to one full texel.
        dirty += dirt[i] >= 1.0;
        EXPECT_LT(dirt[i], 0.5 * whole) << listed[i - 1]["name"];
    }
    EXPECT_GE(dirty, 4);
}

TEST_P(Pieces, PiecesHaveChineseNamesOnceEachAndSitOnTheModel) {
    const int m = GetParam();
    const auto listed = Layout()["missions"][m]["parts"];
    const auto mesh = Mesh("Models/Clean/" + Name(m));
    // The bounds start inside out, so the first vertex sets both of them.
    glm::vec3 lo(1e9f), hi(-1e9f);
    for (auto p : mesh.positions) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    std::set<std::string> names;
    for (const auto& piece : listed) {
        const std::string name = piece["name"];
        SCOPED_TRACE(name);
        EXPECT_TRUE(names.insert(name).second) << "listed twice";
        ASSERT_FALSE(name.empty());
        // In UTF-8 the common Chinese characters, from U+4E00 on, begin with byte 0xE4 or higher,
        // while ASCII and accented Latin letters begin lower. The cast is needed because plain
        // char may be signed.
        EXPECT_GE(static_cast<unsigned char>(name[0]), 0xe4u) << "shown in Chinese";
        const glm::vec3 c(piece["centre"][0], piece["centre"][1], piece["centre"][2]);
        for (int k = 0; k < 3; ++k) {
            EXPECT_GE(c[k], lo[k] - 1e-3f);
            EXPECT_LE(c[k], hi[k] + 1e-3f);
        }
        const glm::vec3 n(piece["normal"][0], piece["normal"][1], piece["normal"][2]);
        // The normal may be shorter than 1: sides facing opposite ways cancel out, down to zero
        // for a closed box.
        EXPECT_LE(glm::length(n), 1.0f + 1e-4f);
    }
}

// Range leaves out its end value, so the missions run from 0 to MissionCount - 1.
INSTANTIATE_TEST_SUITE_P(Missions, Pieces, testing::Range(0, assetgen::MissionCount));

TEST(PieceSummary, AFlatSideFacesOutAndABoxFacesEveryWay) {
    assetgen::ModelBuilder b("test");
    b.SetPart("box");
    b.Box({-1, 0, -1}, {1, 2, 1});
    b.SetPart("side");
    // A 1 x 1 square in the plane x = 2, hence the area of 1 and the normal along +X expected
    // below.
    b.Polygon({{2, 0, 0}, {2, 0, 1}, {2, 1, 1}, {2, 1, 0}}, {1, 0, 0});
    const auto pieces = assetgen::SummarisePieces(b.Finish());
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_NEAR(glm::length(pieces[0].centre - glm::vec3(0, 1, 0)), 0.0f, 1e-4f);
    EXPECT_NEAR(glm::length(pieces[0].normal), 0.0f, 1e-4f) << "a box faces every way";
    EXPECT_NEAR(glm::length(pieces[1].normal - glm::vec3(1, 0, 0)), 0.0f, 1e-4f);
    EXPECT_NEAR(pieces[1].area, 1.0f, 1e-4f);
}

}  // namespace
