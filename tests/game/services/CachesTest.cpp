/*
 * Checks how the services remember what they load. The asset and audio tests read the running
 * request counter of ResourceStore before and after their calls, so the difference tells whether
 * an answer came from memory or from a new request. Files are written into the fixture's asset
 * folder first, and the prefab tests go on to build objects from the remembered templates.
 */
#include "ServicesFixture.h"
#include "engine/assets/Prefab.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/GameObject.h"
#include "game/services/Singleton.h"

namespace game::test {
namespace {

// Each type passes itself as the template argument, so Singleton<First> and Singleton<Second> are
// separate classes with separate instances.
struct First : Singleton<First> {};
struct Second : Singleton<Second> {};

TEST(SingletonTest, OneInstancePerType) {
    EXPECT_EQ(&First::GetInstance(), &First::GetInstance());
    // Pointers to unrelated types cannot be compared directly, hence the casts to void.
    EXPECT_NE(static_cast<void*>(&First::GetInstance()),
              static_cast<void*>(&Second::GetInstance()));
}

using AssetsTest = ServicesTest;

TEST_F(AssetsTest, LoadsOnceAndSharesTheResource) {
    Write("Notes/A.txt", "alpha");
    auto before = ResourceStore::Requests();
    auto a = AssetsManager::GetInstance().GetAssets<Note>("Notes/A");
    auto b = AssetsManager::GetInstance().GetAssets<Note>("Notes/A");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->text, "alpha");
    EXPECT_EQ(a, b);
    // Two calls cost one request. The counter is compared by difference because it may already
    // have counted earlier requests.
    EXPECT_EQ(ResourceStore::Requests() - before, 1);
}

TEST_F(AssetsTest, RemembersAMiss) {
    auto before = ResourceStore::Requests();
    EXPECT_FALSE(AssetsManager::GetInstance().GetAssets<Note>("Notes/Missing"));
    Write("Notes/Missing.txt", "late");  // appears later: the remembered miss still answers
    EXPECT_FALSE(AssetsManager::GetInstance().GetAssets<Note>("Notes/Missing"));
    EXPECT_EQ(ResourceStore::Requests() - before, 1);
}

// A path is remembered together with what was loaded there. Asking for it as another type gives
// null without a new request, and leaves the remembered prefab usable.
TEST_F(AssetsTest, AnotherKindAtARememberedPathIsNothing) {
    WritePrefab("Prefab/Box", R"({"name": "Box"})");
    ASSERT_TRUE(AssetsManager::GetInstance().GetAssets<engine::Prefab>("Prefab/Box"));
    auto before = ResourceStore::Requests();
    EXPECT_FALSE(AssetsManager::GetInstance().GetAssets<Note>("Prefab/Box"));
    EXPECT_EQ(ResourceStore::Requests(), before);
    EXPECT_TRUE(AssetsManager::GetInstance().GetAssets<engine::Prefab>("Prefab/Box"));
}

TEST_F(AssetsTest, PrefabManagerMakesANewObjectEachTime) {
    WritePrefab("Prefab/Box", R"({"name": "Box", "transform": {"position": [1, 2, 3]}})");
    auto& maker = AssetsManager::PrefabManager::GetInstance();
    auto* a = maker.CreateGameObjectByPrefab("Prefab/Box");
    auto* b = maker.CreateGameObjectByPrefab("Prefab/Box");
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    EXPECT_EQ(a->Parent(), nullptr);
    EXPECT_EQ(a->GetTransform().Position(), glm::vec3(1, 2, 3));
}

// The overload without a parent takes a world position, which replaces the template's (1, 2, 3).
// The one with a parent takes a local position: (0, 1, 0) under a parent at (10, 0, 0) ends up at
// (10, 1, 0) in the world.
TEST_F(AssetsTest, PrefabManagerPlacesInTheWorldOrUnderAParent) {
    WritePrefab("Prefab/Box", R"({"name": "Box", "transform": {"position": [1, 2, 3]}})");
    auto& maker = AssetsManager::PrefabManager::GetInstance();
    glm::quat turn = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
    auto* placed = maker.CreateGameObjectByPrefab("Prefab/Box", glm::vec3(5, 0, 0), turn);
    ASSERT_TRUE(placed);
    EXPECT_EQ(placed->GetTransform().Position(), glm::vec3(5, 0, 0));

    auto* parent = engine::GameObject::Create("Parent");
    parent->GetTransform().SetPosition(glm::vec3(10, 0, 0));
    auto* child = maker.CreateGameObjectByPrefab("Prefab/Box", parent, glm::vec3(0, 1, 0), turn);
    ASSERT_TRUE(child);
    EXPECT_EQ(child->Parent(), parent);
    EXPECT_EQ(child->GetTransform().LocalPosition(), glm::vec3(0, 1, 0));
    EXPECT_EQ(child->GetTransform().Position(), glm::vec3(10, 1, 0));
}

TEST_F(AssetsTest, PrefabManagerWithoutATemplateMakesNothing) {
    EXPECT_EQ(AssetsManager::PrefabManager::GetInstance().CreateGameObjectByPrefab("Prefab/None"),
              nullptr);
    ASSERT_FALSE(logLines.empty());
    // The log has to name the missing path, so that a wrong prefab name can be traced.
    EXPECT_NE(logLines.back().find("Prefab/None"), std::string::npos);
}

using AudioCacheTest = ServicesTest;

// The flag decides whether a miss is remembered. Two calls with false make two requests, and the
// first with true makes the third and stores the miss. After that even a call with false is
// answered from memory, so the count stays at 3.
TEST_F(AudioCacheTest, UncachedMissAsksEveryTimeCachedMissOnce) {
    auto& audio = AudioManager::GetInstance();
    auto before = ResourceStore::Requests();
    EXPECT_FALSE(audio.LoadAudio("Audios/None", false));
    EXPECT_FALSE(audio.LoadAudio("Audios/None", false));
    EXPECT_EQ(ResourceStore::Requests() - before, 2);
    EXPECT_FALSE(audio.LoadAudio("Audios/None", true));
    EXPECT_FALSE(audio.LoadAudio("Audios/None", true));
    EXPECT_FALSE(audio.LoadAudio("Audios/None", false));
    EXPECT_EQ(ResourceStore::Requests() - before, 3);
}

}  // namespace
}  // namespace game::test
