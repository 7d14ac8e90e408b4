#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/assets/AssetLoaders.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/FieldReader.h"
#include "engine/assets/Resources.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/host/ScriptedHost.h"
#include "engine/render/Sprite.h"
#include "engine/ui/UiRegistry.h"
#include "game/ads/AdManager.h"
#include "game/data/GameShell.h"
#include "game/services/AssetsManager.h"
#include "game/services/AudioManager.h"
#include "game/services/ResourceStore.h"
#include "game/shell/GameManager.h"
#include "game/shell/ShellComponents.h"
#include "game/ui/Panel.h"
#include "tests/common/ScratchDir.h"
#include "tests/game/common/StartScene.h"

namespace game {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;

// What the stand-in panels were told, in order, as "<label> <call>".
std::vector<std::string> panelCalls;

// Stand-ins for the menu panels: they record what the shell asks of them.
class FakePanel : public Panel {
  public:
    std::string label;
    // The label comes from the scene JSON, so this one class can stand in for several panels and
    // still be told apart in panelCalls.
    void ReadFields(engine::FieldReader& reader) override { reader.Read("label", label); }
    void Init() override { panelCalls.push_back(label + " Init"); }
    void SetPanelActive(bool isActive) override {
        // The base version still runs, so the recording adds to what Panel does and does not
        // replace it.
        Panel::SetPanelActive(isActive);
        panelCalls.push_back(label + (isActive ? " shown" : " hidden"));
    }
};
// Writes its calls under the fixed name "money". Titles and refreshes are kept apart from
// panelCalls, so they do not disturb the order checks there.
class FakeMoneyBar : public MoneyBar {
  public:
    int refreshes = 0;
    std::vector<PanelState> titles;
    void Init() override { panelCalls.push_back("money Init"); }
    void SetPanelActive(bool isActive) override {
        Panel::SetPanelActive(isActive);
        panelCalls.push_back(std::string("money ") + (isActive ? "shown" : "hidden"));
    }
    void RefreshMoney() override { ++refreshes; }
    void SetMenuTitle(PanelState state) override { titles.push_back(state); }
};
// Only notes the scene name and loads nothing, so tests with panels can ask for "Main" without
// registering such a scene.
class FakeLoadingBar : public LoadingBar {
  public:
    std::vector<std::string> loads;
    void Init() override { panelCalls.push_back("loading Init"); }
    void LoadSceneAsync(std::string_view sceneName) override { loads.emplace_back(sceneName); }
};
// Keeps just the title of each request; the rest of the request is ignored.
class FakeTipDialog : public TipDialog {
  public:
    std::vector<std::string> titles;
    void Init() override { panelCalls.push_back("tip Init"); }
    void ShowPanel(const TipRequest& request) override { titles.push_back(request.title); }
};

class GameManagerTest : public ::testing::Test {
  protected:
    engine::Engine engine;
    // Declared after the engine, so it is destroyed before it; TearDown has uninstalled it by
    // then.
    engine::AudioSystem audio{engine::AudioSystem::Mode::Silent};
    // Not owned: the installed host holds the object, so this pointer is good only until TearDown
    // installs null.
    engine::ScriptedHost* host = nullptr;
    fs::path root;
    // Null until LoadBare or LoadWithPanels has run, so a test must call one of them before using
    // it.
    GameManager* gm = nullptr;
    std::vector<std::string> logLines;
    int logId = 0;

