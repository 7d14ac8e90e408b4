// Which way the edge arrow points, on a fixed scene: a bin-sized box 2.35 m ahead of the
// player's eye with its four sides as pieces, and the player turning about.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/Math.h"
#include "game/gameplay/DirtFinder.h"

namespace game::finder {
namespace {

// The values index the vector Bin returns, so their order must match the order of its pieces.
enum Side { Front, Right, Back, Left };

// Each piece is a position, an outward normal and a dirt amount. Only the chosen side gets dirt,
// so PickHidden has a single candidate.
std::vector<Target> Bin(Side dirty) {
    const glm::vec3 c(0.0f, -0.6f, 2.35f);
    std::vector<Target> t = {{c + glm::vec3(0, 0, -0.33f), {0, 0, -1}, 0.0f},
                             {c + glm::vec3(0.3f, 0, 0), {1, 0, 0}, 0.0f},
                             {c + glm::vec3(0, 0, 0.33f), {0, 0, 1}, 0.0f},
                             {c + glm::vec3(-0.3f, 0, 0), {-1, 0, 0}, 0.0f}};
    t[dirty].dirt = 100.0f;
    return t;
}

// Positive yaw turns the player right and positive pitch looks down, so the default view tilts 10
// degrees toward the bin, which sits below eye level.
View Turned(float yaw, float pitch = 10.0f) {
    View v;
    v.rotation = engine::QuatFromEuler({pitch, yaw, 0.0f});
    return v;
}

// Reduces the pick and its direction to one word for the table. "hidden" means PickHidden returned
// -1, so there is no piece to point at and no index to use.
std::string Arrow(const View& view, const std::vector<Target>& targets) {
    const int piece = PickHidden(view, targets);
    if (piece < 0) return "hidden";
    const glm::vec2 d = ArrowDirection(view, targets[static_cast<std::size_t>(piece)]);
    // A unit vector at 45 degrees has x of about 0.707, so exact diagonals count as sideways; only
    // steeper directions read as up or down.
    if (d.x < -0.7f) return "left";
    if (d.x > 0.7f) return "right";
    return d.y > 0.0f ? "up" : "down";
}

struct Row {
    const char* what;
    float yaw;
    float pitch;
    Side dirty;
    const char* arrow;
};

TEST(DirtFinderTest, ArrowDirectionForPlayerTurns) {
    const Row rows[] = {
        {"facing the dirty front", 0, 10, Front, "hidden"},
        {"turned a little, the front still in view", 15, 10, Front, "hidden"},
        {"turned right: the bin on the player's left", 90, 10, Front, "left"},
        {"turned left: the bin on the player's right", -90, 10, Front, "right"},
        {"the bin behind the right shoulder", -150, 10, Front, "right"},
        {"the bin behind the left shoulder", 150, 10, Front, "left"},
        {"looking up at the sky", 0, -60, Front, "down"},
        {"the left side, turned away from the player", 0, 10, Left, "left"},
        {"the right side, turned away from the player", 0, 10, Right, "right"},
        {"the back, turned away: round the side it sits on", 0, 10, Back, "right"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(Arrow(Turned(r.yaw, r.pitch), Bin(r.dirty)), r.arrow);
    }
}

TEST(DirtFinderTest, PointsAtTheLargestDirtOutOfSightAndIgnoresCleanPieces) {
    auto targets = Bin(Back);
    targets[Left].dirt = 300.0f;
    targets[Front].dirt = 1000.0f;  // the most, but in view
    // Back and Left both face away from the player, so they compete on dirt: 300 beats 100.
    EXPECT_EQ(PickHidden(Turned(0), targets), Left);
    targets[Left].dirt = 0.0f;
    EXPECT_EQ(PickHidden(Turned(0), targets), Back);
    targets[Back].dirt = 0.0f;
    EXPECT_EQ(PickHidden(Turned(0), targets), -1);
}

TEST(DirtFinderTest, APieceFacingEveryWayCountsAsSeenWhenInThePicture) {
    // The normal is only about 0.14 long and points away from the player, so a plain facing test
    // would call this piece hidden.
    std::vector<Target> wheel = {{{0.0f, -0.5f, 2.0f}, {0.1f, 0.0f, 0.1f}, 50.0f}};
    EXPECT_EQ(PickHidden(Turned(0), wheel), -1);
    EXPECT_EQ(PickHidden(Turned(90), wheel), 0);
}

TEST(DirtFinderTest, TheArrowSitsOnTheInsetEdgeOfTheScreen) {
    const glm::vec2 screen(1920, 1080);
    EXPECT_EQ(EdgePoint(screen, {-1, 0}, 110), glm::vec2(110, 540));
    EXPECT_EQ(EdgePoint(screen, {1, 0}, 110), glm::vec2(1810, 540));
    EXPECT_EQ(EdgePoint(screen, {0, -1}, 110), glm::vec2(960, 110));
    // From the centre the inset leaves 850 sideways but 430 upward, so the diagonal stops after
    // 430 on both axes, at (1390, 970).
    const glm::vec2 corner = EdgePoint(screen, glm::normalize(glm::vec2(1, 1)), 110);
    EXPECT_NEAR(corner.y, 970.0f, 1e-3f) << "a diagonal meets the top edge first";
    EXPECT_NEAR(corner.x, 960.0f + 430.0f, 1e-2f);
}

}  // namespace
}  // namespace game::finder
