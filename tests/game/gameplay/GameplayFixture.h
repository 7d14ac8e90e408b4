#pragma once

// A mission scene built by hand on the virtual clock: a game manager with its five sound
// channels (silent backend), a player with camera, gun point and walker, the controls the
// controller refers to, a dirty quad with known texture coordinates in front of the player,
// and a scripted host. Templates the code loads by path (gun, nozzle button, smoke) and the
// clips and sprites live in a temporary assets folder written here.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/assets/AssetLoaders.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/MeshData.h"
#include "engine/assets/MeshFile.h"
#include "engine/assets/Resources.h"
#include "engine/assets/SceneFile.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Trace.h"
#include "engine/core/Transform.h"
#include "engine/host/ScriptedHost.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRegistry.h"
#include "game/ads/AdManager.h"
#include "game/ads/AndroidTool.h"
#include "game/gameplay/CleanManager.h"
#include "game/gameplay/GameplayComponents.h"
#include "game/gameplay/JoystickManager.h"
#include "game/gameplay/NozzleBtn.h"
#include "game/gameplay/PlayerController.h"
#include "game/gameplay/WaterGun.h"
#include "game/services/AssetsManager.h"
#include "game/services/AudioManager.h"
#include "game/services/ObjectPool.h"
#include "game/shell/GameManager.h"
#include "game/shell/ShellComponents.h"
#include "tests/common/ScratchDir.h"
#include "tests/game/common/ScratchFiles.h"
#include "tests/game/common/StartScene.h"
#include "tests/game/common/TraceEvents.h"

namespace game::test {

constexpr float Step = 0.02f;

// Counts activations of the smoke templates: every spawn, new or reused, is one.
struct SpawnCounter : engine::Component {
    static inline int spawns = 0;

  protected:
    void OnEnable() override { ++spawns; }
};

// Quad in its object's z = 0 plane over [-1, 1] x [-1, 1], facing -Z (toward a player
// behind it), texture coordinates ((x + 1) / 2, (y + 1) / 2).
inline engine::MeshData Quad() {
    engine::MeshData m;
    m.positions = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
    m.normals.assign(4, glm::vec3(0, 0, -1));
    m.uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    m.indices = {0, 1, 2, 0, 2, 3};
    return m;
}

inline std::shared_ptr<engine::Texture> Brush(int w, int h, std::uint8_t keep) {
    return std::make_shared<engine::Texture>(w, h, engine::Texture::Rgba8{0, keep, 0, 255});
}

class GameplayTest : public ::testing::Test {
  protected:
    // Where the scene puts things.
    static constexpr glm::vec3 PlayerStart{0.0f, 1.0f, 0.0f};
    static constexpr glm::vec3 QuadCentre{0.0f, 1.0f, 2.0f};
    static constexpr glm::vec2 KnobRest{200.0f, 200.0f};
    static constexpr engine::Texture::Rgba8 MaskFill{10, 255, 30, 40};
    // Side of the quad's mask; set before Mission().
    int maskSize = 64;
    // Mission 0's template is on disk (the default quad is written otherwise).
    bool missionWritten = false;
    // A change to the fixture's mission scene before it is written (more roots, fields).
    std::function<void(nlohmann::json& scene)> editScene;

    engine::Engine engine;
    std::unique_ptr<engine::AudioSystem> audio;
    std::unique_ptr<engine::PhysicsWorld> world;
    engine::ScriptedHost* host = nullptr;
    std::filesystem::path root;
    std::vector<std::string> logLines;
    int logId = 0;

    GameManager* gm = nullptr;
    PlayerController* pc = nullptr;
    JoystickManager* joystick = nullptr;
    CleanManager* cm = nullptr;
    engine::GameObject* player = nullptr;
    engine::GameObject* quad = nullptr;
    engine::Transform* knob = nullptr;
    engine::ParticleSystem* victory = nullptr;
    engine::ui::Text* timer = nullptr;
    engine::ui::Text* progressText = nullptr;
    engine::ui::Image* progressFill = nullptr;
    engine::GameObject* nozzleParent = nullptr;