    void SetUp() override {
        engine::Log::SetQuiet(true);
        logId = engine::Log::AddListener(
            [this](engine::LogLevel, std::string_view t) { logLines.emplace_back(t); });
        root = ::testkit::MakeScratchDir("jw-shell");
        engine::Resources::Reset();
        engine::Resources::SetRoot(root);
        engine::RegisterAssetLoaders();
        // Clips and sprites without devices: a clip is a silent one of two seconds.
        engine::Resources::RegisterLoader<engine::AudioClip>(
            {".wav"}, [this](const fs::path& file) {
                // The clip is named by its path below the root without the extension:
                // "Audios/Win.wav" becomes "Audios/Win", the form that ClipOf returns and the
                // tests compare.
                return engine::AudioClip::MakeSilent(
                    fs::relative(file, root).replace_extension().string(), 2.0);
            });
        engine::Resources::RegisterLoader<engine::Sprite>(
            {".png"}, [](const fs::path&) { return std::make_shared<engine::Sprite>(); });
        // Emptied first, then filled with the UI, audio and shell types and the fakes. The names
        // given to the fakes must match the "type" strings that LoadWithPanels writes.
        engine::ComponentRegistry::Reset();
        engine::ui::RegisterUiComponents();
        engine::RegisterAudioComponents();
        RegisterShellComponents();
        engine::ComponentRegistry::Register<FakePanel>("FakePanel");
        engine::ComponentRegistry::Register<FakeMoneyBar>("FakeMoneyBar");
        engine::ComponentRegistry::Register<FakeLoadingBar>("FakeLoadingBar");
        engine::ComponentRegistry::Register<FakeTipDialog>("FakeTipDialog");
        AudioManager::ResetInstanceForTests();
        AssetsManager::ResetInstanceForTests();
        audio.Install(engine);
        auto scripted = std::make_unique<engine::ScriptedHost>();
        // The raw pointer has to be taken before the move, which leaves the unique pointer empty.
        host = scripted.get();
        engine::Host::Install(std::move(scripted));
        AdManager::Configure(AdConfig{});
        // The list is global and outlives each fixture, so entries from an earlier test would
        // otherwise count in this one.
        panelCalls.clear();
        // The files can be empty because the clip loader above uses only their path. They still
        // have to exist for the names to be found.
        for (auto* clip :
             {"MainBgm", "Footsteps", "Win", "Audio_A", "ButtonClick", "ButtonClick_1"})
            Write(std::string("Audios/") + clip + ".wav", "");
    }
    void TearDown() override {
        engine::Host::Install(nullptr);
        audio.Uninstall();
        engine::Resources::Reset();
        engine::ComponentRegistry::Reset();
        ::testkit::RemoveScratchDir(root);
        // The listener writes to logLines through this, so it has to go before the fixture does.
        engine::Log::RemoveListener(logId);
        engine::Log::SetQuiet(false);
    }
    void Write(const std::string& relative, const std::string& text) {
        auto file = root / relative;
        // Creates the folders in between, so a test can write to a nested path straight away.
        fs::create_directories(file.parent_path());
        std::ofstream(file) << text;
    }

