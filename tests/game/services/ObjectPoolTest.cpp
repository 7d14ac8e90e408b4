/*
 * Exercises the object pool through its whole cycle: spawn, recycle, spawn again. An idle object
 * waits inactive under its current name, which for a new object is the prefab path, and a later
 * spawn by that name takes it back before a new one is built. The tests compare pointers to tell
 * reuse from creation, and compare IdleCount with fixed numbers, so each relies on starting
 * without idle objects for its paths.
 */
#include "ServicesFixture.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "game/services/PoolObject.h"

namespace game::test {
namespace {

// These paths serve as file location, pool key and object name at once.
constexpr const char* Smoke = "Prefab/Test/Smoke";
constexpr const char* Row = "Prefab/Test/Row";

class ObjectPoolTest : public ServicesTest {
  protected:
    void SetUp() override {
        ServicesTest::SetUp();
        WritePrefab(Row, R"({"name": "Row"})");
        // Smoke differs from Row by its PoolObject component, which returns it to the pool on a
        // timer.
        WritePrefab(Smoke, R"({"name": "Smoke", "components": [{"type": "PoolObject"}]})");
        // An empty scene to switch to, so that loading it clears away the objects of the current
        // one.
        engine.Scenes().RegisterScene("Other", [](engine::Scene&) { return true; });
    }
    ObjectPool& Pool() { return ObjectPool::GetInstance(); }
};

TEST_F(ObjectPoolTest, NewObjectIsNamedWithItsPathAndActive) {
    auto* go = Pool().SpawnObject(Row);
    ASSERT_TRUE(go);
    EXPECT_EQ(go->Name(), Row);
    EXPECT_TRUE(go->ActiveSelf());
    EXPECT_EQ(go->Parent(), nullptr);
}

// Recycling just deactivates the object. A spawn by path alone then leaves its parent and local
// position as they were, so callers who need a fresh place must pass one.
TEST_F(ObjectPoolTest, RecycledObjectComesBackWhereItWas) {
    auto* parent = engine::GameObject::Create("List");
    auto* go = Pool().SpawnObject(Row, parent);
    go->GetTransform().SetLocalPosition(glm::vec3(4, 0, 0));
    Pool().RecycleGo(go);
    EXPECT_FALSE(go->ActiveSelf());
    EXPECT_EQ(go->Parent(), parent);
    EXPECT_EQ(Pool().IdleCount(Row), 1u);
    auto* again = Pool().SpawnObject(Row);
    EXPECT_EQ(again, go);
    EXPECT_TRUE(again->ActiveSelf());
    EXPECT_EQ(again->Parent(), parent);
    EXPECT_EQ(again->GetTransform().LocalPosition(), glm::vec3(4, 0, 0));
    EXPECT_EQ(Pool().IdleCount(Row), 0u);
}

// The objects are recycled in the order b, a, c, unlike the order they were spawned in, which
// shows that the time of recycling decides. The fourth spawn finds no idle object and builds a new
// one.
TEST_F(ObjectPoolTest, IdleObjectsReturnOldestFirst) {
    auto* a = Pool().SpawnObject(Row);
    auto* b = Pool().SpawnObject(Row);
    auto* c = Pool().SpawnObject(Row);
    Pool().RecycleGo(b);
    Pool().RecycleGo(a);
    Pool().RecycleGo(c);
    EXPECT_EQ(Pool().SpawnObject(Row), b);
    EXPECT_EQ(Pool().SpawnObject(Row), a);
    EXPECT_EQ(Pool().SpawnObject(Row), c);
    auto* fresh = Pool().SpawnObject(Row);
    EXPECT_TRUE(fresh != a && fresh != b && fresh != c);
}

TEST_F(ObjectPoolTest, RecyclingAListEmptiesItAndDeactivatesAll) {
    std::vector<engine::GameObject*> rows{Pool().SpawnObject(Row), Pool().SpawnObject(Row)};
    // The pool empties the list it is given, so a copy is needed to look at the objects
    // afterwards.
    auto kept = rows;
    Pool().RecycleGo(rows);
    EXPECT_TRUE(rows.empty());
    for (auto* go : kept) EXPECT_FALSE(go->ActiveSelf());
    EXPECT_EQ(Pool().IdleCount(Row), 2u);

    std::vector<engine::Handle<engine::GameObject>> handles{Pool().SpawnObject(Row)};
    Pool().RecycleGo(handles);
    EXPECT_TRUE(handles.empty());
    // The count is still 2 because the spawn above took one of the two idle rows and the recycling
    // put it back.
    EXPECT_EQ(Pool().IdleCount(Row), 2u);
}

// The pool files an object under the name it has when recycled, so renaming a spawned object moves
// it away from its prefab's path.
TEST_F(ObjectPoolTest, RenamedObjectReturnsUnderItsNewName) {
    auto* go = Pool().SpawnObject(Row);
    go->SetName("Renamed");
    Pool().RecycleGo(go);
    EXPECT_EQ(Pool().IdleCount("Renamed"), 1u);
    EXPECT_NE(Pool().SpawnObject(Row), go);
    EXPECT_EQ(Pool().SpawnObject("Renamed"), go);
}

TEST_F(ObjectPoolTest, SpawnsPlaceInTheWorldOrUnderAParent) {
    glm::quat turn = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
    auto* go = Pool().SpawnObject(Row, glm::vec3(1, 2, 3), turn);
    Pool().RecycleGo(go);
    // glm takes w first, so this quaternion means no rotation.
    auto* again = Pool().SpawnObject(Row, glm::vec3(-1, 0, 5), glm::quat(1, 0, 0, 0));
    ASSERT_EQ(again, go);
    EXPECT_EQ(again->GetTransform().Position(), glm::vec3(-1, 0, 5));

    auto* parent = engine::GameObject::Create("Parent");
    parent->GetTransform().SetPosition(glm::vec3(10, 0, 0));
    Pool().RecycleGo(again);
    auto* child = Pool().SpawnObject(Row, parent);
    ASSERT_EQ(child, go);
    EXPECT_EQ(child->Parent(), parent);
    // Spawning with a parent resets the local position: the object last stood at (-1, 0, 5) and
    // now sits at the parent's origin.
    EXPECT_EQ(child->GetTransform().LocalPosition(), glm::vec3(0.0f));
}

TEST_F(ObjectPoolTest, MissingTemplateSpawnsNothing) {
    EXPECT_EQ(Pool().SpawnObject("Prefab/Test/None"), nullptr);
    EXPECT_EQ(Pool().SpawnObject("Prefab/Test/None", engine::GameObject::Create("P")), nullptr);
    EXPECT_EQ(Pool().IdleCount("Prefab/Test/None"), 0u);
}

// The older object a would be next in line, so the pool has to pass over it and hand out b,
// leaving nothing idle.
TEST_F(ObjectPoolTest, DestroyedIdleObjectIsDroppedNotBlocking) {
    auto* a = Pool().SpawnObject(Row);
    auto* b = Pool().SpawnObject(Row);
    Pool().RecycleGo(a);
    Pool().RecycleGo(b);
    engine::GameObject::Destroy(a);
    // Being destroyed this frame already counts as gone: it must not be handed out.
    EXPECT_EQ(Pool().SpawnObject(Row), b);
    EXPECT_EQ(Pool().IdleCount(Row), 0u);
}

TEST_F(ObjectPoolTest, SceneReloadDoesNotGrowThePool) {
    for (int round = 0; round < 3; ++round) {
        // Handles are used because they can be tested for a live object, and the scene change
        // destroys these objects later.
        std::vector<engine::Handle<engine::GameObject>> spawned;
        for (int i = 0; i < 4; ++i) spawned.emplace_back(Pool().SpawnObject(Row));
        for (auto& h : spawned) ASSERT_TRUE(h);
        Pool().RecycleGo(spawned);
        // The count is 4 in each round. If dead objects from earlier scenes were still counted, it
        // would be 8 and then 12.
        EXPECT_EQ(Pool().IdleCount(Row), 4u);
        ASSERT_TRUE(engine.Scenes().LoadScene("Other"));
        engine.Frame(0.02f);  // the old scene and its idle objects are gone
    }
    auto* fresh = Pool().SpawnObject(Row);
    ASSERT_TRUE(fresh);
    EXPECT_TRUE(fresh->ActiveSelf());
    EXPECT_EQ(Pool().IdleCount(Row), 0u);
}

// At 0.02 s a frame, 0.96 s is 48 frames and still short of the second, while 3 more frames make
// 1.02 s and pass it. The second half spawns the same object again to show that the timer starts
// afresh with each activation.
TEST_F(ObjectPoolTest, PoolObjectRecyclesItselfOneSecondAfterActivation) {
    engine.Frame(0.02f);
    auto* go = Pool().SpawnObject(Smoke);
    ASSERT_TRUE(go);
    engine.RunFor(0.96, 0.02f);
    EXPECT_TRUE(go->ActiveSelf());
    engine.RunFor(0.06, 0.02f);
    EXPECT_FALSE(go->ActiveSelf());
    EXPECT_EQ(Pool().IdleCount(Smoke), 1u);

    EXPECT_EQ(Pool().SpawnObject(Smoke), go);
    engine.RunFor(1.02, 0.02f);
    EXPECT_FALSE(go->ActiveSelf());
    EXPECT_EQ(Pool().IdleCount(Smoke), 1u);
}

// Switching the object off after 0.5 s cancels its timer. Although 2 more seconds pass, it is not
// put in the pool, so whoever deactivates it early must recycle it to have it reused.
TEST_F(ObjectPoolTest, PoolObjectDeactivatedEarlyRecyclesNothing) {
    auto* go = Pool().SpawnObject(Smoke);
    engine.RunFor(0.5, 0.02f);
    go->SetActive(false);
    engine.RunFor(2.0, 0.02f);
    EXPECT_EQ(Pool().IdleCount(Smoke), 0u);
}

}  // namespace
}  // namespace game::test