    void SetUp() override {
        engine::Log::SetQuiet(true);
        logId = engine::Log::AddListener(
            [this](engine::LogLevel, std::string_view t) { logLines.emplace_back(t); });
        root = ::testkit::MakeScratchDir("jw-gameplay");
        engine::Resources::Reset();
        engine::Resources::SetRoot(root);
        engine::RegisterAssetLoaders();
        engine::RegisterRenderLoaders();
        // Clips are silent stand-ins of a known length, written as ".clip" text files.
        engine::Resources::RegisterLoader<engine::AudioClip>(
            {".clip"}, [this](const std::filesystem::path& file) {
                auto rel = file.lexically_relative(root).replace_extension("").generic_string();
                return engine::AudioClip::MakeSilent(rel, 1.0);
            });
        engine::ComponentRegistry::Reset();
        engine::ui::RegisterUiComponents();
        engine::RegisterRenderComponents();
        engine::RegisterAudioComponents();
        engine::RegisterPhysicsComponents();
        RegisterGameplayComponents();
        engine::ComponentRegistry::Register<SpawnCounter>("SpawnCounter");
        AssetsManager::ResetInstanceForTests();
        AudioManager::ResetInstanceForTests();
        ObjectPool::ResetInstanceForTests();
        SpawnCounter::spawns = 0;

        audio = std::make_unique<engine::AudioSystem>(engine::AudioSystem::Mode::Silent);
        audio->Install(engine);
        world = std::make_unique<engine::PhysicsWorld>();
        auto scripted = std::make_unique<engine::ScriptedHost>();
        host = scripted.get();
        engine::Host::Install(std::move(scripted));
        AdManager::Configure(AdConfig{});
        engine.GetInput().SetScreenSize({1920.0f, 1080.0f});

        WriteContent();
    }

    void TearDown() override {
        engine::Trace::Close();
        engine::Host::Install(nullptr);
        engine::Log::RemoveListener(logId);
        engine::Log::SetQuiet(false);
        engine::Resources::Reset();
        ::testkit::RemoveScratchDir(root);
    }

    // --- content -------------------------------------------------------------------

    void Write(const std::string& relative, const std::string& text) {
        testkit::WriteFile(root, relative, text);
    }

