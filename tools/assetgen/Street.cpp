/*
 * Builds the models of the street and the JSON layout that places them. Each model function in the
 * anonymous namespace fills its own ModelBuilder, setting a style before the shapes that take it,
 * and BuildStreetModels gathers the finished models under names. BuildStreetLayout refers to the
 * pieces by those same names and adds the missions, guns and walkable bounds. The two never call
 * each other: they agree only through the names and the shared height and Z constants, so a change
 * on one side has to be carried to the other.
 */
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include "tools/assetgen/Content.h"
#include "tools/assetgen/Parts.h"
#include "tools/assetgen/Pieces.h"

namespace assetgen {

using namespace parts;
using B = ModelBuilder;

namespace {

// The street runs along X. North of it (toward +Z, where the player looks at the start)
// a wide pavement carries the mission buildings; the road with its parking lane lies
// south of the player, then a second pavement and a little park.
constexpr float StreetHalfLength = 70.0f;
// Heights are relative to the pavement top at 0. The road lies 0.15 below it and 0.02 above the
// grass, so the road surface and the grass beneath it never share a plane.
constexpr float RoadY = -0.15f;
// From south to north: driving lanes from 8 to 14, parking from 14 to 16, then the kerb, whose
// road side stands at 16.
constexpr float RoadZ0 = 8.0f, ParkingZ = 14.0f, KerbNorthZ = 16.0f;
constexpr float NorthPavementZ1 = 45.0f, SouthPavementZ0 = 5.0f;
constexpr float GrassY = -0.17f;
// The grass under everything; its edge is where invisible walls stop the walker.
constexpr float GroundHalfX = StreetHalfLength + 30.0f;
constexpr float GroundZ0 = -40.0f, GroundZ1 = 80.0f;

Model Ground() {
    B b("Ground");
    b.SetStyle(Paint(palette::Grass));
    b.Box({-GroundHalfX, GrassY - 0.1f, GroundZ0}, {GroundHalfX, GrassY, GroundZ1}, B::PosY);
    return b.Finish();
}

// The painted marks are thin boxes raised slightly above the asphalt, because faces at the same
// height would flicker against each other in a depth buffer.
Model Road() {
    B b("Road");
    b.SetStyle(Paint(palette::Asphalt));
    b.Box({-StreetHalfLength, GrassY, RoadZ0}, {StreetHalfLength, RoadY, KerbNorthZ}, B::PosY);
    // Dashed centre line, the parking lane's edge and bays.
    b.SetStyle(Paint(palette::White));
    const float mid = 0.5f * (RoadZ0 + ParkingZ);
    // Dashes are 2 long with gaps of 2. The first starts at -69 and the last at 67; the limit of
    // 68 keeps a dash from running past the road's end at 70.
    for (float x = -StreetHalfLength + 1.0f; x < StreetHalfLength - 2.0f; x += 4.0f) {
        b.Box({x, RoadY, mid - 0.07f}, {x + 2.0f, RoadY + 0.008f, mid + 0.07f}, B::PosY);
    }
    b.Box({-StreetHalfLength, RoadY, ParkingZ - 0.06f},
          {StreetHalfLength, RoadY + 0.008f, ParkingZ + 0.06f}, B::PosY);
    for (float x = -StreetHalfLength + 2.5f; x < StreetHalfLength; x += 6.0f) {
        b.Box({x - 0.06f, RoadY, ParkingZ}, {x + 0.06f, RoadY + 0.008f, KerbNorthZ - 0.1f},
              B::PosY);
    }
    // A zebra crossing near the middle.
    b.SetStyle(Paint(Rgb(250, 250, 250)));
    // Stripes stand 0.01 high, above the 0.008 of the centre line, because the dash from -21 to
    // -19 reaches under the crossing's edge at -19.5.
    for (float z = RoadZ0 + 0.3f; z < ParkingZ - 0.3f; z += 0.9f) {
        b.Box({-19.5f, RoadY, z}, {-17.5f, RoadY + 0.01f, z + 0.5f}, B::PosY);
    }
    return b.Finish();
}

Model Pavements() {
    B b("Pavements");
    // Paving in two tones, laid as strips so the pavement reads as slabs.
    const glm::vec4 tones[2] = {palette::Pavement, Rgb(226, 220, 210)};
    int k = 0;
    // 56 strips of 2.5 cover the street's length of 140. Both pavements stop 0.25 short of the
    // road, which is exactly the room the kerbs below fill.
    for (float x = -StreetHalfLength; x < StreetHalfLength; x += 2.5f, ++k) {
        b.SetStyle(Paint(tones[k % 2]));
        b.Box({x, GrassY, KerbNorthZ + 0.25f}, {x + 2.5f, 0.0f, NorthPavementZ1}, B::PosY);
        b.Box({x, GrassY, SouthPavementZ0}, {x + 2.5f, 0.0f, RoadZ0 - 0.25f}, B::PosY);
    }
    b.SetStyle(Paint(palette::Kerb));
    // Besides its top, each kerb shows just the side that faces the road: NegZ here, PosZ for the
    // south one.
    b.Box({-StreetHalfLength, GrassY, KerbNorthZ}, {StreetHalfLength, 0.0f, KerbNorthZ + 0.25f},
          B::PosY | B::NegZ);
    b.Box({-StreetHalfLength, GrassY, RoadZ0 - 0.25f}, {StreetHalfLength, 0.0f, RoadZ0},
          B::PosY | B::PosZ);
    // Edges toward the grass.
    b.Box({-StreetHalfLength, GrassY, SouthPavementZ0 - 0.2f},
          {StreetHalfLength, 0.02f, SouthPavementZ0}, B::PosY | B::NegZ | B::PosZ);
    return b.Finish();
}

// The foot stands at the origin and the arm reaches toward +Z, so the yaw in the layout decides
// where the light hangs: a post at z = 16.6 turned by 180 holds it at about 15.9, over the parking
// lane.
Model LampPost() {
    B b("LampPost");
    const glm::vec4 green = Rgb(40, 90, 80);
    b.SetStyle(Paint(green));
    b.Cylinder({0, 0, 0}, 0.16f, 0.35f, 8, true, false);
    b.Cylinder({0, 0.35f, 0}, 0.07f, 3.6f, 8, false, false);
    b.Box({-0.05f, 3.75f, -0.05f}, {0.05f, 3.85f, 0.7f});
    b.Loft({{-0.22f, 0.5f}, {0.22f, 0.5f}, {0.22f, 0.94f}, {-0.22f, 0.94f}}, 3.55f,
           {{-0.1f, 0.62f}, {0.1f, 0.62f}, {0.1f, 0.82f}, {-0.1f, 0.82f}}, 3.8f, ~0ull, true,
           false);
    b.SetStyle(Paint(Rgb(255, 240, 170)));
    b.Box({-0.14f, 3.42f, 0.58f}, {0.14f, 3.55f, 0.86f}, B::AllBox & ~B::PosY);
    return b.Finish();
}

Model Bench() {
    B b("Bench");
    b.SetStyle(Of(palette::Wood, Surface::Wood));
    for (float z : {-0.2f, -0.02f, 0.16f}) b.Box({-0.9f, 0.42f, z}, {0.9f, 0.46f, z + 0.14f});
    // The shift and tilt are meant for the back slats alone; without the Pop the legs below would
    // be tilted too.
    b.Push();
    b.Translate({0.0f, 0.46f, 0.32f});
    b.Rotate(-12.0f, {1, 0, 0});
    for (float y : {0.12f, 0.3f}) b.Box({-0.9f, y, 0.0f}, {0.9f, y + 0.13f, 0.04f});
    b.Pop();
    b.SetStyle(Paint(Rgb(50, 56, 66)));
    // These are left edges of boxes 0.05 wide, so the legs span -0.75 to -0.7 and 0.7 to 0.75,
    // even about the middle.
    for (float x : {-0.75f, 0.7f}) {
        b.Box({x, 0.0f, -0.22f}, {x + 0.05f, 0.42f, -0.17f}, B::AllBox & ~B::NegY);
        b.Box({x, 0.0f, 0.24f}, {x + 0.05f, 0.9f, 0.3f}, B::AllBox & ~B::NegY);
        b.Box({x, 0.4f, -0.22f}, {x + 0.05f, 0.44f, 0.28f});
    }
    return b.Finish();
}

// The height is a proportion, not a limit: the round tree of 4.2 ends at about 4.24 and the fir of
// 4.6 at about 5.01. The trunk stops at half the height, which is inside the leaves for both
// shapes.
Model Tree(const char* name, float height, float crown, glm::vec4 leaf, bool round) {
    B b(name);
    b.SetStyle(Paint(palette::Trunk));
    b.Loft({{-0.16f, -0.16f}, {0.16f, -0.16f}, {0.16f, 0.16f}, {-0.16f, 0.16f}}, 0.0f,
           {{-0.1f, -0.1f}, {0.1f, -0.1f}, {0.1f, 0.1f}, {-0.1f, 0.1f}}, height * 0.5f, ~0ull,
           false, false);
    b.SetStyle(Paint(leaf));
    // Corners of a regular polygon around the trunk. The phase is a fraction of one step: 0.5 with
    // eight corners turns the ring by 22.5 degrees, so flat sides face along the axes.
    auto ring = [](float r, int n, float phase) {
        std::vector<glm::vec2> out;
        for (int i = 0; i < n; ++i) {
            const float a = 6.2831853f * (static_cast<float>(i) + phase) / static_cast<float>(n);
            out.push_back({r * std::sin(a), r * std::cos(a)});
        }
        return out;
    };
    if (round) {
        // A faceted ball: three stacked bands.
        const float y0 = height * 0.42f, c = crown;
        // Neighbouring bands repeat the same ring and height, here 2.51 and 3.41 for a crown of
        // 1.5, so a joint has to be changed in both calls or a gap opens.
        b.Loft(ring(c * 0.55f, 8, 0.5f), y0, ring(c, 8, 0.5f), y0 + c * 0.5f, ~0ull, false, true);
        b.Prism(ring(c, 8, 0.5f), y0 + c * 0.5f, y0 + c * 1.1f, ~0ull, false, false);
        b.Loft(ring(c, 8, 0.5f), y0 + c * 1.1f, ring(c * 0.5f, 8, 0.5f), y0 + c * 1.65f, ~0ull,
               true, false);
    } else {
        // Stacked cones, like a little fir.
        for (int i = 0; i < 3; ++i) {
            // Cones start 0.22 of the height apart but are 0.35 tall, so each one overlaps the
            // next.
            const float y0 = height * (0.3f + 0.22f * static_cast<float>(i));
            const float r = crown * (1.0f - 0.25f * static_cast<float>(i));
            b.Loft(ring(r, 7, 0.0f), y0, ring(r * 0.12f, 7, 0.0f), y0 + height * 0.35f, ~0ull, true,
                   true);
        }
    }
    return b.Finish();
}

// Plain houses that close the street at both ends.
Model FillerHouse(const char* name, glm::vec4 wall, glm::vec4 roof, float width, float storeys) {
    B b(name);
    const float h = 2.9f * storeys, x0 = -0.5f * width, x1 = 0.5f * width, z0 = -3.0f, z1 = 3.0f;
    std::vector<Opening> front, side;
    for (int s = 0; s < static_cast<int>(storeys); ++s) {
        const float v = 0.9f + 2.9f * static_cast<float>(s);
        // A window is added only if it ends more than 0.5 before the wall does: a width of 7 gets
        // three, at 0.8, 2.8 and 4.8, while a width of 6 gets two.
        for (float u = 0.8f; u + 1.1f < width - 0.5f; u += 2.0f)
            front.push_back(Window(u, v, u + 1.1f, v + 1.3f));
        side.push_back(Window(2.4f, v, 3.6f, v + 1.3f));
    }
    b.SetStyle(Paint(wall));
    // The four walls run round the footprint, each starting at the corner where the last one
    // ended. The 1.6 given to the side walls matches the ridge at h + 1.6, so change them
    // together.
    b.Wall({x0, 0, z0}, {1, 0, 0}, width, h, front);
    b.Wall({x1, 0, z0}, {0, 0, 1}, z1 - z0, h, side, 1.6f);
    b.Wall({x1, 0, z1}, {-1, 0, 0}, width, h, front);
    b.Wall({x0, 0, z1}, {0, 0, -1}, z1 - z0, h, side, 1.6f);
    GableRoof(b, x0, x1, z0, z1, h, h + 1.6f, 0.3f, 0.14f, Paint(roof), Paint(roof * 0.85f));
    return b.Finish();
}

}  // namespace

// The names must stay equal to those BuildStreetLayout appends to "Models/Street/".
std::vector<StreetPiece> BuildStreetModels() {
    std::vector<StreetPiece> out;
    out.push_back({"Ground", Ground()});
    out.push_back({"Road", Road()});
    out.push_back({"Pavements", Pavements()});
    out.push_back({"LampPost", LampPost()});
    out.push_back({"Bench", Bench()});
    out.push_back({"Tree", Tree("Tree", 4.2f, 1.5f, palette::Leaf, true)});
    out.push_back({"Fir", Tree("Fir", 4.6f, 1.3f, Rgb(60, 150, 90), false)});
    out.push_back(
        {"HouseA", FillerHouse("HouseA", Rgb(255, 226, 170), palette::RoofRed, 7.0f, 2.0f)});
    out.push_back(
        {"HouseB", FillerHouse("HouseB", Rgb(200, 230, 190), palette::Slate, 6.0f, 1.0f)});
    out.push_back(
        {"HouseC", FillerHouse("HouseC", Rgb(236, 200, 230), Rgb(150, 80, 120), 8.0f, 2.0f)});
    return out;
}

// Yaw is 0 toward +Z and grows toward +X; pitch is positive downward. A target 1 across and 1
// below gives a pitch of 45.
glm::vec2 LookAngles(glm::vec3 from, glm::vec3 to) {
    const glm::vec3 d = to - from;
    const float yaw = glm::degrees(std::atan2(d.x, d.z));
    const float pitch = glm::degrees(-std::atan2(d.y, std::hypot(d.x, d.z)));
    return {yaw, pitch};
}

float StartViewPitch(float facingPitch) {
    // Euler angles read back in [0, 360); the start conversion takes 360 - p and clamps it
    // to +-80, so looking up by a gives a start view looking down by a.
    float p = std::fmod(facingPitch, 360.0f);
    // fmod keeps the sign, so -10 is still -10 here; it becomes 350 and the result is 10.
    if (p < 0.0f) p += 360.0f;
    // Everything above 80 is cut to 80: a pitch of 0 leaves 360 and comes out as 80.
    return std::clamp(360.0f - p, -80.0f, 80.0f);
}

nlohmann::json BuildStreetLayout() {
    using nlohmann::json;
    auto vec = [](glm::vec3 v) { return json::array({v.x, v.y, v.z}); };
    auto piece = [&](const std::string& mesh, glm::vec3 position, float yaw) {
        return json{{"mesh", "Models/Street/" + mesh},
                    {"position", vec(position)},
                    {"rotation", vec({0, yaw, 0})}};
    };
    json street = json::array();
    // These three are modelled in street coordinates already, so they stay at the origin without
    // rotation.
    for (const char* fixed : {"Ground", "Road", "Pavements"})
        street.push_back(piece(fixed, {0, 0, 0}, 0));
    for (float x : {-40.0f, -22.0f, -12.0f, 7.6f, 21.5f, 36.0f})
        street.push_back(piece("LampPost", {x, 0, 16.6f}, 180));
    for (float x : {-30.0f, -10.0f, 10.0f, 30.0f})
        street.push_back(piece("LampPost", {x, 0, 7.4f}, 0));
    for (float x : {-20.0f, 0.0f, 20.0f}) street.push_back(piece("Bench", {x, 0, 6.0f}, 180));
    street.push_back(piece("Bench", {7.6f, 0, 24.0f}, 90));
    // The park south of the street, and trees in the gaps between the buildings.
    for (float x = -45.0f; x <= 45.0f; x += 9.0f) {
        // The remainder is -1 for negative odd numbers, so the test is against 0; comparing with 1
        // would miss the firs at x = -45, -27 and -9.
        const bool fir = static_cast<int>(std::lround(x / 9.0f)) % 2 != 0;
        street.push_back(piece(fir ? "Fir" : "Tree", {x + 2.0f, GrassY, 1.5f}, 0));
    }
    street.push_back(piece("Tree", {-9.6f, 0, 25.0f}, 0));
    street.push_back(piece("Fir", {7.6f, 0, 27.5f}, 0));
    street.push_back(piece("Tree", {-23.0f, 0, 25.0f}, 0));
    street.push_back(piece("Fir", {19.8f, 0, 26.0f}, 0));
    // Plain houses closing the row at both ends.
    street.push_back(piece("HouseA", {-41.5f, 0, 25.5f}, 0));
    // Positions are the middles of the houses, so spacing depends on the widths in
    // BuildStreetModels: this one spans -52.5 to -46.5 and its neighbour -45 to -38.
    street.push_back(piece("HouseB", {-49.5f, 0, 25.5f}, 0));
    street.push_back(piece("HouseC", {25.0f, 0, 25.5f}, 0));
    street.push_back(piece("HouseA", {33.5f, 0, 25.5f}, 0));
    street.push_back(piece("HouseB", {41.0f, 0, 25.5f}, 0));

    json missions = json::array();
    for (int i = 0; i < MissionCount; ++i) {
        const MissionSite& s = MissionSites()[static_cast<std::size_t>(i)];
        // Both angles run from the player's place to the object's origin, so moving either in the
        // site table also changes the start view.
        const glm::vec2 facing = LookAngles(s.player, s.origin);
        missions.push_back({{"index", i},
                            {"name", s.templateName},
                            {"template", std::string("Prefab/CleanPrefab/") + s.templateName},
                            {"mesh", std::string("Models/Clean/") + s.templateName},
                            {"dirtMask", std::string("Textures/Dirt/") + s.templateName},
                            {"partMap", std::string("Textures/Dirt/") + s.templateName + "_Parts"},
                            {"parts", PiecesJson(BuildMissionModel(i))},
                            {"position", vec(s.origin)},
                            {"rotation", vec({0, s.yaw, 0})},
                            {"player", vec(s.player)},
                            {"startYaw", facing.x},
                            {"facingPitch", facing.y},
                            {"startViewPitch", StartViewPitch(facing.y)}});
    }
    json guns = json::array();
    // Order matters: jw_scenegen numbers the guns by their place in this array and thickens the
    // jet with that number.
    for (int i = 0; i < GunCount; ++i) guns.push_back("Models/Guns/WaterGun_" + std::to_string(i));
    // The walkable area: the ground's edge, closed by walls nobody sees.
    json bounds = {{"min", json::array({-GroundHalfX, GroundZ0})},
                   {"max", json::array({GroundHalfX, GroundZ1})},
                   {"floorY", GrassY}};
    // The bounds hold [x, z] pairs, here -100 to 100 and -40 to 80, with the height apart in
    // floorY. jw_scenegen looks entries up by these key names, so rename them in both tools.
    return json{{"version", 1},
                {"bounds", bounds},
                {"brush", "Textures/Brush"},
                {"grime", "Textures/Grime"},
                {"eyeHeight", EyeHeight},
                {"street", street},
                {"missions", missions},
                {"guns", guns}};
}

}  // namespace assetgen