    // The game's Start scene as it stands (no panels yet).
    void LoadBare() {
        gm = testkit::LoadStartScene(engine);
        ASSERT_TRUE(gm);
    }
    // The Start scene with a stand-in for each of the seven panels under its canvas.
    void LoadWithPanels() {
        // The callback edits the parsed scene before it is built, so the manager finds the fakes
        // during its normal start-up.
        gm = testkit::LoadStartScene(engine, [](nlohmann::json& scene) {
            auto& rootNode = testkit::StartRoot(scene);
            // Points at the node inside the scene, so that added children end up in the scene and
            // not in a copy.
            nlohmann::json* canvas = nullptr;
            for (auto& child : rootNode["children"])
                if (child["name"] == "Canvas") canvas = &child;
            // Adds a child with one component under the canvas, then stores its path in the field
            // of the same name on the root's first component. For "winPanel" that path is
            // "GameManager/Canvas/winPanel".
            auto add = [&](const char* name, nlohmann::json component) {
                (*canvas)["children"].push_back(
                    {{"name", name}, {"components", nlohmann::json::array({component})}});
                rootNode["components"][0][name] = std::string("GameManager/Canvas/") + name;
            };
            auto fake = [](const char* label) {
                return nlohmann::json{{"type", "FakePanel"}, {"label", label}};
            };
            add("startPanel", fake("start"));
            add("moneyPanel", {{"type", "FakeMoneyBar"}});
            add("selectEquipPanel", fake("shop"));
            add("selectMissionPanel", fake("missions"));
            add("loadingPanel", {{"type", "FakeLoadingBar"}});
            add("winPanel", fake("win"));
            add("tipPanel", {{"type", "FakeTipDialog"}});
        });
        ASSERT_TRUE(gm);
    }
    template <class T>
    T* PanelAt(const std::string& name) {
        // Gives null both when the object is absent and when it has no component of type T.
        auto* go = testkit::StartObject("Canvas/" + name);
        return go ? go->GetComponent<T>() : nullptr;
    }
    static engine::AudioSource* Channel(const std::string& name) {
        auto* go = testkit::StartObject(name);
        return go ? go->GetComponent<engine::AudioSource>() : nullptr;
    }
    static std::string ClipOf(const engine::AudioSource* channel) {
        // A missing channel and a channel without a clip both give an empty string, so comparing
        // with a clip path fails cleanly and does not dereference null.
        return channel && channel->Clip() ? channel->Clip()->Path() : std::string();
    }
};

// Start-up.

TEST_F(GameManagerTest, StartUpClaimsTheShellKeepsItsRootAndShowsTheMainMenu) {
    // The shell has to be unclaimed before the load; otherwise the check after it would prove
    // nothing.
    EXPECT_EQ(GameShell::Current(), nullptr);
    LoadBare();
    EXPECT_EQ(GameShell::Current(), static_cast<GameShell*>(gm));
    EXPECT_TRUE(gm->GetGameObject()->GetScene()->IsPersistent());
    EXPECT_EQ(gm->GetPanelState(), PanelState::MainMenu);
    EXPECT_EQ(gm->State().MissionDatas().size(), 8u) << "the catalogues are loaded";
    EXPECT_EQ(gm->State().EquipDatas().size(), 10u);
    // Entering the main menu at start-up makes these two host calls, once each and in this order.
    EXPECT_THAT(host->Methods(), ElementsAre("ChaPing", "ShowBanner"));

    // A second game manager does not take over, and the first survives a scene load.
    engine::GameObject::Create("Other")->AddComponent<GameManager>();
    // Gives the second manager a frame to start and try to take over.
    engine.Frame(0.02f);
    EXPECT_EQ(GameManager::Instance.Get(), gm);
    // The builder adds nothing and reports success, so the load leaves only persistent objects to
    // look for.
    engine.Scenes().RegisterScene("Main", [](engine::Scene&) { return true; });
    ASSERT_TRUE(engine.Scenes().LoadScene("Main"));
    engine.Frame(0.02f);
    EXPECT_EQ(GameManager::Instance.Get(), gm);
    EXPECT_EQ(GameShell::Current(), static_cast<GameShell*>(gm));
}

TEST_F(GameManagerTest, StartUpInitialisesThePanelsInOrderThenEntersTheMainMenu) {
    LoadWithPanels();
    // ElementsAre compares the whole list, so all seven Init calls must come before the first show
    // or hide. The loading and tip panels are initialised but get no call when the state changes.
    EXPECT_THAT(panelCalls, ElementsAre("start Init", "money Init", "shop Init", "missions Init",
                                        "loading Init", "win Init", "tip Init",  // then MainMenu:
                                        "start shown", "shop hidden", "missions hidden",
                                        "money shown", "win hidden"));
    EXPECT_THAT(PanelAt<FakeMoneyBar>("moneyPanel")->titles, ElementsAre(PanelState::MainMenu));
}

TEST_F(GameManagerTest, TheShellIsGoneWithItsGameManager) {
    LoadBare();
    engine::GameObject::Destroy(gm->GetGameObject());
    // The checks wait for a frame so that the destruction has been carried out.
    engine.Frame(0.02f);
    EXPECT_EQ(GameShell::Current(), nullptr);
    EXPECT_FALSE(GameManager::Instance);
}

TEST_F(GameManagerTest, ARequestedMissionStartsAfterTheMainMenuAsIfChosen) {
    // Asked before the scene exists, because the manager picks the request up while starting.
    GameManager::RequestMissionOnStart(3);
    LoadWithPanels();
    EXPECT_EQ(gm->GetPanelState(), PanelState::Mission);
    EXPECT_EQ(gm->State().MissionIndex(), 3);
    EXPECT_THAT(PanelAt<FakeLoadingBar>("loadingPanel")->loads, ElementsAre("Main"));

    // Consumed: the next run starts on the menu.
    GameManager::Instance = {};
    engine::GameObject::Destroy(gm->GetGameObject());
    engine.Frame(0.02f);
    LoadWithPanels();
    EXPECT_EQ(gm->GetPanelState(), PanelState::MainMenu);
}

// Panel states.

struct StateRow {
    PanelState state;
    bool start, shop, missions, money, win;
    // Each state stops one of the two channels and leaves the other playing, so one flag covers
    // both expectations.
    bool stopsMusic;  // else the footsteps
};
class PanelStateTest : public GameManagerTest, public ::testing::WithParamInterface<StateRow> {};

TEST_P(PanelStateTest, ShowsItsPanelsStopsItsChannelAndAsksForAnAdEveryTime) {
    const auto& r = GetParam();
    LoadWithPanels();
    // The second pass sets the state that is already active and expects the same calls again.
    for (int twice = 0; twice < 2; ++twice) {
        // Both channels are set playing first, so the one found silent was stopped by the state
        // change and the other was left alone.
        Channel("BgAudio")->Play();
        Channel("FootAudio")->Play();
        // Start-up has already made host and panel calls, which must not count towards this pass.
        host->ClearCalls();
        panelCalls.clear();
        gm->SetPanelState(r.state);
        EXPECT_EQ(gm->GetPanelState(), r.state);
        auto shown = [](bool s) { return s ? " shown" : " hidden"; };
        EXPECT_THAT(
            panelCalls,
            ElementsAre(std::string("start") + shown(r.start), std::string("shop") + shown(r.shop),
                        std::string("missions") + shown(r.missions),
                        std::string("money") + shown(r.money), std::string("win") + shown(r.win)))
            << "every panel is told on every call, also to the same state";
        // The titles are not cleared between passes, so only the latest entry is compared.
        EXPECT_EQ(PanelAt<FakeMoneyBar>("moneyPanel")->titles.back(), r.state);
        EXPECT_EQ(Channel("BgAudio")->IsPlaying(), !r.stopsMusic);
        EXPECT_EQ(Channel("FootAudio")->IsPlaying(), r.stopsMusic);
        EXPECT_THAT(host->Methods(), ElementsAre("ChaPing", "ShowBanner"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    GameManager, PanelStateTest,
    ::testing::Values(StateRow{PanelState::MainMenu, true, false, false, true, false, false},
                      StateRow{PanelState::Store, false, true, false, true, false, false},
                      StateRow{PanelState::LevelSelections, false, false, true, true, false, false},
                      StateRow{PanelState::Mission, false, false, false, false, false, true},
                      StateRow{PanelState::Win, false, false, false, true, true, false},
                      StateRow{PanelState::Pause, false, false, false, true, false, false}),
    [](const ::testing::TestParamInfo<StateRow>& row) {
        // Names each case after its state, which makes a failing row easy to find in the test
        // output.
        return std::string(ToString(row.param.state));
    });

TEST_F(GameManagerTest, StatesWorkWithoutAnyPanel) {
    LoadBare();
    gm->SetPanelState(PanelState::Win);
    EXPECT_EQ(gm->GetPanelState(), PanelState::Win);
    gm->RefreshMoney();  // no money bar: nothing to refresh
}

// Scene flow.

TEST_F(GameManagerTest, LoadSceneMainStartsTheMissionBehindTheLoadingBar) {
    LoadWithPanels();
    gm->LoadScene("Main");
    EXPECT_EQ(gm->GetPanelState(), PanelState::Mission);
    EXPECT_THAT(PanelAt<FakeLoadingBar>("loadingPanel")->loads, ElementsAre("Main"));
}

TEST_F(GameManagerTest, LoadSceneStartOrAnyOtherNameShowsTheMenuAndLoadsNothing) {
    LoadWithPanels();
    for (const char* name : {"Start", "Nowhere", ""}) {
        // Leaves the menu before each name, so finding MainMenu afterwards is the work of
        // LoadScene and not left over from the previous round.
        gm->SetPanelState(PanelState::Mission);
        gm->LoadScene(name);
        EXPECT_EQ(gm->GetPanelState(), PanelState::MainMenu) << name;
        EXPECT_FALSE(engine.Scenes().IsLoading()) << name;
    }
    EXPECT_TRUE(PanelAt<FakeLoadingBar>("loadingPanel")->loads.empty());
}

TEST_F(GameManagerTest, WithoutALoadingBarTheSceneStillLoads) {
    LoadBare();
    bool built = false;
    // The assignment sets the flag and also returns true, which tells the scene system that the
    // build succeeded.
    engine.Scenes().RegisterScene("Main", [&built](engine::Scene&) { return built = true; });
    gm->LoadScene("Main");
    // The load may need some frames; the loop stops once the scene is built and gives up after
    // five.
    for (int i = 0; i < 5 && !built; ++i) engine.Frame(0.02f);
    EXPECT_TRUE(built);
    EXPECT_EQ(GameManager::Instance.Get(), gm);
}

// What the data and the panels ask of the shell.

TEST_F(GameManagerTest, MoneyAndDialogRequestsReachTheirPanels) {
    LoadWithPanels();
    gm->RefreshMoney();
    // Exactly one, so start-up and the switch to the main menu have not called RefreshMoney
    // themselves.
    EXPECT_EQ(PanelAt<FakeMoneyBar>("moneyPanel")->refreshes, 1);
    gm->ShowTip({"金钱不足", "你需要更多的金钱来购买这个水枪。", {}, {}, "确认", ""});
    EXPECT_THAT(PanelAt<FakeTipDialog>("tipPanel")->titles, ElementsAre("金钱不足"));
}

TEST_F(GameManagerTest, ADialogWithoutATipPanelIsLoggedNotLost) {
    LoadBare();
    gm->ShowTip({"金钱不足", "", {}, {}, "确认", ""});
    // With no panel to show the request, its title must still turn up in some log line.
    EXPECT_THAT(logLines, ::testing::Contains(::testing::HasSubstr("金钱不足")));
}

// Channels.

TEST_F(GameManagerTest, StartPutsTheFixedClipsOnTheirChannelsWithoutPlaying) {
    LoadBare();
    EXPECT_EQ(ClipOf(Channel("BgAudio")), "Audios/MainBgm");
    EXPECT_EQ(ClipOf(Channel("FootAudio")), "Audios/Footsteps");
    EXPECT_EQ(ClipOf(Channel("WinAudio")), "Audios/Win");
    for (auto* name : {"BgAudio", "FootAudio", "WinAudio"})
        EXPECT_FALSE(Channel(name)->IsPlaying()) << name;
    // Music and footsteps are set to loop in advance, while the win sound is set to play once.
    EXPECT_TRUE(Channel("BgAudio")->loop);
    EXPECT_TRUE(Channel("FootAudio")->loop);
    EXPECT_FALSE(Channel("WinAudio")->loop);
}

TEST_F(GameManagerTest, PlayAudioLoopsTheClipOnTheGeneralChannel) {
    LoadBare();
    gm->PlayAudio("Audios/Audio_A", true);
    auto* general = Channel("AudioSource");
    EXPECT_EQ(ClipOf(general), "Audios/Audio_A");
    EXPECT_TRUE(general->loop);
    // Five seconds run past the end of the two second clip, so it can still be playing only
    // because it loops.
    engine.RunFor(5.0, 0.02f);
    EXPECT_TRUE(general->IsPlaying());
    gm->StopAudio();
    EXPECT_FALSE(general->IsPlaying());
}

TEST_F(GameManagerTest, ClickCutsOffTheNozzleSound) {
    LoadBare();
    gm->PlayUIAudio("Audios/ButtonClick_1", false);
    // Lets the first sound run for half a second, well within its two seconds, so the click really
    // interrupts it.
    engine.RunFor(0.5, 0.02f);
    gm->PlayBtnClickAudio();
    auto* ui = Channel("UiAudio");
    EXPECT_EQ(ClipOf(ui), "Audios/ButtonClick");
    EXPECT_FALSE(ui->loop);
    EXPECT_TRUE(ui->IsPlaying());
    // Close to zero, so the channel started the new clip from its beginning and did not carry on
    // from 0.5 s.
    EXPECT_LT(ui->Time(), 0.1);
}

TEST_F(GameManagerTest, FixedChannelsPlayAndStop) {
    LoadBare();
    // All three are started before any is checked, which shows that none of them cuts off another.
    gm->PlayBGAudio();
    gm->PlayFootAudio();
    gm->PlayWinAudio();
    EXPECT_TRUE(Channel("BgAudio")->IsPlaying());
    EXPECT_TRUE(Channel("FootAudio")->IsPlaying());
    EXPECT_TRUE(Channel("WinAudio")->IsPlaying());
    gm->StopBGAudio();
    gm->StopFootAudio();
    EXPECT_FALSE(Channel("BgAudio")->IsPlaying());
    EXPECT_FALSE(Channel("FootAudio")->IsPlaying());
}

TEST_F(GameManagerTest, MissingClipLeavesTheChannelQuiet) {
    LoadBare();
    gm->PlayAudio("Audios/None", false);
    EXPECT_FALSE(Channel("AudioSource")->Clip());
    EXPECT_FALSE(Channel("AudioSource")->IsPlaying());
}

// Caches.

TEST_F(GameManagerTest, LoadPrefabMakesANewObjectFromOneCachedTemplate) {
    LoadBare();
    Write("Prefab/Gun.prefab.json", R"({"name": "Gun", "transform": {"position": [0, 1, 2]}})");
    // Requests is a running count, so this test and the ones below compare the difference from a
    // starting value.
    auto before = ResourceStore::Requests();
    auto* a = gm->LoadPrefab("Prefab/Gun", true);
    auto* b = gm->LoadPrefab("Prefab/Gun", true);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    EXPECT_EQ(a->Parent(), nullptr);
    EXPECT_EQ(a->GetTransform().Position(), glm::vec3(0, 1, 2));
    // Two separate objects for one request: the template is cached, not the object made from it.
    EXPECT_EQ(ResourceStore::Requests() - before, 1);
}

TEST_F(GameManagerTest, CachedMissIsAskedOnce) {
    LoadBare();
    auto before = ResourceStore::Requests();
    EXPECT_EQ(gm->LoadPrefab("Prefab/None", true), nullptr);
    EXPECT_EQ(gm->LoadPrefab("Prefab/None", true), nullptr);
    // The null result is remembered as well, so the second call does not ask again.
    EXPECT_EQ(ResourceStore::Requests() - before, 1);
}

TEST_F(GameManagerTest, UncachedLoadsAskEveryTime) {
    LoadBare();
    Write("Prefab/Panel.prefab.json", R"({"name": "Panel"})");
    Write("Sprites/Star.png", "");
    auto before = ResourceStore::Requests();
    EXPECT_TRUE(gm->LoadPrefab("Prefab/Panel", false));
    EXPECT_TRUE(gm->LoadPrefab("Prefab/Panel", false));
    EXPECT_TRUE(gm->LoadSprite("Sprites/Star", false));
    EXPECT_TRUE(gm->LoadSprite("Sprites/Star", false));
    // Two prefab loads and two sprite loads make four requests, although there are only two
    // different paths.
    EXPECT_EQ(ResourceStore::Requests() - before, 4);
}

TEST_F(GameManagerTest, CachedSpriteIsSharedNotCopied) {
    LoadBare();
    Write("Sprites/Star.png", "");
    auto before = ResourceStore::Requests();
    auto a = gm->LoadSprite("Sprites/Star", true);
    auto b = gm->LoadSprite("Sprites/Star", true);
    ASSERT_TRUE(a);
    EXPECT_EQ(a, b);
    EXPECT_EQ(ResourceStore::Requests() - before, 1);
    EXPECT_FALSE(gm->LoadSprite("Sprites/None", true));
    EXPECT_FALSE(gm->LoadSprite("Sprites/None", true));
    // One request for the star and one for the missing sprite; the repeated calls add none.
    EXPECT_EQ(ResourceStore::Requests() - before, 2);
}

TEST_F(GameManagerTest, QuitEndsTheRun) {
    LoadBare();
    gm->Quit();
    // Quit only leaves a request with the engine, so the test itself can go on and read it.
    EXPECT_TRUE(engine.QuitRequested());
}

}  // namespace
}  // namespace game
