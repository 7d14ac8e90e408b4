#include <cmath>
#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>
#include <optional>

#include "GeneratedContent.h"
#include "tools/assetgen/Raster.h"

namespace {

glm::vec3 Vec(const nlohmann::json& j) {
    return {j.at(0).get<float>(), j.at(1).get<float>(), j.at(2).get<float>()};
}

struct WorldMesh {
    std::string name;
    std::vector<glm::vec3> triangles;  // three per triangle, world space
};

WorldMesh Place(const std::string& name, const engine::MeshData& mesh, const glm::mat4& m) {
    WorldMesh w{name, {}};
    for (auto i : mesh.indices)
        w.triangles.push_back(glm::vec3(m * glm::vec4(mesh.positions[i], 1.0f)));
    return w;
}

// Nearest hit distance of a ray (unit direction) against a triangle soup.
std::optional<float> Cast(const WorldMesh& w, glm::vec3 o, glm::vec3 d) {
    std::optional<float> best;
    for (std::size_t t = 0; t + 2 < w.triangles.size(); t += 3) {
        const glm::vec3 a = w.triangles[t], e1 = w.triangles[t + 1] - a,
                        e2 = w.triangles[t + 2] - a;
        const glm::vec3 p = glm::cross(d, e2);
        const float det = glm::dot(e1, p);
        if (std::abs(det) < 1e-9f) continue;
        const glm::vec3 s = o - a;
        const float u = glm::dot(s, p) / det;
        if (u < 0.0f || u > 1.0f) continue;
        const glm::vec3 q = glm::cross(s, e1);
        const float v = glm::dot(d, q) / det;
        if (v < 0.0f || u + v > 1.0f) continue;
        const float dist = glm::dot(e2, q) / det;
        if (dist > 1e-4f && (!best || dist < *best)) best = dist;
    }
    return best;
}

glm::vec3 Direction(float yawDeg, float pitchDownDeg) {
    const float y = glm::radians(yawDeg), p = glm::radians(pitchDownDeg);
    return {std::sin(y) * std::cos(p), -std::sin(p), std::cos(y) * std::cos(p)};
}

class StreetLayout : public GeneratedContent {
  protected:
    static std::vector<WorldMesh> Scene(const nlohmann::json& layout) {
        std::vector<WorldMesh> scene;
        for (const auto& p : layout.at("street")) {
            scene.push_back(
                Place(p.at("mesh"), Mesh(p.at("mesh")),
                      assetgen::Placement(Vec(p.at("position")), Vec(p.at("rotation")))));
        }
        for (const auto& m : layout.at("missions")) {
            scene.push_back(
                Place(m.at("name"), Mesh(m.at("mesh")),
                      assetgen::Placement(Vec(m.at("position")), Vec(m.at("rotation")))));
        }
        return scene;
    }
};

}  // namespace

TEST_F(StreetLayout, PlayerStartsAreTheGamesTable) {
    // The game's start positions; missions 0 and 2 share one.
    const glm::vec3 expected[] = {{-8, 1.2f, 18},  {3, 1.2f, 18},      {-8, 1.2f, 18},
                                  {17, 1.2f, 18},  {-15.5f, 1.2f, 18}, {13.5f, 1.2f, 18},
                                  {-31, 1.2f, 18}, {0, 1.2f, 18}};
    const char* names[] = {"0_Rubbish", "1_Car",     "2_Kovo",  "5_Sarnby",
                           "3_Quarn",   "4_Dunmere", "6_Trell", "7_Lindel"};
    const auto layout = Layout();
    ASSERT_FALSE(layout.is_discarded());
    ASSERT_EQ(layout.at("missions").size(), 8u);
    for (int i = 0; i < 8; ++i) {
        const auto& m = layout.at("missions").at(static_cast<std::size_t>(i));
        EXPECT_EQ(m.at("index"), i);
        EXPECT_EQ(m.at("name"), names[i]);
        EXPECT_EQ(m.at("template"), std::string("Prefab/CleanPrefab/") + names[i]);
        EXPECT_EQ(Vec(m.at("player")), expected[i]) << names[i];
        EXPECT_TRUE(std::filesystem::exists(Root() / (m.at("mesh").get<std::string>() + ".mesh")));
        EXPECT_TRUE(
            std::filesystem::exists(Root() / (m.at("dirtMask").get<std::string>() + ".png")));
    }
}