    void WriteContent() {
        for (int gun = 0; gun < 2; ++gun)
            Write("Prefab/GunPrefab/WaterGun_" + std::to_string(gun) + ".prefab.json", R"({
                "name": "WaterGun_)" + std::to_string(gun) + R"(",
                "components": [{"type": "WaterGun", "_spray_0": "SprayPos/Spray0",
                                "_spray_1": "SprayPos/Spray1", "_sprayPos": "SprayPos"}],
                "children": [{"name": "SprayPos", "children": [
                    {"name": "Spray0", "active": false}, {"name": "Spray1", "active": false}]}]
            })");
        Write("Prefab/UIPrefab/NozzleBtn.prefab.json", R"({
            "name": "NozzleBtn",
            "rectTransform": {"sizeDelta": [150, 150]},
            "components": [{"type": "Image"}, {"type": "Button"}, {"type": "NozzleBtn"},
                           {"type": "LayoutElement", "preferredWidth": 150, "preferredHeight": 150}],
            "children": [
              {"name": "SelectImg", "rectTransform": {}, "components": [{"type": "Image"}]},
              {"name": "NozzleImg", "rectTransform": {"sizeDelta": [110, 110]},
               "components": [{"type": "Image"}]},
              {"name": "Lock", "rectTransform": {}, "components": [{"type": "Image"}]}
            ]
        })");
        for (const char* name : {"SpraySmoke", "SpraySmoke_2"})
            Write(std::string("Prefab/ParticlePrefab/") + name + ".prefab.json", R"({
                "name": ")" + std::string(name) + R"(",
                "components": [
                  {"type": "ParticleSystem", "loop": true, "playOnAwake": true, "duration": 0.1,
                   "burstCount": 3, "lifetime": 0.3},
                  {"type": "ParticleManager"},
                  {"type": "SpawnCounter"}]
            })");
        for (const char* clip : {"Audio_A", "Audio_B", "Audio_C", "Audio_D", "ButtonClick",
                                 "ButtonClick_1", "Nozzle", "MainBgm", "Footsteps", "Win",
                                 "PartClean"})
            Write(std::string("Audios/") + clip + ".clip", "1");
        for (int i = 0; i < 4; ++i) {
            engine::Texture sprite(40 + 10 * i, 30, {255, 255, 255, 255});
            std::filesystem::create_directories(root / "Sprites/WaterGun");
            sprite.SavePng(root / ("Sprites/WaterGun/Nozzle_" + std::to_string(i) + ".png"));
        }
    }

    // --- the scene -----------------------------------------------------------------

    engine::GameObject* Child(engine::GameObject* parent, const std::string& name) {
        auto* go = engine::GameObject::Create(name);
        go->SetParent(parent, false);
        return go;
    }

    // The game's Start scene, started: the game manager claims Instance.
    void MakeGameManager() {
        engine::RegisterAudioComponents();
        RegisterShellComponents();
        gm = testkit::LoadStartScene(engine);
        ASSERT_TRUE(gm) << "the Start scene loads";
    }
    // A sound channel of the game manager by its object name ("AudioSource", "FootAudio").
    static engine::AudioSource* Channel(const std::string& name) {
        auto* go = testkit::StartObject(name);
        return go ? go->GetComponent<engine::AudioSource>() : nullptr;
    }

    // Mission 0's template, as the set-up builds it: a root tagged with the mission's
    // name whose dirty child is a quad facing -Z at `centre` with a w x h mask of `fill`.
    void WriteQuadMission(const std::string& name, glm::vec3 centre, int w, int h,
                          engine::Texture::Rgba8 fill, glm::vec3 euler = glm::vec3(0.0f)) {
        std::filesystem::create_directories(root / "Meshes");
        std::filesystem::create_directories(root / "Textures");
        std::string error;
        ASSERT_TRUE(engine::WriteMeshFile(root / "Meshes/Quad.mesh", Quad(), &error)) << error;
        ASSERT_TRUE(engine::Texture(w, h, fill).SavePng(root / ("Textures/" + name + "Mask.png")));
        nlohmann::json dirty = {
            {"name", name},
            {"tag", "Dumpmoor"},
            {"transform",
             {{"position", {centre.x, centre.y, centre.z}},
              {"rotation", {euler.x, euler.y, euler.z}}}},
            {"components",
             {{{"type", "MeshRenderer"}, {"mesh", "Meshes/Quad"}},
              {{"type", "MeshCollider"}, {"mesh", "Meshes/Quad"}},
              {{"type", "CleanManager"}, {"DirtMaskTextureBase", "Textures/" + name + "Mask"}}}}};
        nlohmann::json mission = {
            {"name", "0_Rubbish"}, {"tag", "Dumpmoor"}, {"children", {dirty, {{"name", "Clean"}}}}};
        Write("Prefab/CleanPrefab/0_Rubbish.prefab.json", mission.dump());
        missionWritten = true;
    }

    // The mission scene: the player with its camera, gun mount and victory effect, and a
    // plain canvas with the labels, the nozzle row and the joystick; loaded, not started.
    void BuildMission(std::shared_ptr<engine::Texture> brush = Brush(8, 8, 0)) {
        if (!missionWritten) WriteQuadMission("Rubbish", QuadCentre, maskSize, maskSize, MaskFill);
        std::filesystem::create_directories(root / "Textures");
        ASSERT_TRUE(brush->SavePng(root / "Textures/Brush.png"));
        Write("Scenes/Mission.scene.json", FixtureScene());
        engine::UseSceneFiles(engine.Scenes());
        ASSERT_TRUE(engine.Scenes().LoadScene("Mission"));
        engine.Frame(Step);  // swapped in
        auto* scene = engine.Scenes().ActiveScene();
        player = scene->Find("Player");
        auto* canvas = scene->Find("MissionCanvas");
        ASSERT_TRUE(player && canvas);
        pc = player->GetComponent<PlayerController>();
        joystick = canvas->GetComponent<JoystickManager>();
        victory = player->FindChild("Main Camera/VictoryParticle")
                      ->GetComponent<engine::ParticleSystem>();
        timer = canvas->FindChild("Timer")->GetComponent<engine::ui::Text>();
        progressFill = canvas->FindChild("ProgressFill")->GetComponent<engine::ui::Image>();
        progressText = canvas->FindChild("ProgressText")->GetComponent<engine::ui::Text>();
        nozzleParent = canvas->FindChild("NozzleBtns");
        knob = &canvas->FindChild("JoystickBase/Knob")->GetTransform();
    }

    std::string FixtureScene() const {
        nlohmann::json player = {
            {"name", "Player"},
            {"transform", {{"position", {PlayerStart.x, PlayerStart.y, PlayerStart.z}}}},
            {"components",
             {{{"type", "CharacterController"},
               {"radius", 0.3},
               {"height", 1.8},
               {"center", {0.0, -0.1, 0.0}},
               {"skinWidth", 0.02}},
              {{"type", "PlayerController"},
               {"_joystick", "MissionCanvas"},
               {"_characterController", "Player"},
               {"_victoryParticle", "Player/Main Camera/VictoryParticle"},
               {"_canvas", "MissionCanvas"},
               {"_timer", "MissionCanvas/Timer"},
               {"_nozzleBtnsTrans", "MissionCanvas/NozzleBtns"},
               {"_dirtBrush", {{"asset", "Textures/Brush"}}},
               {"_cleanRateImg", "MissionCanvas/ProgressFill"},
               {"_missionNameTxt", "MissionCanvas/MissionName"},
               {"_missionProgressTxt", "MissionCanvas/ProgressText"}}}},
            {"children",
             {{{"name", "Main Camera"},
               {"children",
                {{{"name", "GunPos"}},
                 {{"name", "VictoryParticle"},
                  {"components",
                   {{{"type", "ParticleSystem"},
                     {"playOnAwake", false},
                     {"duration", 0.2},
                     {"burstCount", 4},
                     {"lifetime", 0.3}},
                    {{"type", "VictoryParticle"}}}}}}}}}}};
        auto label = [](const char* name, const char* type) {
            return nlohmann::json{{"name", name}, {"components", {{{"type", type}}}}};
        };
        nlohmann::json canvas = {{"name", "MissionCanvas"},
                                 {"components",
                                  {{{"type", "JoystickManager"},
                                    {"_playerController", "Player"},
                                    {"dot", "MissionCanvas/JoystickBase/Knob"}}}},
                                 {"children",
                                  {label("Timer", "Text"),
                                   label("ProgressFill", "Image"),
                                   label("ProgressText", "Text"),
                                   label("MissionName", "Text"),
                                   {{"name", "NozzleBtns"}},
                                   {{"name", "JoystickBase"},
                                    {"transform", {{"position", {KnobRest.x, KnobRest.y, 0.0f}}}},
                                    {"children", {{{"name", "Knob"}}}}}}}};
        nlohmann::json scene{{"roots", {player, canvas}}};
        if (editScene) editScene(scene);
        return scene.dump();
    }

    // The gun the player holds (the last one made, while an old one waits for the end of
    // the frame to go).
    WaterGun* GunInHand() const {
        auto* gunPos = player->FindChild("Main Camera/GunPos");
        WaterGun* gun = nullptr;
        for (std::size_t i = 0; gunPos && i < gunPos->ChildCount(); ++i)
            if (auto* g = gunPos->Child(i); !g->IsDestroying())
                if (auto* wg = g->GetComponent<WaterGun>()) gun = wg;
        return gun;
    }

    // Runs the set-up and then puts the player back in front of the quad (the set-up
    // places it for the real mission and pitches the view by the start rule).
    void StartMission() {
        engine.Frame(Step);  // Start: set-up, then the controller's first physics step
        player->GetTransform().SetPosition(PlayerStart);
        player->GetTransform().SetRotation(glm::quat(1, 0, 0, 0));
        cm = pc->Surface();
        quad = cm ? cm->GetGameObject() : nullptr;
    }

    void Mission(std::shared_ptr<engine::Texture> brush = Brush(8, 8, 0)) {
        MakeGameManager();
        BuildMission(std::move(brush));
        StartMission();
    }

    // --- helpers -------------------------------------------------------------------

    engine::Texture& Mask() { return *cm->DirtMaskTexture(); }

    // A floor whose top is y = 0 under the player's feet; the quad stops colliding.
    void AddFloor() {
        auto* floor = engine::GameObject::Create("Floor");
        floor->GetTransform().SetPosition({0.0f, -0.5f, 0.0f});
        floor->AddComponent<engine::BoxCollider>()->size = {200.0f, 1.0f, 200.0f};
        quad->SetActive(false);
    }

    // World point on the hand-built quad at the centre of texel (x, y) of its mask.
    glm::vec3 TexelPoint(engine::GameObject* q, int x, int y) {
        const auto& mask = *q->GetComponent<CleanManager>()->DirtMaskTexture();
        float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(mask.Width());
        float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(mask.Height());
        return q->GetTransform().TransformPoint({2.0f * u - 1.0f, 2.0f * v - 1.0f, 0.0f});
    }
    // One ray from the player's origin at texel (x, y) of the quad.
    void HitTexel(int x, int y) {
        glm::vec3 from = PlayerStart;
        pc->CheckRay(from, glm::normalize(TexelPoint(quad, x, y) - from));
    }

    void Steps(int n) {
        for (int i = 0; i < n; ++i) engine.Frame(Step);
    }

    int GreenAt(int x, int y) { return Mask().GetPixel8(x, y)[1]; }
    int CountGreen(const engine::Texture& t, int green) {
        int n = 0;
        for (int y = 0; y < t.Height(); ++y)
            for (int x = 0; x < t.Width(); ++x) n += t.GetPixel8(x, y)[1] == green;
        return n;
    }

    // Root objects of the active scene with this name, active or not.
    std::vector<engine::GameObject*> Roots(const std::string& name) {
        std::vector<engine::GameObject*> out;
        for (auto& r : engine.Scenes().ActiveScene()->Roots())
            if (r->Name() == name && !r->IsDestroying()) out.push_back(r.get());
        return out;
    }
    int ActiveRoots(const std::string& name) {
        auto all = Roots(name);
        return static_cast<int>(
            std::count_if(all.begin(), all.end(), [](auto* g) { return g->ActiveSelf(); }));
    }

    // Plays and stops of one channel since the last ClearHistory.
    std::vector<engine::AudioSystem::Event> Sounds(const std::string& channel) {
        std::vector<engine::AudioSystem::Event> out;
        for (auto& e : audio->History())
            if (e.channel == channel) out.push_back(e);
        return out;
    }
    int Plays(const std::string& channel, const std::string& clip) {
        int n = 0;
        for (auto& e : Sounds(channel))
            n += e.kind == engine::AudioSystem::Event::Kind::Play && e.clip == clip;
        return n;
    }
    int Stops(const std::string& channel) {
        int n = 0;
        for (auto& e : Sounds(channel)) n += e.kind == engine::AudioSystem::Event::Kind::Stop;
        return n;
    }

    std::filesystem::path OpenTrace() {
        auto file = root / "trace.jsonl";
        engine::Trace::Open(file);
        return file;
    }
    std::vector<nlohmann::json> TraceEvents(const std::filesystem::path& file,
                                            const std::string& event) {
        engine::Trace::Close();
        return test::TraceEvents(file, event);
    }

    engine::ui::PointerEventData Pointer(glm::vec2 position, int id = 0) {
        engine::ui::PointerEventData e;
        e.pointerId = id;
        e.position = position;
        e.pressPosition = position;
        return e;
    }
};

}  // namespace game::test
