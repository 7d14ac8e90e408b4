/*
 * Drives a GameManager inside an engine with silent audio, against a scratch resource folder, and
 * checks its state, its sound channels, its cached loads and its claim on the shared instance. The
 * fixture wires five audio sources to the component and registers stub loaders, so a test only has
 * to add the files it needs with Write. Start work happens on a frame: tests that need Instance or
 * the fixed clips call engine.Frame first, the others call the component directly. Resources and
 * the log setting are process-wide, so SetUp and TearDown put them back around each test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/assets/AssetLoaders.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/Resources.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/render/Sprite.h"
#include "game/data/DataComponents.h"
#include "game/data/GameManager.h"
#include "game/services/AssetsManager.h"
#include "game/services/AudioManager.h"
#include "game/services/ResourceStore.h"

namespace game {
namespace {

namespace fs = std::filesystem;

class GameManagerTest : public ::testing::Test {
  protected:
    // Declared before the audio system, so it is destroyed after it; audio is installed into this
    // engine.
    engine::Engine engine;
    engine::AudioSystem audio{engine::AudioSystem::Mode::Silent};
    fs::path root;
    // A plain pointer to the component added in SetUp; the fixture never deletes it.
    GameManager* gm = nullptr;

    void SetUp() override {
        engine::Log::SetQuiet(true);
        // One folder per test name. The name of a parameterised test holds a slash, as in
        // ReadClampsAndKeepsTheClampedValue/0, which gives a folder within a folder;
        // create_directories makes both levels.
        root = fs::temp_directory_path() /
               ("jw_data_" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // A run that died before TearDown may have left files here. Removing a folder that does
        // not exist is no error.
        fs::remove_all(root);
        fs::create_directories(root);
        // The reset comes before the root and the loaders are set, so that it cannot undo them.
        engine::Resources::Reset();
        engine::Resources::SetRoot(root);
        engine::RegisterAssetLoaders();
        // Clips and sprites without devices: a clip is a silent one of two seconds.
        engine::Resources::RegisterLoader<engine::AudioClip>(
            {".wav"}, [this](const fs::path& file) {
                // The clip's path is made relative to the root and loses its extension:
                // root/Audios/Win.wav becomes "Audios/Win", the form the tests compare with
                // ClipOf. The lambda holds the fixture's this, so it must not be called once the
                // fixture is gone.
                return engine::AudioClip::MakeSilent(
                    fs::relative(file, root).replace_extension().string(), 2.0);
            });
        // The file's content is ignored, so an empty .png is enough for a test.
        engine::Resources::RegisterLoader<engine::Sprite>(
            {".png"}, [](const fs::path&) { return std::make_shared<engine::Sprite>(); });
        AudioManager::ResetInstanceForTests();
        AssetsManager::ResetInstanceForTests();
        audio.Install(engine);

        auto* go = engine::GameObject::Create("UIRoot");
        gm = go->AddComponent<GameManager>();
        // Each channel gets its own child object and source, so a test can tell which one a call
        // has touched.
        for (auto* name : {"audioSource", "bgAudio", "uiAudio", "footAudio", "winAudio"}) {
            auto* channel = engine::GameObject::Create(name);
            channel->SetParent(go);
            auto* source = channel->AddComponent<engine::AudioSource>();
            // Copied to a std::string because == on two char pointers would compare addresses, not
            // text.
            std::string n = name;
            if (n == "audioSource") gm->audioSource = source;
            if (n == "bgAudio") gm->bgAudio = source;
            if (n == "uiAudio") gm->uiAudio = source;
            if (n == "footAudio") gm->footAudio = source;
            if (n == "winAudio") gm->winAudio = source;
        }
        // Empty files are enough, since the clip loader looks only at the path. A name that is not
        // listed here has no file, which MissingClipLeavesTheChannelQuiet relies on.
        for (auto* clip :
             {"MainBgm", "Footsteps", "Win", "Audio_A", "ButtonClick", "ButtonClick_1"})
            Write(std::string("Audios/") + clip + ".wav", "");
    }
    // Audio leaves the engine while the engine still exists, and Resources is reset before its
    // root folder is deleted.
    void TearDown() override {
        audio.Uninstall();
        engine::Resources::Reset();
        fs::remove_all(root);
        engine::Log::SetQuiet(false);
    }
    // Writes a file below the root, making its folders first and replacing an older file. The
    // stream is a temporary, closed at the end of its statement, so the text can be read as soon
    // as this returns.
    void Write(const std::string& relative, const std::string& text) {
        auto file = root / relative;
        fs::create_directories(file.parent_path());
        std::ofstream(file) << text;
    }
    // A channel without a clip gives an empty text, so a comparison fails cleanly instead of
    // dereferencing null.
    static std::string ClipOf(const engine::Handle<engine::AudioSource>& channel) {
        return channel->Clip() ? channel->Clip()->Path() : std::string();
    }
};

// No frame has run, so this also shows that adding the component does not claim Instance by
// itself.
TEST_F(GameManagerTest, FreshStateBeforeStart) {
    EXPECT_EQ(gm->Coin(), 0);
    EXPECT_EQ(gm->WaterGunIndex(), 0);
    EXPECT_EQ(gm->MissionIndex(), 0);
    EXPECT_EQ(gm->MissionTime(), 0);
    EXPECT_EQ(gm->panelState, PanelState::MainMenu);
    EXPECT_TRUE(gm->EquipDatas().empty());
    EXPECT_TRUE(gm->MissionDatas().empty());
    EXPECT_FALSE(GameManager::Instance);
}

// One case: the index written, the number of missions in the catalogue and the index a read must
// give.
struct ClampRow {
    int stored;
    std::size_t catalogue;  // 0: not filled yet
    int read;
};
class MissionIndexTest : public GameManagerTest, public ::testing::WithParamInterface<ClampRow> {};

// A read also writes back. With 3 missions and 5 stored, the raw value is 5, MissionIndex gives 2,
// and the raw value is then 2. The raw check has to come before the read for that reason.
TEST_P(MissionIndexTest, ReadClampsAndKeepsTheClampedValue) {
    const auto& r = GetParam();
    for (std::size_t i = 0; i < r.catalogue; ++i) gm->MissionDatas().emplace_back(true, "M", 1);
    gm->SetMissionIndex(r.stored);
    EXPECT_EQ(gm->RawMissionIndex(), r.stored);  // written unclamped
    EXPECT_EQ(gm->MissionIndex(), r.read);
    EXPECT_EQ(gm->RawMissionIndex(), r.read);
}

// With an empty catalogue the upper bound is still 7, not -1: a stored 9 reads as 7 and a stored
// -1 as 0.
INSTANTIATE_TEST_SUITE_P(GameManager, MissionIndexTest,
                         ::testing::Values(ClampRow{8, 8, 7}, ClampRow{-3, 8, 0}, ClampRow{5, 8, 5},
                                           ClampRow{7, 8, 7}, ClampRow{5, 3, 2}, ClampRow{9, 0, 7},
                                           ClampRow{-1, 0, 0}));

TEST_F(GameManagerTest, FirstToStartClaimsInstanceAndSurvivesSceneLoads) {
    engine.Frame(0.02f);
    ASSERT_EQ(GameManager::Instance.Get(), gm);
    // Being in the persistent scene is what keeps the object through the scene load below.
    EXPECT_TRUE(gm->GetGameObject()->GetScene()->IsPersistent());
    // A second manager that starts later must leave the first one's claim alone.
    engine::GameObject::Create("Other")->AddComponent<GameManager>();
    engine.Frame(0.02f);
    EXPECT_EQ(GameManager::Instance.Get(), gm);

    // The scene builds nothing, so a manager found after the load can only be one from before it.
    engine.Scenes().RegisterScene("Main", [](engine::Scene&) { return true; });
    ASSERT_TRUE(engine.Scenes().LoadScene("Main"));
    engine.Frame(0.02f);
    EXPECT_EQ(GameManager::Instance.Get(), gm);
}

// The frame is needed because the clips are assigned at start, not when the component is added.
TEST_F(GameManagerTest, StartPutsTheFixedClipsOnTheirChannelsWithoutPlaying) {
    engine.Frame(0.02f);
    EXPECT_EQ(ClipOf(gm->bgAudio), "Audios/MainBgm");
    EXPECT_EQ(ClipOf(gm->footAudio), "Audios/Footsteps");
    EXPECT_EQ(ClipOf(gm->winAudio), "Audios/Win");
    for (auto* c : {&gm->bgAudio, &gm->footAudio, &gm->winAudio}) EXPECT_FALSE((*c)->IsPlaying());
}

// The clip lasts two seconds and the run five, so the source can still be playing only because it
// loops.
TEST_F(GameManagerTest, PlayAudioLoopsTheClipOnTheGeneralChannel) {
    gm->PlayAudio("Audios/Audio_A", true);
    EXPECT_EQ(ClipOf(gm->audioSource), "Audios/Audio_A");
    EXPECT_TRUE(gm->audioSource->loop);
    engine.RunFor(5.0, 0.02f);
    EXPECT_TRUE(gm->audioSource->IsPlaying());
    gm->StopAudio();
    EXPECT_FALSE(gm->audioSource->IsPlaying());
}

// Both sounds share the UI channel. The first has run for half a second when the click comes, so a
// time below 0.1 shows that the click began from its own start and did not take over the old
// position.
TEST_F(GameManagerTest, ClickCutsOffTheNozzleSound) {
    gm->PlayUIAudio("Audios/ButtonClick_1", false);
    engine.RunFor(0.5, 0.02f);
    gm->PlayBtnClickAudio();
    EXPECT_EQ(ClipOf(gm->uiAudio), "Audios/ButtonClick");
    EXPECT_FALSE(gm->uiAudio->loop);
    EXPECT_TRUE(gm->uiAudio->IsPlaying());
    EXPECT_LT(gm->uiAudio->Time(), 0.1);
}

// Without this frame the three channels would have no clips to play.
TEST_F(GameManagerTest, FixedChannelsPlayAndStop) {
    engine.Frame(0.02f);
    gm->PlayBGAudio();
    gm->PlayFootAudio();
    gm->PlayWinAudio();
    EXPECT_TRUE(gm->bgAudio->IsPlaying());
    EXPECT_TRUE(gm->footAudio->IsPlaying());
    EXPECT_TRUE(gm->winAudio->IsPlaying());
    gm->StopBGAudio();
    gm->StopFootAudio();
    EXPECT_FALSE(gm->bgAudio->IsPlaying());
    EXPECT_FALSE(gm->footAudio->IsPlaying());
}

TEST_F(GameManagerTest, MissingClipLeavesTheChannelQuiet) {
    gm->PlayAudio("Audios/None", false);
    EXPECT_FALSE(gm->audioSource->Clip());
    EXPECT_FALSE(gm->audioSource->IsPlaying());
}

TEST_F(GameManagerTest, LoadPrefabMakesANewObjectFromOneCachedTemplate) {
    Write("Prefab/Gun.prefab.json", R"({"name": "Gun", "transform": {"position": [0, 1, 2]}})");
    // The counter runs on for the whole process, so only the difference from here says anything
    // about this test.
    auto before = ResourceStore::Requests();
    auto* a = gm->LoadPrefab("Prefab/Gun", true);
    auto* b = gm->LoadPrefab("Prefab/Gun", true);
    ASSERT_TRUE(a && b);
    // Two distinct objects but a single request: the template is cached, never the instance made
    // from it.
    EXPECT_NE(a, b);
    EXPECT_EQ(a->Parent(), nullptr);
    EXPECT_EQ(a->GetTransform().Position(), glm::vec3(0, 1, 2));
    EXPECT_EQ(ResourceStore::Requests() - before, 1);
}

// A failed lookup is remembered like a found one, so the second call does not ask again.
TEST_F(GameManagerTest, CachedMissIsAskedOnce) {
    auto before = ResourceStore::Requests();
    EXPECT_EQ(gm->LoadPrefab("Prefab/None", true), nullptr);
    EXPECT_EQ(gm->LoadPrefab("Prefab/None", true), nullptr);
    EXPECT_EQ(ResourceStore::Requests() - before, 1);
}

// Two prefab loads and two sprite loads without the cache make 2 + 2 = 4 requests.
TEST_F(GameManagerTest, UncachedLoadsAskEveryTime) {
    Write("Prefab/Panel.prefab.json", R"({"name": "Panel"})");
    Write("Sprites/Star.png", "");
    auto before = ResourceStore::Requests();
    EXPECT_TRUE(gm->LoadPrefab("Prefab/Panel", false));
    EXPECT_TRUE(gm->LoadPrefab("Prefab/Panel", false));
    EXPECT_TRUE(gm->LoadSprite("Sprites/Star", false));
    EXPECT_TRUE(gm->LoadSprite("Sprites/Star", false));
    EXPECT_EQ(ResourceStore::Requests() - before, 4);
}

TEST_F(GameManagerTest, CachedSpriteIsSharedNotCopied) {
    Write("Sprites/Star.png", "");
    auto before = ResourceStore::Requests();
    auto a = gm->LoadSprite("Sprites/Star", true);
    auto b = gm->LoadSprite("Sprites/Star", true);
    ASSERT_TRUE(a);
    // Compares the handles themselves: both calls must give the same sprite, unlike prefabs, which
    // are instantiated anew.
    EXPECT_EQ(a, b);
    EXPECT_EQ(ResourceStore::Requests() - before, 1);
    EXPECT_FALSE(gm->LoadSprite("Sprites/None", true));
    EXPECT_FALSE(gm->LoadSprite("Sprites/None", true));
    // One request for the star and one for the missing sprite, whose second lookup is answered
    // from the cache.
    EXPECT_EQ(ResourceStore::Requests() - before, 2);
}

TEST_F(GameManagerTest, QuitEndsTheRun) {
    gm->Quit();
    EXPECT_TRUE(engine.QuitRequested());
}

// The channel fields are written as object paths such as "Audio/Bg" and must end up as the
// AudioSource on that child. The component is listed before the children it names, so the paths
// can only be resolved once the whole tree exists.
TEST_F(GameManagerTest, SceneFileFillsTheChannels) {
    // Both registrations are needed after the reset: the file names the types "GameManager" and
    // "AudioSource".
    engine::ComponentRegistry::Reset();
    RegisterDataComponents();
    engine::RegisterAudioComponents();
    Write("Prefab/UIRoot.prefab.json", R"({
        "name": "UIRoot",
        "components": [{"type": "GameManager", "audioSource": "Audio/General", "bgAudio": "Audio/Bg",
                        "uiAudio": "Audio/Ui", "footAudio": "Audio/Foot", "winAudio": "Audio/Win"}],
        "children": [{"name": "Audio", "children": [
            {"name": "General", "components": [{"type": "AudioSource"}]},
            {"name": "Bg", "components": [{"type": "AudioSource", "loop": true}]},
            {"name": "Ui", "components": [{"type": "AudioSource"}]},
            {"name": "Foot", "components": [{"type": "AudioSource"}]},
            {"name": "Win", "components": [{"type": "AudioSource"}]}]}]
    })");
    auto* go = gm->LoadPrefab("Prefab/UIRoot", false);
    ASSERT_TRUE(go);
    auto* loaded = go->GetComponent<GameManager>();
    ASSERT_TRUE(loaded);
    ASSERT_TRUE(loaded->bgAudio);
    // Only Bg sets loop in the file, so the flag shows that the path led to the right source and
    // that its own fields were read.
    EXPECT_TRUE(loaded->bgAudio->loop);
    EXPECT_EQ(loaded->winAudio->GetGameObject()->Name(), "Win");
    EXPECT_TRUE(loaded->audioSource && loaded->uiAudio && loaded->footAudio);
}

}  // namespace
}  // namespace game
