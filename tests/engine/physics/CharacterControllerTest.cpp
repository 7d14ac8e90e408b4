/*
 * Walks a capsule-shaped character through small scenes of boxes and meshes and checks where its
 * feet end up. A scene is laid out with the fixture's helpers, the walker is placed near the
 * floor, and fixed steps or single large moves drive it. A walking step ends with a downward push,
 * so the grounded state read after it belongs to that push and not to the walk. Expected positions
 * are worked out from the geometry, the step length and the controller's own radius, skin width
 * and limits. Tests that loop over cases share one world, so they destroy their objects and end
 * the frame before the next case builds its own.
 */
#include <cmath>
#include <glm/trigonometric.hpp>
#include <limits>

#include "PhysicsFixture.h"
#include "engine/physics/CharacterController.h"

using namespace engine;

namespace {

// A walking step covers 3 * 0.02 = 0.06 units. The loop counts below rest on this: 60 steps make
// 3.6 units, 200 make 12 and 400 make 24.
constexpr float Step = 0.02f;
constexpr float Speed = 3.0f;

class WalkerTest : public PhysicsTest {
  protected:
    // Feet at `feet`: the capsule (radius 0.5, height 2) stands on the object's origin.
    CharacterController* Walker(glm::vec3 feet) {
        // With the centre 1 above the origin and half the height also 1, the capsule's lowest
        // point is the origin itself. A test that changes center or height must allow for the new
        // offset.
        auto* cc = Object("Player", feet)->AddComponent<CharacterController>();
        cc->center = {0, 1, 0};
        return cc;
    }
    // The game's walk: 3 units per second along `dir`, then one unit straight down.
    static void GameStep(CharacterController& cc, glm::vec3 dir) {
        // Normalizing a zero vector would give NaN, so standing still skips this move. The length
        // includes y, so a tilted direction covers less ground than a flat one.
        if (dir != glm::vec3(0.0f)) cc.Move(glm::normalize(dir) * Speed * Step);
        // The push comes last so that IsGrounded() afterwards tells whether it met ground. It also
        // limits a fall to one unit per step.
        cc.Move({0, -1, 0});
    }
    // This is the object's origin, which matches the soles only while center.y is half the height.
    static glm::vec3 Feet(const CharacterController& cc) { return cc.GetTransform().Position(); }