TEST_F(StreetLayout, EachStartViewRestsOnItsObjectAndShowsAllOfIt) {
    const auto layout = Layout();
    const auto scene = Scene(layout);
    for (const auto& m : layout.at("missions")) {
        const std::string name = m.at("name");
        SCOPED_TRACE(name);
        const glm::vec3 eye = Vec(m.at("player"));
        const glm::vec3 origin = Vec(m.at("position"));
        // The game turns the player toward the origin; the joystick's start conversion
        // then mirrors the pitch. The origin must sit above the eye, or the view would
        // start at the downward limit.
        const glm::vec2 facing = assetgen::LookAngles(eye, origin);
        EXPECT_NEAR(facing.x, m.at("startYaw").get<float>(), 1e-3f);
        EXPECT_LT(facing.y, -3.0f) << "origin not clearly above the eye";
        EXPECT_GT(facing.y, -60.0f);
        const float viewPitch = assetgen::StartViewPitch(facing.y);
        EXPECT_NEAR(viewPitch, -facing.y, 1e-3f);

        // The start view and a small fan around it meet this object before anything that
        // stands on the street (the fan's lower rays may reach the pavement first when
        // the object stands well back); the view itself rests on the object.
        const auto flat = [](const std::string& piece) {
            return piece == "Models/Street/Ground" || piece == "Models/Street/Road" ||
                   piece == "Models/Street/Pavements";
        };
        for (float dyaw : {-4.0f, 0.0f, 4.0f}) {
            for (float dpitch : {-3.0f, 0.0f, 3.0f}) {
                const bool centre = dyaw == 0.0f && dpitch == 0.0f;
                const glm::vec3 dir = Direction(facing.x + dyaw, viewPitch + dpitch);
                std::optional<float> nearest;
                std::string hitName;
                for (const auto& w : scene) {
                    if (!centre && flat(w.name)) continue;
                    if (auto d = Cast(w, eye, dir); d && (!nearest || *d < *nearest)) {
                        nearest = d;
                        hitName = w.name;
                    }
                }
                if (centre) {
                    ASSERT_TRUE(nearest) << "the view meets nothing";
                }
                if (!nearest) continue;  // past the object's side, over open pavement
                EXPECT_EQ(hitName, name)
                    << "something stands between (yaw " << dyaw << ", pitch " << dpitch << ")";
                EXPECT_GT(*nearest, 1.0f) << "standing inside or against it";
            }
        }

        // The whole object is in the start view of a 16:9 screen (60 degrees high),
        // between the controls along the bottom and the top bar.
        const glm::vec3 forward = Direction(facing.x, viewPitch);
        const float yaw = glm::radians(facing.x);
        const glm::vec3 right(std::cos(yaw), 0.0f, -std::sin(yaw));
        const glm::vec3 up = glm::cross(forward, right);
        const float tanHalf = std::tan(glm::radians(30.0f));
        const glm::mat4 place = assetgen::Placement(origin, Vec(m.at("rotation")));
        glm::vec2 lo(1e9f), hi(-1e9f);
        for (const glm::vec3& local : Mesh(m.at("mesh")).positions) {
            const glm::vec3 d = glm::vec3(place * glm::vec4(local, 1.0f)) - eye;
            const float depth = glm::dot(d, forward);
            ASSERT_GT(depth, 0.1f) << "part of it is behind the eye";
            const glm::vec2 ndc(glm::dot(d, right) / depth / (tanHalf * 16.0f / 9.0f),
                                glm::dot(d, up) / depth / tanHalf);
            lo = glm::min(lo, ndc);
            hi = glm::max(hi, ndc);
        }
        EXPECT_GE(lo.x, -0.85f);
        EXPECT_LE(hi.x, 0.85f);
        EXPECT_GE(lo.y, -0.6f) << "under the controls";
        EXPECT_LE(hi.y, 0.7f) << "under the top bar";
        // Big enough to read at once.
        EXPECT_GT(std::max(hi.x - lo.x, hi.y - lo.y), 0.45f);
    }
}

TEST_F(StreetLayout, ObjectsStandOnTheGroundAtTheirSize) {
    struct Expect {
        float minHeight, maxHeight, minLength, maxLength;
    };
    // Heights in metres; length is the longer footprint side.
    const Expect expect[] = {
        {1.1f, 1.3f, 0.6f, 1.0f},    // bin
        {1.3f, 1.6f, 3.6f, 4.3f},    // car
        {2.5f, 4.2f, 5.0f, 7.0f},    // boat on its trailer
        {2.4f, 3.2f, 2.4f, 3.6f},    // market stall
        {4.0f, 6.0f, 7.0f, 10.0f},   // cottage
        {6.5f, 9.5f, 6.0f, 8.0f},    // town house
        {5.5f, 8.0f, 9.0f, 13.0f},   // corner restaurant
        {6.0f, 8.5f, 10.5f, 13.0f},  // big restaurant
    };
    const auto layout = Layout();
    for (int i = 0; i < 8; ++i) {
        const auto& m = layout.at("missions").at(static_cast<std::size_t>(i));
        SCOPED_TRACE(m.at("name").get<std::string>());
        const auto mesh = Mesh(m.at("mesh"));
        glm::vec3 lo(1e9f), hi(-1e9f);
        for (auto p : mesh.positions) {
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
        const float height = hi.y - lo.y;
        const float length = std::max(hi.x - lo.x, hi.z - lo.z);
        EXPECT_GE(height, expect[i].minHeight);
        EXPECT_LE(height, expect[i].maxHeight);
        EXPECT_GE(length, expect[i].minLength);
        EXPECT_LE(length, expect[i].maxLength);
        // The origin is above the eye, the model's foot on the street (pavement at 0, road
        // at -0.15).
        const float footY = Vec(m.at("position")).y + lo.y;
        EXPECT_GT(Vec(m.at("position")).y, 1.2f);
        EXPECT_TRUE(std::abs(footY) < 0.02f || std::abs(footY + 0.15f) < 0.02f)
            << "foot at " << footY;
    }
}

TEST_F(StreetLayout, EveryPlacedMeshExists) {
    const auto layout = Layout();
    ASSERT_GE(layout.at("street").size(), 10u);
    for (const auto& p : layout.at("street")) {
        EXPECT_TRUE(std::filesystem::exists(Root() / (p.at("mesh").get<std::string>() + ".mesh")))
            << p.at("mesh");
    }
    for (const char* piece : {"Ground", "Road", "Pavements", "LampPost", "Bench", "Tree"}) {
        EXPECT_TRUE(
            std::filesystem::exists(Root() / "Models/Street" / (std::string(piece) + ".mesh")))
            << piece;
    }
}
