/*
 * Builds the washable mission objects, from a rubbish bin to a two-storey restaurant, and supplies
 * each one's place in the street and its dirt settings. One index ties Specs, Builders and the
 * switch in MissionDirt together, so a change of order in one has to be made in the others.
 * MissionSites computes an origin height for each row, and BuildMissionModel and MissionDirt
 * recover it as origin minus ground. The object functions draw with the ground at y = 0. They set
 * a current piece and style and then add shapes, so either setting lasts until it is replaced.
 */
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include "tools/assetgen/Content.h"
#include "tools/assetgen/Parts.h"

namespace assetgen {

using namespace parts;
using B = ModelBuilder;

namespace {

// Where each object stands and what the start view should rest on. The player positions
// are the game's start table; everything else is ours. Each object stands far enough away
// that the start view (which always looks down a little, see OriginHeight) shows all of
// it between the top bar and the controls: the boat on its trailer out in the road, the
// tall buildings well back on the pavement.
struct SiteSpec {
    const char* name;
    glm::vec3 player;
    glm::vec3 base;  // ground point under the object's centre
    float yaw;
    float frontDistance;  // player to the object's near face, along the line to its centre
    float targetHeight;   // height above the object's ground that the start view meets
    int maskSize;
};

// Rows are found by position, not by the digit in the name: index 3 is "5_Sarnby" and index 4 is
// "3_Quarn".
constexpr SiteSpec Specs[MissionCount] = {
    {"0_Rubbish", {-8.0f, 1.2f, 18.0f}, {-8.0f, 0.0f, 20.35f}, 0.0f, 2.0f, 0.6f, 512},
    {"1_Car", {3.0f, 1.2f, 18.0f}, {3.0f, -0.15f, 15.0f}, 90.0f, 2.18f, 0.6f, 512},
    {"2_Kovo", {-8.0f, 1.2f, 18.0f}, {-8.0f, -0.15f, 10.53f}, -90.0f, 6.39f, 0.959f, 1024},
    {"5_Sarnby", {17.0f, 1.2f, 18.0f}, {17.0f, 0.0f, 23.12f}, 0.0f, 4.32f, 0.936f, 512},
    {"3_Quarn", {-15.5f, 1.2f, 18.0f}, {-15.5f, 0.0f, 30.05f}, 0.0f, 8.32f, 0.691f, 1024},
    {"4_Dunmere", {13.5f, 1.2f, 18.0f}, {12.8f, 0.0f, 38.38f}, 0.0f, 16.54f, 0.188f, 1024},
    {"6_Trell", {-31.0f, 1.2f, 18.0f}, {-31.0f, 0.0f, 36.88f}, 0.0f, 14.0f, 0.344f, 1024},
    {"7_Lindel", {0.0f, 1.2f, 18.0f}, {0.0f, 0.0f, 40.98f}, 0.0f, 17.08f, 0.155f, 1024},
};

float OriginHeight(const SiteSpec& s) {
    // Facing a point above the eye by some angle gives a start view looking down by the
    // same angle (the joystick mirrors the pitch): put the origin where that view meets
    // the object's front at the target height.
    const float centre = glm::length(glm::vec2(s.base.x - s.player.x, s.base.z - s.player.z));
    // Works by similar triangles: the view line falls by drop over frontDistance, and the same
    // slope is carried on to the object's centre. For the first row, centre is 2.35 and drop is
    // 1.2 - 0.6 = 0.6, so the result is 1.2 + 2.35 * 0.6 / 2.0 = 1.905 above the object's ground.
    // frontDistance must not be zero.
    const float drop = s.player.y - (s.base.y + s.targetHeight);
    return s.player.y + centre * drop / s.frontDistance - s.base.y;
}

// A rubber tyre on a steel hub.
void RoadWheel(B& b, glm::vec3 centre, float radius, float width, float side) {
    Wheel(b, centre, radius, width, side, Of(palette::Rubber, Surface::Rubber),
          Of(palette::Steel, Surface::Metal));
}

// Two wheels on one axle, at +x and -x of `centre`, the +x one first.
void WheelPair(B& b, glm::vec3 centre, float radius, float width) {
    // centre.x is half the distance between the wheels and should be positive, as the second wheel
    // is a mirror image across x = 0.
    RoadWheel(b, centre, radius, width, 1.0f);
    RoadWheel(b, {-centre.x, centre.y, centre.z}, radius, width, -1.0f);
}

// Which way a face looks in the model's own frame: its front is -Z, its right +X.
enum class Facing { Front, Right, Back, Left, Up, Down };
// Up and down are tested first, so a surface within about 45 degrees of level counts as a top or
// an underside whatever way it leans. What remains goes to the stronger horizontal axis, and an
// exact diagonal counts as front or back.
Facing FacingOf(const Face& f) {
    const glm::vec3 n = f.normal;
    if (n.y > 0.7f) return Facing::Up;
    if (n.y < -0.7f) return Facing::Down;
    if (std::abs(n.x) > std::abs(n.z)) return n.x > 0.0f ? Facing::Right : Facing::Left;
    return n.z < 0.0f ? Facing::Front : Facing::Back;
}

// Names the faces made since `first` as pieces by the side they face; a null name keeps
// the piece they were made with.
struct SideNames {
    const char* front = nullptr;
    const char* right = nullptr;
    const char* back = nullptr;
    const char* left = nullptr;
    const char* up = nullptr;
};
// `first` is the face count taken before the shapes in question were added; faces made earlier
// keep their names. An empty string from the callback stands for "no new name", and undersides get
// it because SideNames has no entry for them.
void NameSides(B& b, std::size_t first, const SideNames& names) {
    b.NameFaces(first, [&](const Face& f) -> std::string {
        const char* n = nullptr;
        switch (FacingOf(f)) {
            case Facing::Front:
                n = names.front;
                break;
            case Facing::Right:
                n = names.right;
                break;
            case Facing::Back:
                n = names.back;
                break;
            case Facing::Left:
                n = names.left;
                break;
            case Facing::Up:
                n = names.up;
                break;
            case Facing::Down:
                break;
        }
        return n ? n : "";
    });
}

// ---------------------------------------------------------------------------------------

void RubbishBin(B& b) {
    // The bin is built in layers that meet at exact heights: feet from 0 to 0.06, body to 1.02,
    // lid box to 1.07 and domed lid to 1.15. Moving one layer means moving its neighbours.
    const glm::vec4 body = Rgb(46, 160, 88), lid = Rgb(30, 124, 66);
    b.SetStyle(Paint(body));
    b.SetStripLimit(10.0f);
    // Body flares toward the top, standing on a small plinth; each of its sides is a piece.
    b.SetPart("桶身");
    const std::size_t sides = b.FaceCount();
    // The top stays open because the lid's box closes it at 1.02. The walls lean out by just 0.07
    // over a rise of 0.96, so their normals remain nearly level and NameSides sorts them cleanly
    // into four sides.
    b.Loft({{-0.27f, -0.29f}, {0.27f, -0.29f}, {0.27f, 0.29f}, {-0.27f, 0.29f}}, 0.06f,
           {{-0.33f, -0.36f}, {0.33f, -0.36f}, {0.33f, 0.36f}, {-0.33f, 0.36f}}, 1.02f, ~0ull,
           false, true);
    NameSides(b, sides, {"正面", "右侧", "背面", "左侧"});
    b.SetPart("桶盖");
    b.SetStyle(Paint(lid));
    b.Box({-0.36f, 1.02f, -0.39f}, {0.36f, 1.07f, 0.39f});
    // Lid, slightly domed, with a front lip to lift it by.
    b.Loft({{-0.37f, -0.41f}, {0.37f, -0.41f}, {0.37f, 0.4f}, {-0.37f, 0.4f}}, 1.07f,
           {{-0.33f, -0.37f}, {0.33f, -0.37f}, {0.33f, 0.36f}, {-0.33f, 0.36f}}, 1.15f, ~0ull, true,
           false);
    // The face mask drops the side that lies against the lid. The same pattern is used for the
    // other attached boxes, so that no surface is made where it cannot be seen.
    b.Box({-0.14f, 1.05f, -0.45f}, {0.14f, 1.1f, -0.41f}, B::AllBox & ~B::PosZ);
    // Hinge bar and handle at the back.
    b.SetPart("把手");
    b.SetStyle(Of(palette::DarkGrey, Surface::Plastic));
    b.Box({-0.3f, 1.0f, 0.39f}, {0.3f, 1.08f, 0.45f}, B::AllBox & ~B::NegZ);
    b.Box({-0.26f, 0.88f, 0.36f}, {0.26f, 0.94f, 0.48f}, B::AllBox & ~B::NegZ);
    // Front label: a white band with a recycling-green stripe.
    b.SetPart("标签");
    b.SetStyle(Paint(palette::White));
    // The label stands further out than the stripe below it because the wall flares: it is at
    // about z = -0.345 at height 0.82 but at -0.305 at height 0.26. Both boxes must reach beyond
    // the wall at their own top edge.
    b.Box({-0.2f, 0.62f, -0.36f}, {0.2f, 0.82f, -0.32f}, B::AllBox & ~B::PosZ);
    b.SetStyle(Paint(Rgb(255, 210, 60)));
    b.Box({-0.2f, 0.2f, -0.33f}, {0.2f, 0.26f, -0.29f}, B::AllBox & ~B::PosZ);
    // Axle and wheels at the back.
    b.SetPart("轮子");
    b.SetStyle(Of(palette::Steel, Surface::Metal));
    b.Box({-0.34f, 0.08f, 0.24f}, {0.34f, 0.13f, 0.3f});
    // The centre's height equals the radius, so the wheels rest on the ground.
    WheelPair(b, {0.36f, 0.11f, 0.27f}, 0.11f, 0.07f);
    // Front feet.
    b.SetPart("桶脚");
    b.SetStyle(Of(palette::DarkGrey, Surface::Plastic));
    b.Box({-0.25f, 0.0f, -0.27f}, {-0.17f, 0.06f, -0.19f}, B::NoBottom);
    b.Box({0.17f, 0.0f, -0.27f}, {0.25f, 0.06f, -0.19f}, B::NoBottom);
}

// The car points along +Z, opposite to the convention used by FacingOf, so Facing::Back is its
// nose and Facing::Front its tail. The body is one swept side profile with its faces named
// afterwards, while the remaining parts are named as they are added.
void Car(B& b) {
    const glm::vec4 paint = Rgb(236, 84, 70), trim = Rgb(250, 250, 246);
    b.SetStripLimit(12.0f);
    // Profiles in (height, length) swept across the width: local +Y turns to world -X.
    auto sweep = [&](const std::vector<glm::vec2>& profile, float halfWidth, bool top,
                     bool bottom) {
        // A quarter turn about Z makes the profile's first coordinate the height and lays the
        // prism's axis across the car. The prism's two caps thereby become the flanks.
        b.Push();
        b.Rotate(90.0f, {0, 0, 1});
        b.Prism(profile, -halfWidth, halfWidth, ~0ull, top, bottom);
        b.Pop();
    };
    // The body's sides, bonnet, boot lid and ends are pieces of their own; the bonnet is the
    // top ahead of the cabin.
    b.SetPart("车身");
    const std::size_t body = b.FaceCount();
    b.SetStyle(Paint(paint));
    sweep({{0.28f, -1.82f},
           {0.28f, 1.82f},
           {0.52f, 1.9f},
           {0.78f, 1.8f},
           {0.88f, 1.2f},
           {0.88f, -1.55f},
           {0.72f, -1.88f}},
          0.82f, true, true);
    // Direction alone cannot tell the bonnet from the boot lid, as both face up, so the centroid's
    // z decides. The panel from (0.78, 1.8) to (0.88, 1.2) has a normal with y of about 0.99 and
    // its centre at z = 1.5, which makes it bonnet.
    b.NameFaces(body, [](const Face& f) -> std::string {
        glm::vec3 c(0.0f);
        for (auto p : f.points) c += p;
        c /= static_cast<float>(f.points.size());
        switch (FacingOf(f)) {
            case Facing::Left:
                return "左侧车身";
            case Facing::Right:
                return "右侧车身";
            case Facing::Up:
                return c.z > 0.0f ? "引擎盖" : "后备箱";
            case Facing::Front:
                return "车尾";
            case Facing::Back:
                return "车头";
            case Facing::Down:
                // Undersides are the one direction that leaves the switch, and they are then
                // divided by centroid as well.
                break;
        }
        // The sloping ends between the ends and the top.
        return c.z > 0.0f ? "车头" : "车尾";
    });
    // Cabin: glass all round under a painted roof.
    b.SetPart("车窗");
    b.SetStyle(Of(palette::Glass, Surface::Glass));
    // The cabin starts at 0.88, the top of the body, and is narrower than it, 0.74 against 0.82 to
    // either side.
    sweep({{0.88f, -1.25f}, {0.88f, 0.95f}, {1.34f, 0.35f}, {1.34f, -0.95f}}, 0.74f, true, true);
    b.SetPart("车顶");
    b.SetStyle(Paint(paint));
    b.Box({-0.72f, 1.34f, -1.0f}, {0.72f, 1.4f, 0.38f}, B::AllBox & ~B::NegY);
    // Pillars between the windows.
    b.SetStyle(Paint(paint));
    for (float side : {-1.0f, 1.0f}) {
        // The corners are chosen per side so that the smaller x comes first on both: 0.74 to 0.77
        // on the right, -0.77 to -0.74 on the left. The face against the glass is dropped.
        b.Box({side > 0 ? 0.74f : -0.77f, 0.88f, -0.4f}, {side > 0 ? 0.77f : -0.74f, 1.34f, -0.3f},
              B::AllBox & ~(side > 0 ? B::NegX : B::PosX));
    }
    // Bumpers, lights, mirrors.
    b.SetStyle(Of(palette::DarkGrey, Surface::Plastic));
    b.SetPart("前保险杠");
    b.Box({-0.84f, 0.24f, 1.86f}, {0.84f, 0.44f, 2.0f}, B::AllBox & ~B::NegZ);
    b.SetPart("后保险杠");
    b.Box({-0.84f, 0.24f, -2.0f}, {0.84f, 0.44f, -1.86f}, B::AllBox & ~B::PosZ);
    b.SetPart("车灯");
    b.SetStyle(Paint(Rgb(255, 236, 140)));
    b.Box({-0.7f, 0.56f, 1.86f}, {-0.4f, 0.68f, 1.92f}, B::AllBox & ~B::NegZ);
    b.Box({0.4f, 0.56f, 1.86f}, {0.7f, 0.68f, 1.92f}, B::AllBox & ~B::NegZ);
    b.SetStyle(Paint(Rgb(200, 30, 40)));
    b.Box({-0.72f, 0.6f, -1.92f}, {-0.45f, 0.72f, -1.85f}, B::AllBox & ~B::PosZ);
    b.Box({0.45f, 0.6f, -1.92f}, {0.72f, 0.72f, -1.85f}, B::AllBox & ~B::PosZ);
    b.SetPart("后视镜");
    b.SetStyle(Paint(trim));
    b.Box({-0.92f, 0.86f, 0.62f}, {-0.82f, 0.96f, 0.76f}, B::AllBox & ~B::PosX);
    b.Box({0.82f, 0.86f, 0.62f}, {0.92f, 0.96f, 0.76f}, B::AllBox & ~B::NegX);
    // A white stripe along each flank.
    b.SetPart("左侧车身");
    // The stripes reuse the names given to the flanks, so they belong to the same pieces, and they
    // still have the trim style set for the mirrors. Being 0.02 proud of the body at 0.82 keeps
    // them visible.
    b.Box({-0.84f, 0.58f, -1.5f}, {-0.82f, 0.64f, 1.5f}, B::AllBox & ~B::PosX);
    b.SetPart("右侧车身");
    b.Box({0.82f, 0.58f, -1.5f}, {0.84f, 0.64f, 1.5f}, B::AllBox & ~B::NegX);
    b.SetPart("后轮");
    // The axle positions, z = -1.2 here and 1.25 in front, are repeated in MissionDirt as the
    // centres of the mud splashes; move them together.
    WheelPair(b, {0.76f, 0.32f, -1.2f}, 0.32f, 0.22f);
    b.SetPart("前轮");
    WheelPair(b, {0.76f, 0.32f, 1.25f}, 0.32f, 0.22f);
}

// Returns the points in the same order and number, so two scaled copies of one outline can be
// lofted corner to corner.
std::vector<glm::vec2> Scaled(const std::vector<glm::vec2>& poly, float s, glm::vec2 about) {
    std::vector<glm::vec2> out;
    for (auto p : poly) out.push_back(about + (p - about) * s);
    return out;
}

// Built from the ground up: trailer, bunks, hull, deck and then what stands on the deck. Heights
// are chained, since the bunks end at 0.66 where the hull begins, the hull ends at 1.66 where the
// planks begin, and y0 = 1.7 is the planks' upper face.
void Boat(B& b) {
    b.SetStripLimit(8.0f);
    // Trailer first: rails, cross members, drawbar, wheels with mudguards.
    const Style trailer = Paint(Rgb(250, 150, 40));
    b.SetPart("拖车");
    b.SetStyle(trailer);
    b.Box({-0.62f, 0.42f, -2.3f}, {-0.5f, 0.52f, 2.2f});
    b.Box({0.5f, 0.42f, -2.3f}, {0.62f, 0.52f, 2.2f});
    for (float z : {-2.0f, -0.2f, 1.6f})
        b.Box({-0.5f, 0.43f, z}, {0.5f, 0.51f, z + 0.12f}, B::AllBox & ~(B::NegX | B::PosX));
    b.Loft({{-0.56f, 2.2f}, {0.56f, 2.2f}, {0.06f, 3.6f}, {-0.06f, 3.6f}}, 0.42f,
           {{-0.56f, 2.2f}, {0.56f, 2.2f}, {0.06f, 3.6f}, {-0.06f, 3.6f}}, 0.52f);
    b.SetStyle(Of(palette::Steel, Surface::Metal));
    b.Box({-0.08f, 0.36f, 3.6f}, {0.08f, 0.5f, 3.8f});
    b.Box({-1.0f, 0.26f, -0.1f}, {1.0f, 0.34f, 0.0f});
    for (float s : {-1.0f, 1.0f}) {
        b.SetPart("拖车轮");
        RoadWheel(b, {s * 0.9f, 0.3f, -0.05f}, 0.3f, 0.18f, s);
        b.SetPart("挡泥板");
        b.SetStyle(trailer);
        // The x range is swapped by side for the same reason as the smaller corner coming first:
        // 0.78 to 1.02 on one side, -1.02 to -0.78 on the other, both covering the wheel centred
        // at 0.9.
        b.Box({s > 0 ? 0.78f : -1.02f, 0.66f, -0.5f}, {s > 0 ? 1.02f : -0.78f, 0.7f, 0.4f});
    }
    // Bunks the hull rests on.
    b.SetPart("托架");
    b.SetStyle(Of(palette::WoodDark, Surface::Wood));
    b.Box({-0.42f, 0.52f, -2.0f}, {-0.3f, 0.66f, 1.4f}, B::AllBox & ~B::NegY);
    b.Box({0.3f, 0.52f, -2.0f}, {0.42f, 0.66f, 1.4f}, B::AllBox & ~B::NegY);

    // Hull: stacked bands of one shape, each a larger copy of the keel's outline.
    const std::vector<glm::vec2> deck = {{-1.02f, -2.45f}, {1.02f, -2.45f}, {1.08f, 0.9f},
                                         {0.55f, 2.2f},    {0.0f, 2.75f},   {-0.55f, 2.2f},
                                         {-1.08f, 0.9f}};
    const glm::vec2 about(0.0f, 0.0f);
    // Heights and outline scales at a band's lower and upper edge. A band's y1 and s1 must equal
    // the next one's y0 and s0, or a gap or step opens in the hull. The widest point, 1.08 on
    // deck, is 1.08 * 0.42, about 0.45, at the keel.
    struct Band {
        float y0, y1, s0, s1;
        glm::vec4 colour;
    };
    const Band bands[] = {{0.66f, 1.0f, 0.42f, 0.7f, Rgb(214, 56, 52)},
                          {1.0f, 1.42f, 0.7f, 0.92f, palette::White},
                          {1.42f, 1.54f, 0.92f, 0.97f, Rgb(40, 110, 200)},
                          {1.54f, 1.66f, 0.97f, 1.0f, palette::White}};
    b.SetPart("船身");
    const std::size_t hull = b.FaceCount();
    for (std::size_t i = 0; i < std::size(bands); ++i) {
        const Band& band = bands[i];
        b.SetStyle(Paint(band.colour));
        // The lowest band alone gets a bottom. No band needs a top, as the next band or the deck
        // planks cover it.
        b.Loft(Scaled(deck, band.s0, about), band.y0, Scaled(deck, band.s1, about), band.y1, ~0ull,
               false, i == 0);
    }
    // The hull's pieces: the bow ahead of the beam's widest point, then port and starboard.
    b.NameFaces(hull, [](const Face& f) -> std::string {
        glm::vec3 c(0.0f);
        for (auto p : f.points) c += p;
        c /= static_cast<float>(f.points.size());
        if (FacingOf(f) == Facing::Down) return "";
        if (c.z > 0.9f) return "船头";
        if (FacingOf(f) == Facing::Front) return "船尾";
        return c.x < 0.0f ? "左舷" : "右舷";
    });
    // Deck planks and a gunwale rail.
    b.SetPart("甲板");
    b.SetStyle(Of(palette::Wood, Surface::Wood));
    b.Prism(deck, 1.66f, 1.7f, ~0ull, true, false);
    // Wheelhouse at the stern.
    const float y0 = 1.7f;
    b.SetPart("驾驶舱");
    b.SetStyle(Paint(palette::White));
    // The floor is left out because it rests on the planks, and so do the two boxes on deck.
    b.Box({-0.7f, y0, -2.1f}, {0.7f, y0 + 0.95f, -0.9f}, B::AllBox & ~B::NegY);
    b.SetPart("驾驶舱窗");
    b.SetStyle(Of(palette::GlassDark, Surface::Glass));
    b.Box({-0.55f, y0 + 0.45f, -0.9f}, {0.55f, y0 + 0.8f, -0.86f}, B::AllBox & ~B::NegZ);
    b.Box({0.7f, y0 + 0.45f, -1.9f}, {0.74f, y0 + 0.8f, -1.1f}, B::AllBox & ~B::NegX);
    b.Box({-0.74f, y0 + 0.45f, -1.9f}, {-0.7f, y0 + 0.8f, -1.1f}, B::AllBox & ~B::PosX);
    b.SetPart("驾驶舱顶");
    b.SetStyle(Paint(Rgb(40, 110, 200)));
    b.Box({-0.8f, y0 + 0.95f, -2.2f}, {0.8f, y0 + 1.05f, -0.8f});
    // Mast with a little yellow lamp, a fish box on deck.
    b.SetPart("桅杆");
    b.SetStyle(Of(palette::Steel, Surface::Metal));
    // The mast is 0.9 long and starts on the roof at y0 + 1.05, so the lamp sits on its end at y0
    // + 1.95. Its top is capped although the lamp covers it; the bottom is not.
    b.Cylinder({0.0f, y0 + 1.05f, -1.5f}, 0.04f, 0.9f, 6, true, false);
    b.SetStyle(Paint(palette::Gold));
    b.Box({-0.07f, y0 + 1.95f, -1.57f}, {0.07f, y0 + 2.07f, -1.43f}, B::AllBox & ~B::NegY);
    b.SetPart("鱼箱");
    b.SetStyle(Paint(Rgb(64, 170, 220)));
    b.Box({-0.45f, y0, 0.2f}, {0.35f, y0 + 0.35f, 0.8f}, B::AllBox & ~B::NegY);
    b.SetPart("工具箱");
    b.SetStyle(Paint(Rgb(255, 128, 40)));
    b.Box({0.45f, y0, -0.5f}, {0.85f, y0 + 0.22f, -0.1f}, B::AllBox & ~B::NegY);
}

// A market stall with its customers' side towards -Z. The posts, awning and valance depend on one
// another: the awning hangs from its back edge at height 2.55, and the valance is placed by
// computing where the tilted front edge ends up.
void Stall(B& b) {
    b.SetStripLimit(8.0f);
    const float w = 1.25f, d = 0.55f;
    // Counter: wooden top on a painted front.
    b.SetPart("柜台");
    b.SetStyle(Paint(Rgb(88, 170, 230)));
    b.Box({-w, 0.0f, -d}, {w, 0.86f, d * 0.2f}, B::NoBottom);
    b.SetPart("台面");
    b.SetStyle(Of(palette::Wood, Surface::Wood));
    b.Box({-w - 0.05f, 0.86f, -d - 0.06f}, {w + 0.05f, 0.92f, d * 0.2f + 0.04f});
    // Back shelf.
    b.SetPart("后架");
    // Keeps the wood style of the worktop. Its top at 1.25 is the height used for the back posts
    // and for the crates on the shelf.
    b.Box({-w, 0.0f, 0.5f}, {w, 1.25f, 0.75f}, B::NoBottom);
    // Posts.
    b.SetPart("立柱");
    b.SetStyle(Paint(palette::White));
    // The two values are left edges, so the right post starts 0.08 early and both outer faces line
    // up with the counter's ends at -1.25 and 1.25. The back posts are taller than the front ones,
    // 2.55 against 2.25, to follow the awning's slope.
    for (float x : {-w, w - 0.08f}) {
        b.Box({x, 0.92f, -d - 0.02f}, {x + 0.08f, 2.25f, -d + 0.06f}, B::AllBox & ~B::NegY);
        b.Box({x, 1.25f, 0.67f}, {x + 0.08f, 2.55f, 0.75f}, B::AllBox & ~B::NegY);
    }
    // Striped awning sloping down to the front, with a scalloped valance.
    const float slope = 14.0f;
    const int stripes = 8;
    // Left edge of stripe i, and also the right edge of stripe i - 1. The awning overhangs the
    // counter by 0.15 on both sides, so edge 0 is at -1.4, edge 8 at 1.4 and a stripe is 0.35
    // wide.
    auto stripeX = [&](int i) {
        return -w - 0.15f + (2.0f * w + 0.3f) * static_cast<float>(i) / stripes;
    };
    auto stripeStyle = [](int i) {
        return Of(i % 2 ? palette::White : Rgb(232, 60, 64), Surface::Fabric);
    };
    b.SetPart("遮阳篷");
    for (int i = 0; i < stripes; ++i) {
        const float x0 = stripeX(i), x1 = stripeX(i + 1);
        b.SetStyle(stripeStyle(i));
        b.Push();
        // The pivot is the awning's back edge. The box reaches towards -Z from there, so the
        // negative turn lowers its front.
        b.Translate({0.0f, 2.55f, 0.8f});
        b.Rotate(-slope, {1, 0, 0});
        // Side faces between neighbouring stripes are dropped; the first stripe keeps its left
        // side and the last its right.
        b.Box({x0, 0.0f, -1.62f}, {x1, 0.05f, 0.0f},
              B::AllBox & ~((i > 0 ? B::NegX : 0u) | (i < stripes - 1 ? B::PosX : 0u)));
        b.Pop();
    }
    // Front edge of the tilted awning, from the same pivot, depth and slope as above: about y =
    // 2.158 and z = -0.772. Change 2.55, 0.8 or 1.62 in both places, or the valance comes away
    // from the cloth.
    const float frontY = 2.55f - 1.62f * std::sin(glm::radians(slope));
    const float frontZ = 0.8f - 1.62f * std::cos(glm::radians(slope));
    for (int i = 0; i < stripes; ++i) {
        const float x0 = stripeX(i), x1 = stripeX(i + 1);
        b.SetStyle(stripeStyle(i));
        // Straight strips, with the same outline below and above. The side mask 0b0101 makes two
        // opposite sides out of four, so adjoining strips have no faces between them.
        b.Loft({{x0, frontZ - 0.03f}, {x1, frontZ - 0.03f}, {x1, frontZ}, {x0, frontZ}},
               frontY - 0.22f,
               {{x0, frontZ - 0.03f}, {x1, frontZ - 0.03f}, {x1, frontZ}, {x0, frontZ}}, frontY,
               0b0101ull, false, true);
    }
    // Name board on top.
    b.SetPart("招牌");
    b.SetStyle(Paint(palette::Gold));
    b.Box({-0.8f, 2.55f, 0.62f}, {0.8f, 2.95f, 0.7f}, B::AllBox & ~B::NegY);
    // Crates of fruit on the counter and the shelf.
    const glm::vec4 fruit[] = {Rgb(255, 140, 30), Rgb(120, 210, 60), Rgb(230, 40, 50),
                               Rgb(255, 220, 50)};
    // `at` is the middle of the crate's base. The box has neither top nor bottom: a low heap of
    // fruit rises from 0.2 to 0.3 above the base and closes it, and the crate stands on something
    // solid.
    auto crate = [&](glm::vec3 at, glm::vec4 colour) {
        b.SetStyle(Of(palette::WoodDark, Surface::Wood));
        b.Box(at + glm::vec3(-0.24f, 0.0f, -0.17f), at + glm::vec3(0.24f, 0.2f, 0.17f),
              B::AllBox & ~B::NegY & ~B::PosY);
        b.SetStyle(Paint(colour, 0.7f));
        b.Loft({{at.x - 0.22f, at.z - 0.15f},
                {at.x + 0.22f, at.z - 0.15f},
                {at.x + 0.22f, at.z + 0.15f},
                {at.x - 0.22f, at.z + 0.15f}},
               at.y + 0.2f,
               {{at.x - 0.14f, at.z - 0.08f},
                {at.x + 0.14f, at.z - 0.08f},
                {at.x + 0.14f, at.z + 0.08f},
                {at.x - 0.14f, at.z + 0.08f}},
               at.y + 0.3f, ~0ull, true, false);
    };
    b.SetPart("水果箱");
    // Crates at 0.92 stand on the worktop, those at 1.25 on the back shelf.
    crate({-0.75f, 0.92f, -0.2f}, fruit[0]);
    crate({0.0f, 0.92f, -0.2f}, fruit[1]);
    crate({0.75f, 0.92f, -0.2f}, fruit[2]);
    crate({-0.5f, 1.25f, 0.62f}, fruit[3]);
    crate({0.5f, 1.25f, 0.62f}, fruit[0]);
    // Two crates stacked on the ground beside the stall.
    b.SetPart("地上的箱子");
    // The centre is 0.45 beyond the counter and half a crate is 0.24, so the near side clears the
    // worktop's overhang of 0.05.
    crate({w + 0.45f, 0.0f, -0.2f}, fruit[1]);
    crate({w + 0.45f, 0.0f, 0.25f}, fruit[3]);
}

// A rectangular building body: four walls (front faces -Z) from x0..x1, z0..z1.
struct WallSet {
    // Openings are measured along their own wall from the corner where Body starts it. frontGable
    // serves the front and back walls, sideGable the left and right ones.
    std::vector<Opening> front, right, back, left;
    float frontGable = 0.0f, sideGable = 0.0f;
};

// Goes once round the footprint, starting each wall at the corner where the previous one ended.
// This direction is what turns the walls outwards. It also means the back wall is measured from
// x1: an opening at 1.2 on a house with x1 = 4 lies at x = 2.8. The style set by the caller is
// used for the four walls, while the piece name changes with each one.
void Body(B& b, float x0, float x1, float z0, float z1, float height, const WallSet& w) {
    b.SetPart("正面墙");
    b.Wall({x0, 0.0f, z0}, {1, 0, 0}, x1 - x0, height, w.front, w.frontGable);
    b.SetPart("右侧墙");
    b.Wall({x1, 0.0f, z0}, {0, 0, 1}, z1 - z0, height, w.right, w.sideGable);
    b.SetPart("背面墙");
    b.Wall({x1, 0.0f, z1}, {-1, 0, 0}, x1 - x0, height, w.back, w.frontGable);
    b.SetPart("左侧墙");
    b.Wall({x0, 0.0f, z1}, {0, 0, -1}, z1 - z0, height, w.left, w.sideGable);
}

// y is the rim of the box and z the wall it hangs on, with the box reaching out towards -Z. It
// changes the current piece and style, so the caller must set both again before adding anything
// else.
void FlowerBox(B& b, float x0, float x1, float y, float z) {
    b.SetPart("花箱");
    b.SetStyle(Of(palette::WoodDark, Surface::Wood));
    b.Box({x0, y - 0.22f, z - 0.24f}, {x1, y, z}, B::AllBox & ~B::PosZ);
    b.SetStyle(Paint(palette::Leaf, 0.6f));
    b.Box({x0 + 0.04f, y, z - 0.2f}, {x1 - 0.04f, y + 0.12f, z - 0.04f}, B::AllBox & ~B::NegY);
    const glm::vec4 petals[] = {Rgb(255, 90, 120), Rgb(255, 230, 70), Rgb(250, 250, 250)};
    int k = 0;
    // Flowers stand 0.22 apart, starting 0.12 in from the left. The cottage's boxes are 1.34 long,
    // which gives positions 0.12 to 1.22 and so six flowers, with the three colours used twice.
    for (float x = x0 + 0.12f; x < x1 - 0.1f; x += 0.22f, ++k) {
        b.SetStyle(Paint(petals[k % 3], 0.6f));
        b.Box({x - 0.05f, y + 0.12f, z - 0.17f}, {x + 0.05f, y + 0.2f, z - 0.07f},
              B::AllBox & ~B::NegY);
    }
}

// A single-storey house of 8 by 6. Front openings are given from x0, so a detail fixed to a window
// or the door adds x0 to the same number; moving an opening means moving its shutters, flower box
// or plinth gap with it.
void Cottage(B& b) {
    const float x0 = -4.0f, x1 = 4.0f, z0 = -3.0f, z1 = 3.0f, h = 2.7f;
    const glm::vec4 walls = Rgb(252, 238, 204), door = Rgb(60, 130, 210),
                    shutters = Rgb(90, 170, 110);
    WallSet w;
    w.front = {Door(3.5f, 4.5f, 2.05f, door), Window(1.0f, 0.95f, 2.3f, 2.05f),
               Window(5.7f, 0.95f, 7.0f, 2.05f)};
    w.right = {Window(2.3f, 0.95f, 3.7f, 2.05f)};
    w.back = {Window(1.2f, 0.95f, 2.5f, 2.05f), Window(5.5f, 0.95f, 6.8f, 2.05f)};
    w.left = {Window(2.3f, 0.95f, 3.7f, 2.05f)};
    // Must match the ridge passed to GableRoof, h + 1.9, or the side walls will not meet the roof.
    // The front and back have no gable because the ridge runs along X.
    w.sideGable = 1.9f;
    b.SetStyle(Paint(walls));
    Body(b, x0, x1, z0, z1, h, w);
    // Stone plinth band along the front.
    b.SetPart("墙基");
    b.SetStyle(Of(Rgb(170, 164, 156), Surface::Stone));
    // The plinth comes in two lengths, leaving 3.5 to 4.5 free for the door.
    b.Box({x0 - 0.05f, 0.0f, z0 - 0.08f}, {x0 + 3.5f, 0.35f, z0}, B::AllBox & ~(B::NegY | B::PosZ));
    b.Box({x0 + 4.5f, 0.0f, z0 - 0.08f}, {x1 + 0.05f, 0.35f, z0}, B::AllBox & ~(B::NegY | B::PosZ));
    // Shutters beside the front windows, sills and flower boxes below them.
    for (float u : {1.0f, 5.7f}) {
        b.SetPart("百叶窗");
        b.SetStyle(Paint(shutters));
        // Both front windows are 1.3 wide, so fixed offsets fit either one. For the window from
        // 1.0 to 2.3 the shutters cover 0.58 to 0.94 and 2.36 to 2.72, a gap of 0.06 on both
        // sides.
        b.Box({x0 + u - 0.42f, 0.95f, z0 - 0.05f}, {x0 + u - 0.06f, 2.05f, z0},
              B::AllBox & ~B::PosZ);
        b.Box({x0 + u + 1.36f, 0.95f, z0 - 0.05f}, {x0 + u + 1.72f, 2.05f, z0},
              B::AllBox & ~B::PosZ);
        FlowerBox(b, x0 + u - 0.02f, x0 + u + 1.32f, 0.93f, z0);
    }
    // Porch roof over the door and a step.
    b.SetPart("门廊");
    b.SetStyle(Of(palette::RoofRed, Surface::Roof));
    b.Push();
    b.Translate({0.0f, 2.35f, z0});
    // Tilts about the edge on the wall. The outer edge, 0.75 away, drops by about 0.26 to 2.09 and
    // still clears the door's top at 2.05.
    b.Rotate(-20.0f, {1, 0, 0});
    b.Box({-0.9f, 0.0f, -0.75f}, {0.9f, 0.08f, 0.0f}, B::AllBox & ~B::PosZ);
    b.Pop();
    b.SetPart("台阶");
    b.SetStyle(Of(Rgb(170, 164, 156), Surface::Stone));
    b.Box({-0.75f, 0.0f, z0 - 0.45f}, {0.75f, 0.15f, z0}, B::AllBox & ~(B::NegY | B::PosZ));
    // Roof with its ridge along X and a brick chimney.
    b.SetPart("屋顶");
    GableRoof(b, x0, x1, z0, z1, h, h + 1.9f, 0.35f, 0.14f, Of(palette::RoofRed, Surface::Roof),
              Of(palette::Brick, Surface::Roof));
    b.SetPart("烟囱");
    b.SetStyle(Of(palette::Brick, Surface::Stone, 0.5f));
    b.Box({2.2f, h + 1.2f, 0.6f}, {2.8f, h + 2.6f, 1.2f}, B::AllBox & ~B::NegY);
}

// A two-storey house, 6.4 wide and 6 deep, with a pitched roof. As with the cottage, front details
// repeat the numbers of the openings they belong to, measured from x0.
void TownHouse(B& b) {
    const float x0 = -3.2f, x1 = 3.2f, z0 = -3.0f, z1 = 3.0f, h = 5.8f;
    const glm::vec4 walls = Rgb(150, 200, 236), trim = palette::White, door = Rgb(230, 70, 90);
    WallSet w;
    w.front = {Door(0.5f, 1.5f, 2.2f, door), Window(2.4f, 0.7f, 5.6f, 2.3f),
               Window(0.5f, 3.5f, 1.6f, 5.0f), Window(2.65f, 3.5f, 3.75f, 5.0f),
               Window(4.8f, 3.5f, 5.9f, 5.0f)};
    w.right = {Window(1.2f, 1.0f, 2.3f, 2.3f), Window(3.7f, 1.0f, 4.8f, 2.3f),
               Window(1.2f, 3.5f, 2.3f, 5.0f), Window(3.7f, 3.5f, 4.8f, 5.0f)};
    w.back = {Window(1.0f, 1.0f, 2.1f, 2.3f), Window(4.3f, 1.0f, 5.4f, 2.3f),
              Window(1.0f, 3.5f, 2.1f, 5.0f), Window(4.3f, 3.5f, 5.4f, 5.0f)};
    // The same list gives a mirrored layout, since the left wall is measured from the back corner:
    // a window starting at 1.2 begins at z = -1.8 on the right and z = 1.8 on the left.
    w.left = w.right;
    // Has to equal the roof's rise, h + 1.7 below.
    w.sideGable = 1.7f;
    b.SetStyle(Paint(walls));
    Body(b, x0, x1, z0, z1, h, w);
    // White band between the storeys and a base course.
    b.SetPart("腰线");
    b.SetStyle(Paint(trim));
    b.Box({x0 - 0.08f, 2.85f, z0 - 0.08f}, {x1 + 0.08f, 3.05f, z0}, B::AllBox & ~B::PosZ);
    b.SetPart("墙基");
    b.SetStyle(Of(Rgb(120, 128, 150), Surface::Stone));
    b.Box({x0 - 0.06f, 0.0f, z0 - 0.06f}, {x0 + 0.5f, 0.3f, z0}, B::AllBox & ~(B::PosZ | B::NegY));
    b.Box({x0 + 1.5f, 0.0f, z0 - 0.06f}, {x1 + 0.06f, 0.3f, z0}, B::AllBox & ~(B::PosZ | B::NegY));
    // Sills under the upper windows.
    b.SetPart("窗台");
    // The three starting points and the width of 1.1 are those of the upper front windows, and 3.5
    // is their lower edge.
    for (float u : {0.5f, 2.65f, 4.8f}) Sill(b, x0 + u, x0 + u + 1.1f, 3.5f, z0, Paint(trim));
    // Shop-window awning on the ground floor.
    b.SetPart("遮阳篷");
    // Centred on the shop window, which runs from 2.4 to 5.6 and so has its middle at 4.0. Six
    // stripes of 0.6 starting at -1.8 make 3.6, which leaves 0.2 over on both sides of the glass.
    StripedAwning(b, {x0 + 4.0f, 2.55f, z0}, 0.0f, 22.0f, -1.8f, 0.6f, 6, 0.9f, Rgb(250, 150, 60));
    // Door steps and a small balcony on the first floor.
    b.SetPart("台阶");
    b.SetStyle(Of(Rgb(200, 196, 190), Surface::Stone));
    b.Box({x0 + 0.3f, 0.0f, z0 - 0.5f}, {x0 + 1.7f, 0.16f, z0}, B::AllBox & ~(B::NegY | B::PosZ));
    b.SetPart("阳台");
    b.SetStyle(Paint(trim));
    // The slab spans 2.45 to 3.95, around the middle upper window from 2.65 to 3.75. Rails follow
    // on three sides and the side towards the wall stays open.
    b.Box({x0 + 2.45f, 3.3f, z0 - 0.55f}, {x0 + 3.95f, 3.42f, z0}, B::AllBox & ~B::PosZ);
    b.SetStyle(Of(palette::DarkGrey, Surface::Metal));
    b.Box({x0 + 2.45f, 3.42f, z0 - 0.55f}, {x0 + 3.95f, 3.95f, z0 - 0.5f});
    b.Box({x0 + 2.45f, 3.42f, z0 - 0.5f}, {x0 + 2.5f, 3.95f, z0}, B::AllBox & ~B::PosZ);
    b.Box({x0 + 3.9f, 3.42f, z0 - 0.5f}, {x0 + 3.95f, 3.95f, z0}, B::AllBox & ~B::PosZ);
    b.SetPart("屋顶");
    GableRoof(b, x0, x1, z0, z1, h, h + 1.7f, 0.3f, 0.14f, Of(palette::Slate, Surface::Roof),
              Of(Rgb(70, 80, 100), Surface::Roof));
    b.SetPart("烟囱");
    b.SetStyle(Of(palette::Brick, Surface::Stone, 0.5f));
    b.Box({-2.4f, h + 0.8f, 1.0f}, {-1.8f, h + 2.3f, 1.6f}, B::AllBox & ~B::NegY);
}

// The five-sided footprint is walled by hand because Body handles rectangles only. The walls, roof
// and parapet list the same corners in the same order, so a change to `cut` reaches the three of
// them.
void CornerRestaurant(B& b) {
    // Footprint: a rectangle with its front-right corner cut off for the entrance.
    const float x0 = -5.0f, x1 = 5.0f, z0 = -4.0f, z1 = 4.0f, cut = 2.2f, h = 5.6f;
    const glm::vec4 walls = Rgb(255, 206, 96), trim = palette::White, green = Rgb(30, 150, 110);
    // Lengths of the walls beside the cut: the front keeps 10 - 2.2 = 7.8, the diagonal is 2.2 *
    // sqrt(2), about 3.11, and the side keeps 8 - 2.2 = 5.8. Openings must fit inside these, and
    // the door from 0.75 to 2.35 is centred on the diagonal.
    const float frontLength = (x1 - cut) - x0;
    const float cutLength = cut * std::sqrt(2.0f);
    const float sideLength = (z1 - (z0 + cut));
    std::vector<Opening> front = {Window(0.6f, 0.6f, 2.6f, 2.5f, palette::GlassDark, trim),
                                  Window(3.2f, 0.6f, 5.2f, 2.5f, palette::GlassDark, trim),
                                  Window(0.9f, 3.4f, 2.1f, 4.9f), Window(3.6f, 3.4f, 4.8f, 4.9f),
                                  Window(6.0f, 3.4f, 7.2f, 4.9f)};
    std::vector<Opening> corner = {Door(0.75f, 2.35f, 2.4f, green)};
    std::vector<Opening> side = {Window(0.7f, 0.6f, 2.5f, 2.5f, palette::GlassDark, trim),
                                 Window(3.3f, 0.6f, 5.1f, 2.5f, palette::GlassDark, trim),
                                 Window(1.0f, 3.4f, 2.2f, 4.9f), Window(3.6f, 3.4f, 4.8f, 4.9f)};
    std::vector<Opening> back = {Window(1.5f, 1.0f, 2.7f, 2.4f), Window(6.5f, 1.0f, 7.7f, 2.4f),
                                 Window(1.5f, 3.4f, 2.7f, 4.9f), Window(6.5f, 3.4f, 7.7f, 4.9f)};
    std::vector<Opening> left = {Window(2.0f, 3.4f, 3.2f, 4.9f), Window(4.8f, 3.4f, 6.0f, 4.9f),
                                 Door(3.4f, 4.4f, 2.1f, Rgb(120, 90, 70))};
    b.SetStyle(Paint(walls));
    b.SetPart("正面墙");
    b.Wall({x0, 0, z0}, {1, 0, 0}, frontLength, h, front);
    b.SetPart("转角门面");
    b.Wall({x1 - cut, 0, z0}, {1, 0, 1}, cutLength, h, corner);
    b.SetPart("右侧墙");
    b.Wall({x1, 0, z0 + cut}, {0, 0, 1}, sideLength, h, side);
    b.SetPart("背面墙");
    b.Wall({x1, 0, z1}, {-1, 0, 0}, x1 - x0, h, back);
    b.SetPart("左侧墙");
    b.Wall({x0, 0, z1}, {0, 0, -1}, z1 - z0, h, left);
    // Flat roof with a parapet.
    b.SetPart("屋顶");
    b.SetStyle(Of(Rgb(150, 150, 160), Surface::Roof, 0.3f));
    // A side mask of 0 leaves just the upper face, as the walls already close the sides.
    b.Prism({{x0, z0}, {x1 - cut, z0}, {x1, z0 + cut}, {x1, z1}, {x0, z1}}, h - 0.05f, h, 0ull,
            true, false);
    b.SetPart("女儿墙");
    b.SetStyle(Paint(trim));
    // Pushes the outline out by 0.1. At the two ends of the diagonal the corner must shift by 0.1
    // * (sqrt(2) - 1), about 0.04, along the straight wall for the diagonal to move out by 0.1 as
    // well.
    b.Prism({{x0 - 0.1f, z0 - 0.1f},
             {x1 - cut + 0.04f, z0 - 0.1f},
             {x1 + 0.1f, z0 + cut - 0.04f},
             {x1 + 0.1f, z1 + 0.1f},
             {x0 - 0.1f, z1 + 0.1f}},
            h, h + 0.45f, ~0ull, true, false);
    // Green awnings over the big front and side windows.
    auto awning = [&](glm::vec3 at, float yaw, float width) {
        // `at` is the middle of the awning: a width of 2.4 gives four stripes of 0.6, starting 1.2
        // to one side.
        StripedAwning(b, at, yaw, 25.0f, -0.5f * width, width / 4, 4, 0.95f, green);
    };
    b.SetPart("遮阳篷");
    // The offsets 1.6 and 4.2 are the middles of the large ground-floor windows, on the front and,
    // counted from the end of the cut, on the side.
    awning({x0 + 1.6f, 2.85f, z0}, 0.0f, 2.4f);
    awning({x0 + 4.2f, 2.85f, z0}, 0.0f, 2.4f);
    awning({x1, 2.85f, z0 + cut + 1.6f}, -90.0f, 2.2f);
    awning({x1, 2.85f, z0 + cut + 4.2f}, -90.0f, 2.2f);
    // Sign over the corner door: red board with raised white letters.
    {
        const float pixel = 0.085f;
        const float textW = LettersWidth("TRELL", pixel);
        // The extra width and height are twice the margins given to AddLetters, 0.25 and 0.18,
        // which centres the text. The letters take seven pixels in height: 7 * 0.085 + 0.36 =
        // 0.955.
        const float boardW = textW + 0.5f, boardH = 7 * pixel + 0.36f;
        b.Push();
        // Middle of the diagonal wall. From there the board's lower left corner is found by going
        // back half a board along the wall, 0.16 outwards and 2.85 up.
        const glm::vec3 mid = {x1 - 0.5f * cut, 0.0f, z0 + 0.5f * cut};
        const glm::vec3 dir = glm::normalize(glm::vec3(1, 0, 1));
        // Up crossed with the wall's direction gives the outward side, here towards +X and -Z.
        const glm::vec3 normal = glm::normalize(glm::cross(glm::vec3(0, 1, 0), dir));
        const glm::vec3 origin =
            mid - dir * (0.5f * boardW) + normal * 0.16f + glm::vec3(0, 2.85f, 0);
        std::vector<Opening> letters;
        b.SetPart("招牌");
        AddLetters(letters, "TRELL", 0.25f, 0.18f, pixel, Paint(trim));
        b.SetStyle(Paint(Rgb(220, 50, 50)));
        b.Wall(origin, dir, boardW, boardH, letters);
        // The board's edges and back.
        const glm::vec3 o2 = origin - normal * 0.0f;
        b.Polygon({o2 + normal * 0.16f, o2, o2 + glm::vec3(0, boardH, 0),
                   o2 + normal * 0.16f + glm::vec3(0, boardH, 0)},
                  -dir);
        const glm::vec3 e2 = origin + dir * boardW;
        b.Polygon({e2, e2 + normal * 0.16f, e2 + normal * 0.16f + glm::vec3(0, boardH, 0),
                   e2 + glm::vec3(0, boardH, 0)},
                  dir);
        b.Polygon({origin + glm::vec3(0, boardH, 0), e2 + glm::vec3(0, boardH, 0),
                   e2 + normal * 0.16f + glm::vec3(0, boardH, 0),
                   origin + normal * 0.16f + glm::vec3(0, boardH, 0)},
                  {0, 1, 0});
        b.Polygon({origin + normal * 0.16f, e2 + normal * 0.16f, e2, origin}, {0, -1, 0});
        b.Pop();
    }
    // Band between storeys.
    b.SetPart("腰线");
    b.SetStyle(Paint(trim));
    // Stops at the start of the diagonal, which has the sign at about this height.
    b.Box({x0 - 0.06f, 2.95f, z0 - 0.06f}, {x1 - cut, 3.1f, z0}, B::AllBox & ~B::PosZ);
    // Two bistro tables by the side wall.
    b.SetPart("桌子");
    for (float z : {z0 + cut + 1.3f, z0 + cut + 3.9f}) {
        b.SetStyle(Of(palette::DarkGrey, Surface::Metal));
        // No caps on the leg, as its ends are hidden by the ground and by the table top that
        // starts at 0.72.
        b.Cylinder({x1 + 0.9f, 0.0f, z}, 0.05f, 0.72f, 6, false, false);
        b.SetStyle(Paint(trim));
        b.Cylinder({x1 + 0.9f, 0.72f, z}, 0.35f, 0.04f, 10);
    }
}

// An 11 by 7 block with a flat roof, a sign standing on the parapet and a terrace in front. The
// door is centred at x = 0, and the canopy, the opening in the railing and the sign are laid out
// around that line.
void BigRestaurant(B& b) {
    const float x0 = -5.5f, x1 = 5.5f, z0 = -3.5f, z1 = 3.5f, h = 6.0f;
    const glm::vec4 walls = Rgb(246, 156, 136), trim = Rgb(255, 246, 230), teal = Rgb(40, 170, 180);
    WallSet w;
    w.front = {Window(0.6f, 0.5f, 3.1f, 2.6f, palette::GlassDark, trim),
               Door(4.6f, 6.4f, 2.6f, teal),
               Window(7.9f, 0.5f, 10.4f, 2.6f, palette::GlassDark, trim),
               Window(0.9f, 3.5f, 2.3f, 5.0f),
               Window(3.3f, 3.5f, 4.7f, 5.0f),
               Window(6.3f, 3.5f, 7.7f, 5.0f),
               Window(8.7f, 3.5f, 10.1f, 5.0f)};
    w.right = {Window(1.5f, 0.8f, 3.0f, 2.5f), Window(4.0f, 0.8f, 5.5f, 2.5f),
               Window(1.5f, 3.5f, 3.0f, 5.0f), Window(4.0f, 3.5f, 5.5f, 5.0f)};
    w.left = w.right;
    w.back = {Window(1.5f, 1.0f, 2.9f, 2.5f), Window(8.1f, 1.0f, 9.5f, 2.5f),
              Window(4.8f, 3.5f, 6.2f, 5.0f), Door(4.9f, 6.1f, 2.2f, Rgb(120, 90, 70))};
    b.SetStyle(Paint(walls));
    Body(b, x0, x1, z0, z1, h, w);
    b.SetPart("腰线");
    b.SetStyle(Paint(trim));
    b.Box({x0 - 0.08f, 3.0f, z0 - 0.08f}, {x1 + 0.08f, 3.18f, z0}, B::AllBox & ~B::PosZ);
    b.SetPart("窗台");
    for (float u : {0.9f, 3.3f, 6.3f, 8.7f}) Sill(b, x0 + u, x0 + u + 1.4f, 3.5f, z0, Paint(trim));
    // Flat roof, parapet and a roof sign with raised letters.
    b.SetPart("屋顶");
    b.SetStyle(Of(Rgb(150, 150, 160), Surface::Roof, 0.3f));
    // Asks for the upper face alone; the walls cover the rest of this thin slab.
    b.Box({x0, h - 0.05f, z0}, {x1, h, z1}, B::PosY);
    b.SetPart("女儿墙");
    b.SetStyle(Paint(trim));
    b.Prism({{x0 - 0.1f, z0 - 0.1f},
             {x1 + 0.1f, z0 - 0.1f},
             {x1 + 0.1f, z1 + 0.1f},
             {x0 - 0.1f, z1 + 0.1f}},
            h, h + 0.4f, ~0ull, true, false);
    {
        const float pixel = 0.11f;
        const float textW = LettersWidth("LINDEL", pixel);
        const float boardW = textW + 0.6f, boardH = 7 * pixel + 0.4f;
        std::vector<Opening> letters;
        b.SetPart("招牌");
        AddLetters(letters, "LINDEL", 0.3f, 0.2f, pixel, Paint(palette::Gold));
        b.SetStyle(Paint(teal));
        // Stands on the parapet's top at h + 0.4 and is centred on x = 0 by starting half a board
        // to the left.
        const glm::vec3 origin(-0.5f * boardW, h + 0.4f, z0 + 0.1f);
        b.Wall(origin, {1, 0, 0}, boardW, boardH, letters);
        // Gives the sign its thickness of 0.12 behind the lettered face. The front is omitted
        // because the wall with the letters is already there, and the bottom because it rests on
        // the parapet.
        b.Box({-0.5f * boardW, h + 0.4f, z0 + 0.1f}, {0.5f * boardW, h + 0.4f + boardH, z0 + 0.22f},
              B::AllBox & ~(B::NegZ | B::NegY));
    }
    // Canopy over the door.
    b.SetPart("雨篷");
    b.SetStyle(Of(teal, Surface::Fabric));
    b.Push();
    b.Translate({x0 + 5.5f, 2.95f, z0});
    // The canopy tilts about its edge on the wall. Its outer edge, 1.0 away, falls by about 0.31
    // to 2.64, just above the door's top at 2.6.
    b.Rotate(-18.0f, {1, 0, 0});
    b.Box({-1.2f, 0.0f, -1.0f}, {1.2f, 0.06f, 0.0f}, B::AllBox & ~B::PosZ);
    b.Pop();
    // Terrace: a wooden deck in front with a railing, open in the middle, tables and
    // parasols.
    const float tz0 = z0 - 2.4f;
    b.SetPart("露台");
    b.SetStyle(Of(palette::Wood, Surface::Wood));
    b.Box({x0, 0.0f, tz0}, {x1, 0.18f, z0}, B::AllBox & ~(B::NegY | B::PosZ));
    b.SetPart("栏杆");
    b.SetStyle(Paint(trim));
    for (float side : {-1.0f, 1.0f}) {
        // The two halves of the railing leave -1.1 to 1.1 open, slightly wider than the door,
        // which spans -0.9 to 0.9.
        const float a = side < 0 ? x0 : 1.1f, c = side < 0 ? -1.1f : x1;
        b.Box({a, 0.86f, tz0}, {c, 0.94f, tz0 + 0.08f});
        // Five steps give six posts, with the last one ending flush with the rail. On the left the
        // step is (4.4 - 0.08) / 5 = 0.864 and the last post starts at -1.18. The limit of -1.17
        // leaves 0.01 of slack, so rounding in the running sum cannot lose that post.
        for (float x = a; x <= c - 0.07f; x += (c - a - 0.08f) / 5.0f) {
            b.Box({x, 0.18f, tz0}, {x + 0.08f, 0.86f, tz0 + 0.08f},
                  B::AllBox & ~(B::NegY | B::PosY));
        }
        const float xe = side < 0 ? x0 : x1 - 0.08f;
        b.Box({xe, 0.86f, tz0 + 0.08f}, {xe + 0.08f, 0.94f, z0}, B::AllBox & ~B::PosZ);
        b.Box({xe, 0.18f, tz0 + 1.2f}, {xe + 0.08f, 0.86f, tz0 + 1.28f},
              B::AllBox & ~(B::NegY | B::PosY));
    }
    const glm::vec4 parasol[] = {Rgb(255, 240, 200), teal, Rgb(255, 240, 200), teal};
    int k = 0;
    // One parasol colour is taken per table, so the colour list must be at least as long as this
    // list of positions.
    for (float x : {-3.9f, -2.2f, 2.2f, 3.9f}) {
        const float z = tz0 + 1.15f;
        b.SetPart("桌子");
        b.SetStyle(Of(palette::DarkGrey, Surface::Metal));
        // The heights stack up from the deck at 0.18: the leg reaches 0.88, the table top 0.92 and
        // the pole 2.17, which ends inside the canopy between 1.85 and 2.25.
        b.Cylinder({x, 0.18f, z}, 0.04f, 0.7f, 6, false, false);
        b.SetStyle(Paint(palette::White));
        b.Cylinder({x, 0.88f, z}, 0.36f, 0.04f, 10);
        b.SetStyle(Of(palette::DarkGrey, Surface::Metal));
        b.Cylinder({x, 0.92f, z}, 0.025f, 1.25f, 5, false, false);
        b.SetPart("遮阳伞");
        b.SetStyle(Of(parasol[k++], Surface::Fabric));
        std::vector<glm::vec2> rim, tip;
        for (int i = 0; i < 8; ++i) {
            // Half a step of offset turns a flat side of the octagon, rather than a corner,
            // towards the front. Rim and tip use the same angles, so their corners pair up in the
            // loft.
            const float a = 6.2831853f * (static_cast<float>(i) + 0.5f) / 8.0f;
            rim.push_back({x + 0.95f * std::sin(a), z + 0.95f * std::cos(a)});
            tip.push_back({x + 0.06f * std::sin(a), z + 0.06f * std::cos(a)});
        }
        b.Loft(rim, 1.85f, tip, 2.25f, ~0ull, true, true);
        // Chairs either side.
        b.SetPart("椅子");
        b.SetStyle(Paint(Rgb(250, 120, 90)));
        for (float dx : {-0.62f, 0.62f}) {
            b.Box({x + dx - 0.2f, 0.18f, z - 0.2f}, {x + dx + 0.2f, 0.62f, z + 0.2f}, B::NoBottom);
        }
    }
}

using BuildFn = void (*)(B&);
// Must follow the row order of Specs. A list that is too short would still compile and leave null
// pointers at the end, which BuildMissionModel would then call.
constexpr BuildFn Builders[MissionCount] = {
    RubbishBin, Car, Boat, Stall, Cottage, TownHouse, CornerRestaurant, BigRestaurant};

}  // namespace

// Computed once, on the first call, and handed out by reference afterwards. The origin is raised
// above the base by OriginHeight while groundY keeps the base's own height, so their difference
// gives that value back.
const std::array<MissionSite, MissionCount>& MissionSites() {
    static const std::array<MissionSite, MissionCount> sites = [] {
        std::array<MissionSite, MissionCount> out{};
        for (int i = 0; i < MissionCount; ++i) {
            const SiteSpec& s = Specs[i];
            const float h = OriginHeight(s);
            out[static_cast<std::size_t>(i)] = {
                s.name, s.player, {s.base.x, s.base.y + h, s.base.z}, s.yaw, s.base.y, s.maskSize};
        }
        return out;
    }();
    return sites;
}

// The index is not checked and must be below MissionCount.
Model BuildMissionModel(int index) {
    const auto& site = MissionSites()[static_cast<std::size_t>(index)];
    const float originHeight = site.origin.y - site.groundY;
    B b(site.templateName);
    // Comes before the object function runs, so that shapes drawn from y = 0 upwards end up around
    // the raised origin. For the bin the shift is -1.905, and the ground is recorded at the same
    // height, since dirt is measured from there.
    b.Translate({0.0f, -originHeight, 0.0f});
    b.SetGround(-originHeight);
    Builders[index](b);
    return b.Finish();
}

// Starts from the defaults in DirtRules and replaces what differs. Small objects get a higher
// patchScale, 3.5 for the bin against 1.2 for buildings, because the noise is sampled per metre
// and coarse blotches would cover a small object whole.
DirtRules MissionDirt(int index) {
    DirtRules r;
    const auto& site = MissionSites()[static_cast<std::size_t>(index)];
    // The ground in the model's own frame, below its origin, and so negative. The splash centres
    // are given in that frame: for the car it is about -2.38, which puts them at about -2.03.
    const float ground = -(site.origin.y - site.groundY);
    switch (index) {
        case 0:  // bin: sticky smears, grime around the foot and the lid's edge
            r.base = 0.55f;
            r.patches = 0.45f;
            r.patchScale = 3.5f;
            r.groundGrime = 0.5f;
            r.groundHeight = 0.45f;
            r.streaks = 0.3f;
            break;
        case 1:  // car: road film with mud splashed up behind the wheels
            r.base = 0.4f;
            r.patches = 0.3f;
            r.patchScale = 2.5f;
            r.groundGrime = 0.35f;
            r.groundHeight = 0.6f;
            r.streaks = 0.1f;
            r.splashes = 0.55f;
            r.splashRadius = 0.75f;
            // The same z values as the car's axles, with x just outside the wheel centres at 0.76.
            for (float z : {-1.2f, 1.25f}) {
                for (float x : {-0.8f, 0.8f}) r.splashCentres.push_back({x, ground + 0.35f, z});
            }
            break;
        case 2:  // boat: a tide line low on the hull, grime along the trailer
            r.base = 0.45f;
            r.patches = 0.4f;
            r.patchScale = 2.0f;
            r.groundGrime = 0.45f;
            r.groundHeight = 1.3f;
            r.streaks = 0.35f;
            break;
        case 3:  // stall: dust and fruit stains
            r.base = 0.45f;
            r.patches = 0.45f;
            r.patchScale = 3.0f;
            r.groundGrime = 0.4f;
            r.groundHeight = 0.5f;
            r.streaks = 0.2f;
            break;
        default:  // buildings: grime up from the pavement, rain streaks under the windows
            r.base = 0.5f;
            r.patches = 0.35f;
            r.patchScale = 1.2f;
            r.groundGrime = 0.5f;
            r.groundHeight = 1.1f;
            r.streaks = 0.5f;
            break;
    }
    // Applied to every object after the switch, so a reach set inside a case would be overwritten.
    // At 4.6 the dirt starts to fade at 4.1 and ends at 5.0, which keeps the tops of the taller
    // buildings free of it.
    r.reach = 4.6f;
    return r;
}

}  // namespace assetgen
