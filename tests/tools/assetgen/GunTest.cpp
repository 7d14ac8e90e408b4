/*
 * Checks the generated gun meshes as a series: each has a spray marker at its front end, is longer
 * than the one before and is mostly covered in a colour few others share. One loop reads the guns
 * in index order, which the length comparison relies on, and collects the main colours for the
 * count at the end.
 */
#include <algorithm>
#include <glm/geometric.hpp>
#include <map>
#include <set>

#include "GeneratedContent.h"

class Guns : public GeneratedContent {};

TEST_F(Guns, EachGunHasASprayPointAtItsNozzleTip) {
    float previousLength = 0.0f;
    std::set<std::tuple<float, float, float>> bodyColours;
    for (int i = 0; i < assetgen::GunCount; ++i) {
        SCOPED_TRACE(i);
        const auto mesh = Mesh("Models/Guns/WaterGun_" + std::to_string(i));
        ASSERT_GT(mesh.TriangleCount(), 20u);
        ASSERT_TRUE(mesh.HasColors());
        // Points into this gun's marker list, so it is valid only within this pass.
        const engine::MeshData::Marker* spray = nullptr;
        for (const auto& m : mesh.markers) {
            if (m.name == "SprayPos") spray = &m;
        }
        ASSERT_NE(spray, nullptr);
        EXPECT_NEAR(glm::length(spray->forward - glm::vec3(0, 0, 1)), 0.0f, 1e-5f);
        glm::vec3 lo(1e9f), hi(-1e9f);
        for (auto p : mesh.positions) {
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
        // Nothing sticks out past the nozzle, and the tip is on the gun's front.
        EXPECT_NEAR(spray->position.z, hi.z, 1e-3f);
        EXPECT_GT(spray->position.y, lo.y);
        EXPECT_LT(spray->position.y, hi.y);
        const float length = hi.z - lo.z;
        EXPECT_GT(length, previousLength) << "guns grow with their index";
        previousLength = length;
        // The colour that covers the most surface tells the gun apart.
        std::map<std::tuple<float, float, float>, float> area;
        for (std::size_t t = 0; t < mesh.TriangleCount(); ++t) {
            const auto i0 = mesh.indices[t * 3];
            const glm::vec3 a = mesh.positions[i0], b = mesh.positions[mesh.indices[t * 3 + 1]],
                            c = mesh.positions[mesh.indices[t * 3 + 2]];
            // The sum is twice the real area, which does not change which colour wins. A triangle
            // counts wholly toward its first corner's colour.
            area[{mesh.colors[i0].r, mesh.colors[i0].g, mesh.colors[i0].b}] +=
                glm::length(glm::cross(b - a, c - a));
        }
        auto top = std::max_element(area.begin(), area.end(), [](const auto& x, const auto& y) {
            return x.second < y.second;
        });
        bodyColours.insert(top->first);
    }
    // Holds the last gun's length once the loop is done.
    EXPECT_GT(previousLength, 0.9f) << "the top gun is a long lance";
    EXPECT_GE(bodyColours.size(), 9u) << "guns should not look alike";
}