    // The box is 1 thick and centred at -0.5, which puts its top at y = 0, the height the other
    // numbers are measured from.
    void FloorBox() { Box("Floor", {0, -0.5f, 0}, {60, 1, 60}); }
};

TEST_F(WalkerTest, StandsOnTheFloorUnderTheDownwardPushWithoutJitterOrSinking) {
    struct Case {
        const char* name;
        bool meshFloor;
        glm::vec3 walk;
        bool missionCapsule = false;
    } cases[] = {
        {"box floor, standing", false, {0, 0, 0}},
        {"box floor, walking", false, {0, 0, 1}},
        {"box floor, walking diagonally", false, {1, 0, -1}},
        {"mesh floor, standing", true, {0, 0, 0}},
        {"mesh floor, walking across its triangles", true, {1, 0, 0.3f}},
        {"mesh floor, looking down while walking", true, {0, -0.5f, 1}},
        {"box floor, looking up while walking", false, {0, 0.7f, 1}},
        {"mission capsule, mesh floor, walking", true, {0.4f, 0, 1}, true},
        {"mission capsule, box floor, standing", false, {0, 0, 0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both branches are cast to Collider* because the conditional operator needs one common
        // type.
        auto* floor = c.meshFloor
                          ? static_cast<Collider*>(Mesh("Floor", Ground(40, 30)))
                          : static_cast<Collider*>(Box("Floor", {0, -0.5f, 0}, {60, 1, 60}));
        // Starts 0.3 above the floor, within reach of the first one-unit push.
        auto* cc = Walker({-10, 0.3f, -10});
        float feetBelowOrigin = 0;
        if (c.missionCapsule) {
            // The mission scene's player: the object sits at eye height.
            cc->radius = 0.3f;
            cc->height = 1.8f;
            // The capsule's bottom is at -0.3 - 1.8 / 2 = -1.2 from the origin, hence the 1.2
            // added to the starting height and taken off again when the resting height is checked.
            cc->center = {0, -0.3f, 0};
            cc->skinWidth = 0.02f;
            feetBelowOrigin = 1.2f;
            cc->GetTransform().SetPosition({-10, 0.3f + feetBelowOrigin, -10});
        }
        // This step lands the walker. The baseline is taken after it, so the drop from 0.3 counts
        // neither as jitter nor as distance walked.
        GameStep(*cc, c.walk);
        ASSERT_TRUE(cc->IsGrounded());
        const float rest = Feet(*cc).y;
        // It rests a skin's width above the floor.
        EXPECT_NEAR(rest - feetBelowOrigin, cc->skinWidth, 2e-3f);
        glm::vec3 start = Feet(*cc);
        // Both extremes are followed on every step, since a bounce that settled again would not
        // show in the final height.
        float lowest = rest, highest = rest;
        int airborne = 0;
        for (int i = 0; i < 400; ++i) {
            GameStep(*cc, c.walk);
            lowest = std::min(lowest, Feet(*cc).y);
            highest = std::max(highest, Feet(*cc).y);
            if (!cc->IsGrounded()) ++airborne;
        }
        EXPECT_LT(highest - rest, 1e-3f);
        EXPECT_LT(rest - lowest, 1e-3f);
        EXPECT_EQ(airborne, 0);
        glm::vec3 flat(c.walk.x, 0, c.walk.z);
        if (flat != glm::vec3(0.0f)) {
            // The horizontal part of the walk is kept in full (a downward tilt slows it).
            glm::vec3 expected = glm::normalize(c.walk) * Speed * Step * 400.0f;
            // y is dropped only after normalizing, as GameStep does not flatten the direction. For
            // (0, -0.5, 1) the length is 1.118, so 400 steps advance 24 / 1.118 = 21.47 units
            // along z instead of 24.
            expected.y = 0;
            glm::vec3 moved = Feet(*cc) - start;
            moved.y = 0;
            EXPECT_VEC3_NEAR(moved, expected, 1e-2f);
        } else {
            EXPECT_VEC3_NEAR(Feet(*cc), start, 1e-4f);
        }
        GameObject::Destroy(floor->GetGameObject());
        GameObject::Destroy(cc->GetGameObject());
        EndFrame();
    }
}

TEST_F(WalkerTest, SlidesAlongAWallAtFortyFiveDegrees) {
    FloorBox();
    // A wall through (0, 0, 3) turned 45 degrees: its face toward the walker has normal
    // (-1, 0, -1) / sqrt 2.
    Box("Wall", {0, 1, 3}, {30, 2, 0.2f}, {0, 45, 0});
    // Points through the wall, away from the walker, so the dot product below is negative on the
    // walker's side and rises toward 0 at the middle plane. At the start it is -3 / sqrt 2 =
    // -2.12.
    const glm::vec3 n = glm::normalize(glm::vec3(1, 0, 1));
    const glm::vec3 along = glm::normalize(glm::vec3(-1, 0, 1));
    auto* cc = Walker({0, 0, 0});
    GameStep(*cc, {0, 0, 0});
    const float rest = Feet(*cc).y;
    // Starts below any real distance so that the first step replaces it.
    float closest = -std::numeric_limits<float>::infinity();
    for (int i = 0; i < 200; ++i) {
        GameStep(*cc, {0, 0, 1});
        glm::vec3 p = Feet(*cc);
        closest = std::max(closest, glm::dot(p - glm::vec3(0, 0, 3), n));
        ASSERT_NEAR(p.y, rest, 1e-3f) << "step " << i;
    }
    // Never closer to the wall's middle plane than half its thickness plus the radius.
    EXPECT_LE(closest, -(0.1f + cc->radius) + 1e-3f);
    // With radius 0.5 the limit is -0.6. Ending more than two skin widths short of it would mean
    // the walker never really touched the wall, and the check above would prove nothing.
    EXPECT_GT(closest, -(0.1f + cc->radius) - 2.0f * cc->skinWidth) << "it did reach the wall";
    // Pushing straight ahead into a 45 degree wall slides at cos 45 of the speed.
    float slid = glm::dot(Feet(*cc), along);
    // The lower bound rules out sticking to the wall. The upper one is 12 * 0.707 = 8.49, and it
    // covers the free approach too, because a straight walk along z also gains cos 45 of its
    // length in this direction.
    EXPECT_GT(slid, 5.0f);
    EXPECT_LT(slid, 200 * Speed * Step * std::cos(glm::radians(45.0f)) + 1e-2f);
    // GameStep drops the flags and ends with a downward move, so a separate push into the wall is
    // needed to see the side contact.
    EXPECT_TRUE(HasFlag(cc->Move({0, 0, 0.1f}), CollisionFlags::Sides));
}

TEST_F(WalkerTest, ClimbsStepsUpToTheStepOffsetAndStopsAtTallerOnes) {
    struct Case {
        float height;
        bool climbs;
    } cases[] = {{0.05f, true},  {0.2f, true},  {0.28f, true},
                 {0.35f, false}, {0.5f, false}, {1.5f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE("step " + std::to_string(c.height));
        auto* floor = Box("Floor", {0, -0.5f, 0}, {60, 1, 60});
        // Centred at half its height, the step has its top at c.height. Its depth of 6 around z =
        // 5 puts the front face at z = 2.
        auto* step = Box("Step", {0, c.height / 2, 5}, {10, c.height, 6});
        auto* cc = Walker({0, 0, 0});
        // The cases lie on both sides of this default, 0.28 below and 0.35 above, so a changed
        // default has to stop the test here.
        ASSERT_FLOAT_EQ(cc->stepOffset, 0.3f);
        for (int i = 0; i < 60; ++i) GameStep(*cc, {0, 0, 1});  // 3.6 units, onto z 3.6
        glm::vec3 p = Feet(*cc);
        if (c.climbs) {
            EXPECT_GT(p.z, 3.0f);
            EXPECT_NEAR(p.y, c.height + cc->skinWidth, 2e-3f);
        } else {
            // The front of the capsule is a radius ahead of its origin, so a blocked walker stays
            // at or before 2 - 0.5 = 1.5.
            EXPECT_LE(p.z, 2.0f - cc->radius + 1e-3f);
            EXPECT_NEAR(p.y, cc->skinWidth, 2e-3f);
        }
        EXPECT_TRUE(cc->IsGrounded());
        for (Component* o : {static_cast<Component*>(floor), static_cast<Component*>(step),
                             static_cast<Component*>(cc)})
            GameObject::Destroy(o->GetGameObject());
        EndFrame();
    }
}

TEST_F(WalkerTest, ClimbsWalkableSlopesButNotSteeperOnes) {
    struct Case {
        float degrees;
        bool climbs;
    } cases[] = {{20, true}, {40, true}, {50, false}, {60, false}, {80, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE("slope " + std::to_string(c.degrees));
        auto* floor = Box("Floor", {0, -0.5f, 0}, {60, 1, 60});
        // A ramp from z = 2 rising toward +Z, 10 units long.
        float s = std::sin(glm::radians(c.degrees)), k = std::cos(glm::radians(c.degrees));
        MeshData ramp;
        ramp.positions = {{-5, 0, 2}, {5, 0, 2}, {5, 10 * s, 2 + 10 * k}, {-5, 10 * s, 2 + 10 * k}};
        // The surface rises along (0, s, k), and (0, k, -s) is perpendicular to it, facing up and
        // back toward the walker.
        ramp.normals.assign(4, glm::vec3(0, k, -s));
        ramp.indices = {0, 1, 2, 0, 2, 3};
        auto* rampCollider = Mesh("Ramp", ramp);
        auto* cc = Walker({0, 0, 0});
        ASSERT_FLOAT_EQ(cc->slopeLimit, 45.0f);
        float highest = 0;
        // 100 steps are 6 units, about 4 of them past the foot of the ramp. Four units of ground
        // at 20 degrees rise 4 * tan 20 = 1.46, enough for the 1.0 asked below.
        for (int i = 0; i < 100; ++i) {
            GameStep(*cc, {0, 0, 1});
            highest = std::max(highest, Feet(*cc).y);
        }
        if (c.climbs) {
            EXPECT_GT(Feet(*cc).y, 1.0f);
            EXPECT_TRUE(cc->IsGrounded());
        } else {
            // Uses the highest point of the whole walk, so a climb that slid back down before the
            // end is caught as well.
            EXPECT_LT(highest, cc->stepOffset) << "crept up the slope";
            EXPECT_LT(Feet(*cc).y, 0.05f + cc->skinWidth);
        }
        for (Component* o : {static_cast<Component*>(floor), static_cast<Component*>(rampCollider),
                             static_cast<Component*>(cc)})
            GameObject::Destroy(o->GetGameObject());
        EndFrame();
    }
}

TEST_F(WalkerTest, StandsStillOnAWalkableSlope) {
    FloorBox();
    // A 30 degree ramp rising toward +Z from z = 0.
    float s = std::sin(glm::radians(30.0f)), k = std::cos(glm::radians(30.0f));
    MeshData ramp;
    ramp.positions = {{-5, 0, 0}, {5, 0, 0}, {5, 20 * s, 20 * k}, {-5, 20 * s, 20 * k}};
    ramp.normals.assign(4, glm::vec3(0, k, -s));
    ramp.indices = {0, 1, 2, 0, 2, 3};
    Mesh("Ramp", ramp);
    // The ramp is 5 * tan 30 = 2.89 high at z = 5. The lower sphere's centre at 3.5 is then 0.61 *
    // cos 30 = 0.53 from the surface, just clear of the 0.5 radius, and the first push lands it.
    auto* cc = Walker({0, 3, 5});
    GameStep(*cc, {0, 0, 0});
    // The rest position is measured, not computed: on a slope the sphere touches with its side,
    // which holds the origin some way above the surface.
    glm::vec3 rest = Feet(*cc);
    ASSERT_TRUE(cc->IsGrounded());
    EXPECT_NEAR(cc->GroundNormal().y, k, 1e-3f);
    // Each of these steps still pushes one unit down. Turning any of that push into a slide along
    // the ramp would add up to a visible creep over 300 steps.
    for (int i = 0; i < 300; ++i) GameStep(*cc, {0, 0, 0});
    EXPECT_VEC3_NEAR(Feet(*cc), rest, 1e-3f);
    // Walking up and back down again returns to the same spot.
    for (int i = 0; i < 50; ++i) GameStep(*cc, {0, 0, 1});
    EXPECT_GT(Feet(*cc).y, rest.y + 1.0f);
    for (int i = 0; i < 50; ++i) GameStep(*cc, {0, 0, -1});
    EXPECT_NEAR(Feet(*cc).z, rest.z, 0.05f);
    EXPECT_NEAR(Feet(*cc).y, rest.y, 0.05f);
    EXPECT_TRUE(cc->IsGrounded());
}

TEST_F(WalkerTest, WedgedIntoACornerStaysStillWithoutPassingEitherWall) {
    FloorBox();
    // Two walls meeting at (0, 0, 4) in a V that opens toward the walker.
    Box("Left", {-1.5f, 1, 2.5f}, {0.2f, 2, 4.6f}, {0, 45, 0});
    Box("Right", {1.5f, 1, 2.5f}, {0.2f, 2, 4.6f}, {0, -45, 0});
    // Both normals point into the V, so here distances on the walker's side are positive, the
    // reverse of the 45 degree wall test.
    const glm::vec3 leftN = glm::normalize(glm::vec3(1, 0, -1));
    const glm::vec3 rightN = glm::normalize(glm::vec3(-1, 0, -1));
    auto* cc = Walker({0.3f, 0, 0});
    std::vector<glm::vec3> trail;
    for (int i = 0; i < 200; ++i) {
        // Starting off centre and walking at a slant, the walker does not meet the two walls
        // evenly.
        GameStep(*cc, {0.2f, 0, 1});
        trail.push_back(Feet(*cc));
        glm::vec3 p = Feet(*cc);
        ASSERT_GE(glm::dot(p - glm::vec3(-1.5f, 0, 2.5f), leftN), 0.1f + cc->radius - 1e-3f) << i;
        ASSERT_GE(glm::dot(p - glm::vec3(1.5f, 0, 2.5f), rightN), 0.1f + cc->radius - 1e-3f) << i;
    }
    // Settled: the last steps do not move it.
    EXPECT_VEC3_NEAR(trail.back(), trail[trail.size() - 20], 1e-3f);
    // Keeping 0.6 from both middle planes stops the origin 0.6 * sqrt 2 = 0.85 before the apex, at
    // about z = 3.15 at most.
    EXPECT_GT(trail.back().z, 1.5f) << "it walked into the corner";
}

TEST_F(WalkerTest, LargeMovesDoNotTunnelThroughThinWalls) {
    struct Case {
        const char* name;
        bool meshWall;
        glm::vec3 move;
    } cases[] = {
        {"box wall, 100 ahead", false, {0, 0, 100}},
        {"box wall, 1000 ahead and up", false, {0, 30, 1000}},
        {"box wall, diagonal", false, {-40, 0, 60}},
        {"mesh wall, 100 ahead", true, {0, 0, 100}},
        {"mesh wall, 5000 ahead", true, {0, 0, 5000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* floor = Box("Floor", {0, -0.5f, 0}, {200, 1, 200});
        MeshData quad = UnitQuad();  // facing -Z at z = 2, 100 wide and tall
        // The wall reaches 50 to each side and 50 up, beyond the 40 sideways and 30 upward in the
        // cases, so sliding cannot carry the walker around an edge.
        Collider* wall =
            c.meshWall
                ? static_cast<Collider*>(Mesh("Wall", quad, {0, 0, 2}, {0, 0, 0}, {50, 50, 1}))
                : static_cast<Collider*>(Box("Wall", {0, 0, 2}, {100, 100, 0.05f}));
        auto* cc = Walker({0, 0, 0});
        GameStep(*cc, {0, 0, 0});
        cc->Move(c.move);
        EXPECT_LT(Feet(*cc).z, 2.0f - cc->radius) << "passed through";
        // Has to be read before the fall below, which is another Move() and sets its own flags.
        EXPECT_TRUE(HasFlag(cc->Flags(), CollisionFlags::Sides));
        // The walk goes on to fall back onto the floor, not through it.
        cc->Move({0, -1000, 0});
        EXPECT_NEAR(Feet(*cc).y, cc->skinWidth, 2e-3f);
        EXPECT_TRUE(cc->IsGrounded());
        for (Component* o : {static_cast<Component*>(floor), static_cast<Component*>(wall),
                             static_cast<Component*>(cc)})
            GameObject::Destroy(o->GetGameObject());
        EndFrame();
    }
}

TEST_F(WalkerTest, ALargeMoveClimbsAStaircaseInOneCall) {
    FloorBox();
    for (int i = 0; i < 5; ++i) {
        float h = 0.2f * float(i + 1);
        // The boxes overlap, with front faces at z = 3, 5, 7, 9 and 11 and tops from 0.2 to 1.0.
        // Each rise of 0.2 is within the step offset.
        Box("Stair" + std::to_string(i), {0, h / 2, 3.0f + 2.0f * i + 10.0f}, {10, h, 20});
    }
    auto* cc = Walker({0, 0, 0});
    GameStep(*cc, {0, 0, 0});
    cc->Move({0, 0, 13.5f});
    cc->Move({0, -1, 0});
    // The full 13.5 is expected, so climbing five stairs must not use up any forward distance.
    EXPECT_NEAR(Feet(*cc).z, 13.5f, 1e-3f);
    EXPECT_NEAR(Feet(*cc).y, 1.0f + cc->skinWidth, 2e-3f);
}

TEST_F(WalkerTest, CeilingStopsAnUpwardMove) {
    FloorBox();
    Box("Ceiling", {0, 3.5f, 0}, {10, 1, 10});  // underside at y = 3
    auto* cc = Walker({0, 0, 0});
    GameStep(*cc, {0, 0, 0});
    CollisionFlags flags = cc->Move({0, 5, 0});
    EXPECT_TRUE(HasFlag(flags, CollisionFlags::Above));
    EXPECT_FALSE(cc->IsGrounded());
    EXPECT_NEAR(Feet(*cc).y + cc->height, 3.0f - cc->skinWidth, 2e-3f);
}

TEST_F(WalkerTest, StartingInsideAColliderIsPushedOut) {
    FloorBox();
    auto* cc = Walker({0, -0.4f, 0});  // feet 0.4 below the floor's top
    // A zero move must resolve the overlap by itself. The result is checked before any downward
    // push can affect it.
    cc->Move({0, 0, 0});
    EXPECT_GE(Feet(*cc).y, 0.0f);
    GameStep(*cc, {0, 0, 0});
    EXPECT_NEAR(Feet(*cc).y, cc->skinWidth, 2e-3f);
    EXPECT_TRUE(cc->IsGrounded());
    EXPECT_TRUE(world->CapsuleOverlaps(Feet(*cc) + cc->center, cc->radius, cc->height).empty());
}

TEST_F(WalkerTest, WalksOffALedgeAndFalls) {
    Box("Ledge", {0, 1.5f, 0}, {4, 1, 4});  // top at y = 2, edge at z = 2
    FloorBox();
    auto* cc = Walker({0, 2.05f, 0});
    // The origin is a radius past the edge, at z = 2.5, after 42 steps. That leaves 18 for a
    // two-unit drop at up to one unit each.
    for (int i = 0; i < 60; ++i) GameStep(*cc, {0, 0, 1});
    EXPECT_GT(Feet(*cc).z, 2.5f);
    EXPECT_NEAR(Feet(*cc).y, cc->skinWidth, 2e-3f);
    EXPECT_TRUE(cc->IsGrounded());
}

TEST_F(WalkerTest, LayerMaskAndInactiveCollidersLetTheWalkerThrough) {
    FloorBox();
    auto* wall = Box("Wall", {0, 1, 2}, {10, 2, 0.2f});
    wall->layer = 5;
    auto* cc = Walker({0, 0, 0});
    cc->collisionMask = ~(1u << 5);
    for (int i = 0; i < 60; ++i) GameStep(*cc, {0, 0, 1});
    EXPECT_GT(Feet(*cc).z, 3.0f) << "the wall's layer is masked out";

    // The mask is restored so that only the inactive object can explain passing the wall this
    // time.
    cc->collisionMask = AllLayers;
    cc->GetTransform().SetPosition({0, 0, 0});
    wall->GetGameObject()->SetActive(false);
    for (int i = 0; i < 60; ++i) GameStep(*cc, {0, 0, 1});
    EXPECT_GT(Feet(*cc).z, 3.0f) << "the wall is inactive";
}

TEST_F(WalkerTest, WithoutAWorldMovesFreelyAndBadDeltaIsRefused) {
    auto* cc = Walker({1, 2, 3});
    // The walker exists before the world goes away, so it has to cope with losing a world it
    // already had.
    world.reset();
    EXPECT_EQ(cc->Move({0, -1, 0.5f}), CollisionFlags::None);
    EXPECT_VEC3_NEAR(Feet(*cc), glm::vec3(1, 1, 3.5f), 1e-6f);
    EXPECT_FALSE(cc->IsGrounded());

    cc->Move({std::numeric_limits<float>::quiet_NaN(), 0, 0});
    // Position is unchanged from the previous move. A NaN stored here would spread into every
    // later sum.
    EXPECT_VEC3_NEAR(Feet(*cc), glm::vec3(1, 1, 3.5f), 1e-6f);
    ASSERT_FALSE(logLines.empty());
    EXPECT_NE(logLines.back().find("CharacterController::Move(): delta is not finite"),
              std::string::npos);
}

}  // namespace
