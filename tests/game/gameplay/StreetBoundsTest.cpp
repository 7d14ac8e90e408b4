// The street as the mission scene loads it (the generated template): walls at the ground's
// edge stop a walker, and a fall out of the world is caught.

#include <gtest/gtest.h>

#include <memory>

#include "engine/assets/AssetLoaders.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/Prefab.h"
#include "engine/assets/Resources.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Renderer.h"
#include "game/gameplay/FallGuard.h"
#include "game/gameplay/GameplayComponents.h"

namespace game::test {
namespace {

// Drives character controllers by hand against a real physics world, without the game's scene or
// its player script. One test loads the street prefab and pushes walkers at its edges; the other
// needs no street and simply teleports a walker up and down around the height that counts as
// fallen. SetUp registers loaders and component types before a test loads anything, and a log
// listener gathers warnings for the fall test to count.
class StreetBoundsTest : public ::testing::Test {
  protected:
    engine::Engine engine;
    std::unique_ptr<engine::PhysicsWorld> world;
    std::vector<std::string> warnings;
    int logId = 0;

    void SetUp() override {
        engine::Log::SetQuiet(true);
        logId = engine::Log::AddListener([this](engine::LogLevel level, std::string_view t) {
            // Everything but Info is kept, so an unexpected error also shows up where a test
            // counts warnings.
            if (level != engine::LogLevel::Info) warnings.emplace_back(t);
        });
        engine::Resources::Reset();
        engine::Resources::SetRoot(JW_TEST_ASSETS);
        engine::RegisterAssetLoaders();
        engine::RegisterRenderLoaders();
        engine::ComponentRegistry::Reset();
        engine::RegisterRenderComponents();
        engine::RegisterPhysicsComponents();
        RegisterGameplayComponents();
        world = std::make_unique<engine::PhysicsWorld>();
    }
    void TearDown() override {
        // The listener captures this fixture, so it is removed before the members it writes to are
        // destroyed.
        engine::Log::RemoveListener(logId);
        engine::Log::SetQuiet(false);
        engine::Resources::Reset();
    }

    void LoadStreet() {
        auto street = engine::Resources::Load<engine::Prefab>("Prefab/Street/Street");
        ASSERT_TRUE(street);
        // ASSERT_* leaves only this helper; the calling test carries on after a failure here.
        ASSERT_TRUE(street->Instantiate());
        engine.Frame(0.02f);
    }

    // A walker shaped as the mission scene's player.
    engine::CharacterController* Walker(glm::vec3 at) {
        auto* go = engine::GameObject::Create("Player");
        go->GetTransform().SetPosition(at);
        auto* cc = go->AddComponent<engine::CharacterController>();
        cc->radius = 0.3f;
        cc->height = 1.8f;
        // With the height counted end to end, the capsule runs from 1.2 below the origin to 0.6
        // above it, so a start at y = 1.2 puts its feet at y = 0.
        cc->center = {0.0f, -0.3f, 0.0f};
        cc->stepOffset = 0.3f;
        cc->skinWidth = 0.02f;
        return cc;
    }
};

TEST_F(StreetBoundsTest, WalkingTowardsAnyEdgeStopsAtTheWall) {
    LoadStreet();
    struct Row {
        const char* name;
        glm::vec3 start, dir;
    };
    const Row rows[] = {
        {"east along the street", {60, 1.2f, 18}, {1, 0, 0}},
        {"west along the street", {-60, 1.2f, 18}, {-1, 0, 0}},
        {"north over the pavement", {0, 1.2f, 40}, {0, 0, 1}},
        {"south through the park", {0, 1.2f, 4}, {0, 0, -1}},
        {"into a corner", {80, 1.2f, 60}, {0.7f, 0, 0.7f}},
    };
    for (const Row& row : rows) {
        auto* cc = Walker(row.start);
        // Three metres a second for a minute: far past any edge without walls.
        for (int i = 0; i < 3000; ++i) {
            cc->Move(row.dir * 0.06f);
            // The separate one-unit drop keeps the walker pressed to the ground. Past an edge
            // without a wall it would sink step after step, which the height check below catches.
            cc->Move({0, -1, 0});
        }
        glm::vec3 p = cc->GetTransform().Position();
        EXPECT_GT(p.y, 0.5f) << row.name << ": fell off";
        // A loose box around the street, paired with the distance check: the eastbound walker from
        // x = 60 must end beyond 75 but short of 100.
        EXPECT_LT(std::abs(p.x), 100.0f) << row.name;
        EXPECT_GT(p.z, -40.0f) << row.name;
        EXPECT_LT(p.z, 80.0f) << row.name;
        // Stopped by the wall, not short of it.
        EXPECT_GT(glm::dot(p - row.start, row.dir), 15.0f) << row.name;
        // The old walker goes before the next row starts, so walkers cannot get in each other's
        // way.
        engine::GameObject::Destroy(cc->GetGameObject());
        engine.Frame(0.02f);
    }
}

TEST_F(StreetBoundsTest, FallingOutOfTheWorldPutsThePlayerBackAtTheStart) {
    auto* cc = Walker({3, 1.2f, 18});
    auto* guard = cc->GetGameObject()->AddComponent<FallGuard>();
    engine.Frame(0.02f);  // starts: the start is where the set-up left the player
    EXPECT_EQ(guard->StartPosition(), glm::vec3(3, 1.2f, 18));

    // This height and the next bracket the limit: -4.9 must be left alone, -5.1 must be caught.
    cc->GetTransform().SetPosition({40, -4.9f, 60});  // low, but not out of the world
    engine.Frame(0.02f);
    EXPECT_EQ(cc->GetTransform().Position(), glm::vec3(40, -4.9f, 60));
    EXPECT_TRUE(warnings.empty());

    cc->GetTransform().SetPosition({40, -5.1f, 60});
    engine.Frame(0.02f);
    // All three coordinates return to the recorded start, not just the height.
    EXPECT_EQ(cc->GetTransform().Position(), glm::vec3(3, 1.2f, 18));
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("fell out of the world"), std::string::npos);
}

}  // namespace
}  // namespace game::test
