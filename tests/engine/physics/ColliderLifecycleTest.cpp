/*
 * Checks that ray queries and bounds agree with the current state of colliders while their objects
 * are switched, moved, re-parented, edited and destroyed. Rays are cast right after a change,
 * mostly without ending a frame, so the world has to pick the change up by the time of the query.
 * Collider counts and World() show membership apart from hits, which separates a collider that has
 * left the world from one that a ray merely missed. Destruction happens in two stages: the
 * collider leaves the physics at the call, and its memory goes at the end of the frame.
 */
#include "PhysicsFixture.h"
#include "engine/core/Scene.h"

using namespace engine;

namespace {

// Casts 50 units along +Z and compares the nearest hit. False can also mean that another collider
// was in front, so tests that expect an empty path call Raycast() directly.
bool HitsAt(PhysicsWorld& world, glm::vec3 origin, Collider* expected) {
    auto hit = world.Raycast(origin, {0, 0, 1}, 50);
    return hit && hit->collider == expected;
}

TEST_F(PhysicsTest, InactiveCollidersAreNotHitUntilActiveAgain) {
    auto* box = Box("Box", {0, 0, 5}, {1, 1, 1});
    ASSERT_TRUE(HitsAt(*world, {0, 0, 0}, box));

    box->GetGameObject()->SetActive(false);
    EXPECT_FALSE(world->Raycast({0, 0, 0}, {0, 0, 1}, 50)) << "object inactive";
    box->GetGameObject()->SetActive(true);
    EXPECT_TRUE(HitsAt(*world, {0, 0, 0}, box)) << "object active again";

    box->SetEnabled(false);
    EXPECT_FALSE(world->Raycast({0, 0, 0}, {0, 0, 1}, 50)) << "collider disabled";
    box->SetEnabled(true);
    EXPECT_TRUE(HitsAt(*world, {0, 0, 0}, box)) << "collider enabled again";

    // Deactivating a parent takes the child out as well.
    auto* parent = Object("Parent");
    // The box's own active flag stays set from here on; only its parent is switched off.
    box->GetGameObject()->SetParent(parent);
    parent->SetActive(false);
    EXPECT_FALSE(world->Raycast({0, 0, 0}, {0, 0, 1}, 50)) << "parent inactive";
    // A count of zero shows that the collider was removed from the world and not just skipped by
    // the ray.
    EXPECT_EQ(world->ColliderCount(), 0u);
}

TEST_F(PhysicsTest, DestroyedCollidersAreNotHitFromTheCallOn) {
    // The three stand in line at z = 5, 8 and 11, so taking away the nearest lets the same ray
    // reach the next one.
    auto* a = Box("A", {0, 0, 5}, {1, 1, 1});
    auto* b = Mesh("B", UnitQuad(), {0, 0, 8});
    auto* c = Box("C", {0, 0, 11}, {1, 1, 1});
    // The handle turns false once the component is gone, which lets the test watch its lifetime
    // without touching a dangling pointer.
    Handle<Collider> aHandle(a);

    GameObject::Destroy(a->GetGameObject());
    // Still allocated until the end of the frame, but already out of the physics.
    EXPECT_TRUE(aHandle);
    EXPECT_TRUE(HitsAt(*world, {0, 0, 0}, b));
    EndFrame();
    EXPECT_FALSE(aHandle);
    EXPECT_TRUE(HitsAt(*world, {0, 0, 0}, b));

    // Destroying just the component, too.
    GameObject::Destroy(b);
    EXPECT_TRUE(HitsAt(*world, {0, 0, 0}, c));
    EndFrame();
    EXPECT_TRUE(HitsAt(*world, {0, 0, 0}, c));
    // Only C is left, because the count drops for a destroyed component just as it does for a
    // destroyed object.
    EXPECT_EQ(world->ColliderCount(), 1u);

    // A parent's destruction takes its children's colliders.
    auto* parent = Object("Parent");
    c->GetGameObject()->SetParent(parent);
    GameObject::Destroy(parent);
    EXPECT_FALSE(world->Raycast({0, 0, 0}, {0, 0, 1}, 50));
    EndFrame();
    EXPECT_EQ(world->ColliderCount(), 0u);
}

TEST_F(PhysicsTest, CollidersFollowMovesOfThemselvesAndTheirParents) {
    auto* parent = Object("Parent");
    auto* box = Box("Box", {0, 0, 5}, {1, 1, 1});
    box->GetGameObject()->SetParent(parent);
    ASSERT_TRUE(HitsAt(*world, {0, 0, 0}, box));

    box->GetTransform().SetPosition({3, 0, 5});
    EXPECT_FALSE(HitsAt(*world, {0, 0, 0}, box)) << "moved away, same frame";
    EXPECT_TRUE(HitsAt(*world, {3, 0, 0}, box));

    // The box keeps its offset of (3, 0, 5) from the parent, so it is now at (3, 4, 5) although
    // its own transform was not touched.
    parent->GetTransform().SetPosition({0, 4, 0});
    EXPECT_TRUE(HitsAt(*world, {3, 4, 0}, box)) << "parent moved";
    EXPECT_FALSE(HitsAt(*world, {3, 0, 0}, box));

    parent->GetTransform().SetLocalScale({1, 1, 3});
    auto hit = world->Raycast({3, 4, 0}, {0, 0, 1}, 50);
    ASSERT_TRUE(hit);
    // Child at local z 5 sits at world z 15 with depth 3: its near face is at 13.5.
    EXPECT_NEAR(hit->distance, 13.5f, 1e-4f);

    // Re-parented without keeping the world placement: local (3, 0, 5) at the root.
    box->GetGameObject()->SetParent(nullptr, false);
    EXPECT_TRUE(HitsAt(*world, {3, 0, 0}, box));

    // Under a parent that was never in a collider's chain and was placed before: where it
    // stands counts from the re-parenting on, and so do its later moves.
    auto* other = Object("Other");
    other->GetTransform().SetPosition({0, -6, 0});
    EXPECT_TRUE(HitsAt(*world, {3, 0, 0}, box));
    box->GetGameObject()->SetParent(other, false);
    EXPECT_TRUE(HitsAt(*world, {3, -6, 0}, box));
    other->GetTransform().SetPosition({0, -9, 0});
    EXPECT_TRUE(HitsAt(*world, {3, -9, 0}, box));
    // The old place must be empty too, or the box would be standing in two places at once.
    EXPECT_FALSE(HitsAt(*world, {3, -6, 0}, box));
}

TEST_F(PhysicsTest, ChangedFieldsRebuildTheShape) {
    auto* box = Box("Box", {0, 0, 5}, {1, 1, 1});
    EXPECT_NEAR(world->Raycast({0, 0, 0}, {0, 0, 1}, 50)->distance, 4.5f, 1e-5f);
    // The field is assigned directly, with no call to announce it, so the next query has to
    // notice. The near face moves from 5 - 0.5 = 4.5 to 5 - 2 = 3, and the centre shift below
    // brings it to 5 - 1 - 2 = 2.
    box->size = {1, 1, 4};
    EXPECT_NEAR(world->Raycast({0, 0, 0}, {0, 0, 1}, 50)->distance, 3.0f, 1e-5f);
    box->center = {0, 0, -1};
    EXPECT_NEAR(world->Raycast({0, 0, 0}, {0, 0, 1}, 50)->distance, 2.0f, 1e-5f);

    auto* mesh = Mesh("Mesh", UnitQuad(), {10, 0, 5});
    EXPECT_TRUE(HitsAt(*world, {10, 0, 0}, mesh));
    mesh->SetMesh(Ground(2, 1.0f));  // now lies flat in y = 0
    // At height 0.5 this ray would have met the upright quad, but it passes over the flat ground.
    // A hit would mean the old triangles were still in use.
    EXPECT_FALSE(world->Raycast({10, 0.5f, 0}, {0, 0, 1}, 50));
    auto down = world->Raycast({10, 3, 5}, {0, -1, 0}, 50);
    ASSERT_TRUE(down);
    EXPECT_TRUE(down->collider == mesh);
    EXPECT_NEAR(down->distance, 3.0f, 1e-5f);
}

TEST_F(PhysicsTest, BadMeshIsRefusedWithALogLineAndCollidesWithNothing) {
    MeshData bad = UnitQuad();
    bad.indices.back() = 17;
    auto* mesh = Mesh("Bad", bad);
    // One bad index refuses the whole mesh; the triangles with valid indices are not kept.
    EXPECT_EQ(mesh->TriangleCount(), 0u);
    EXPECT_FALSE(world->Raycast({0, 0, -1}, {0, 0, 1}, 5));
    ASSERT_FALSE(logLines.empty());
    EXPECT_NE(logLines.back().find("MeshCollider::SetMesh(): index 17 is out of range"),
              std::string::npos);

    MeshData ragged = UnitQuad();
    ragged.indices.pop_back();
    mesh->SetMesh(ragged);
    EXPECT_FALSE(world->Raycast({0, 0, -1}, {0, 0, 1}, 5));
    EXPECT_NE(logLines.back().find("not a multiple of three"), std::string::npos);

    // A good mesh afterwards works.
    mesh->SetMesh(UnitQuad());
    EXPECT_TRUE(world->Raycast({0, 0, -1}, {0, 0, 1}, 5));

    // An empty mesh and a collider without a mesh are simply nothing.
    mesh->SetMesh(MeshData{});
    Object("Empty")->AddComponent<MeshCollider>();
    EXPECT_FALSE(world->Raycast({0, 0, -1}, {0, 0, 1}, 5));
}

TEST_F(PhysicsTest, ZeroScaleCollidesWithNothingUntilRestored) {
    auto* mesh = Mesh("Mesh", UnitQuad(), {0, 0, 2});
    // Zero along x squashes the quad to a line. Restoring the scale must bring the shape back
    // without setting the mesh again.
    mesh->GetTransform().SetLocalScale({0, 1, 1});
    EXPECT_FALSE(world->Raycast({0, 0, 0}, {0, 0, 1}, 5));
    mesh->GetTransform().SetLocalScale({1, 1, 1});
    EXPECT_TRUE(world->Raycast({0, 0, 0}, {0, 0, 1}, 5));
}

TEST_F(PhysicsTest, NewWorldAdoptsExistingCollidersAndOldOneLetsGo) {
    auto* box = Box("Box", {0, 0, 5}, {1, 1, 1});
    // The box outlives its world here, so the world has to clear the box's pointer to it on the
    // way out.
    world.reset();
    EXPECT_EQ(box->World(), nullptr);
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 50)) << "no world, no hits";

    world = std::make_unique<PhysicsWorld>();
    // The box was enabled long before this world existed, so the new world must look for existing
    // colliders itself.
    EXPECT_EQ(box->World(), world.get());
    EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 50));

    // Colliders enabled while a nested world is current join that one.
    {
        // Constructing a world makes it the current one, and leaving this block hands that role
        // back to the outer world.
        PhysicsWorld inner;
        EXPECT_EQ(PhysicsWorld::TryCurrent(), &inner);
        auto* other = Box("Other", {5, 0, 5}, {1, 1, 1});
        EXPECT_EQ(other->World(), &inner);
        EXPECT_TRUE(inner.Raycast({5, 0, 0}, {0, 0, 1}, 50));
        EXPECT_FALSE(world->Raycast({5, 0, 0}, {0, 0, 1}, 50));
    }
    EXPECT_EQ(PhysicsWorld::TryCurrent(), world.get());
    EXPECT_TRUE(HitsAt(*world, {0, 0, 0}, box));
}

TEST_F(PhysicsTest, BoundsFollowTheShape) {
    auto* box = Box("Box", {1, 2, 3}, {2, 4, 6});
    // No query runs before the bounds are read, so the sync is called by hand. The box spans 1 ±
    // 1, 2 ± 2 and 3 ± 3, that is from the origin to (2, 4, 6).
    world->SyncColliders();
    EXPECT_VEC3_NEAR(box->BoundsMin(), glm::vec3(0, 0, 0), 1e-4f);
    EXPECT_VEC3_NEAR(box->BoundsMax(), glm::vec3(2, 4, 6), 1e-4f);
    box->GetGameObject()->SetActive(false);
    // Inactive colliders report zero bounds instead of their last ones, so zeros here do not mean
    // a box at the origin.
    EXPECT_EQ(box->BoundsMax(), glm::vec3(0.0f));
}

}  // namespace
