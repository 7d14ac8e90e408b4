// The mission scene's set-up: all eight mission objects with only the selected one dirty,
// the player placed and turned toward it, the surface found, clock, canvas, controls and
// music started, and the interstitial every 30 s.

#include <glm/trigonometric.hpp>

#include "GameplayFixture.h"
#include "game/data/Constants.h"

namespace game::test {
namespace {

class SetUpTest : public GameplayTest {
  protected:
    // Eight templates tagged with their missions' names, standing where the street puts
    // them; template 2 keeps its surface one level further down.
    void WriteMissions() {
        engine::Texture mask(8, 8, {0, 255, 0, 255});
        std::filesystem::create_directories(root / "Textures");
        ASSERT_TRUE(mask.SavePng(root / "Textures/Mask.png"));
        MakeGameManager();
        missionWritten = true;  // the eight templates below
        const auto& datas = gm->State().MissionDatas();
        ASSERT_EQ(datas.size(), 8u);
        for (int i = 0; i < 8; ++i) {
            const auto& spot = Constants::PlayerMissionPos[static_cast<std::size_t>(i)];
            // The surface's object carries the title too: the canvas shows its tag.
            const std::string title = datas[static_cast<std::size_t>(i)].MissionName();
            const std::string surface =
                R"({"type": "MeshRenderer"}, {"type": "CleanManager", "DirtMaskTextureBase": "Textures/Mask"})";
            const std::string dirty =
                i == 2 ? R"({"name": "Dirty", "children": [{"name": "Body", "tag": ")" + title +
                             R"(", "components": [)" + surface + "]}]}"
                       : R"({"name": "Dirty", "tag": ")" + title + R"(", "components": [)" +
                             surface + "]}";
            nlohmann::json pos = {spot.x + 1.0f, spot.y + 1.5f, spot.z + 6.0f};
            Write(
                std::string(Constants::PathMissions[static_cast<std::size_t>(i)]) + ".prefab.json",
                R"({"name": "M)" + std::to_string(i) + R"(", "tag": ")" + title +
                    R"(", "transform": {"position": )" + pos.dump() + R"(}, "children": [)" +
                    dirty + R"(, {"name": "Clean"}]})");
        }
    }
};

class SetUpMissionTest : public SetUpTest, public ::testing::WithParamInterface<int> {};

TEST_P(SetUpMissionTest, OnlyTheSelectedMissionIsDirtyAndThePlayerFacesIt) {
    const int mission = GetParam();
    WriteMissions();
    gm->State().SetMissionIndex(mission);
    audio->ClearHistory();
    BuildMission();
    engine.Frame(Step);

    const auto& objects = pc->MissionObjects();
    ASSERT_EQ(objects.size(), 8u);
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        auto* go = objects[static_cast<std::size_t>(i)].Get();
        ASSERT_TRUE(go);
        EXPECT_EQ(go->Child(0)->ActiveSelf(), i == mission) << "dirty";
        EXPECT_EQ(go->Child(1)->ActiveSelf(), i != mission) << "clean";
        // Only the washed mission's surface reads, copies and uploads its mask.
        auto* cm = FindCleanManager(*go->Child(0));
        ASSERT_TRUE(cm);
        EXPECT_EQ(cm->Prepared(), i == mission);
        EXPECT_EQ(cm->DirtMaskTexture() != nullptr, i == mission);
        EXPECT_EQ(cm->DirtMaskTextureBase, nullptr) << "read from the file, then given up";
    }
    auto* target = objects[static_cast<std::size_t>(mission)].Get();
    auto* surface = mission == 2 ? target->Child(0)->Child(0)->GetComponent<CleanManager>()
                                 : target->Child(0)->GetComponent<CleanManager>();
    EXPECT_EQ(pc->Surface(), surface);
    EXPECT_EQ(surface->GetMaterial()->GetFloat("_Value"), 1.0f);
    EXPECT_EQ(progressText->GetText(), "100%");
    EXPECT_EQ(player->GetScene()
                  ->Find("MissionCanvas")
                  ->FindChild("MissionName")
                  ->GetComponent<engine::ui::Text>()
                  ->GetText(),
              gm->State().MissionDatas()[static_cast<std::size_t>(mission)].MissionName());

    // Placed at the mission's spot, turned toward the object's origin; the start view
    // mirrors the pitch, so an origin above the eye is looked down on by the same angle.
    auto& t = player->GetTransform();
    const glm::vec3 spot = Constants::PlayerMissionPos[static_cast<std::size_t>(mission)];
    EXPECT_EQ(t.Position(), spot);
    glm::vec3 to = target->GetTransform().Position() - spot;
    float yaw = glm::degrees(std::atan2(to.x, to.z));
    float up = glm::degrees(std::atan2(to.y, std::hypot(to.x, to.z)));
    EXPECT_NEAR(joystick->rotY, engine::WrapDegrees(yaw), 1e-2f);
    EXPECT_NEAR(joystick->rotX, up, 1e-2f);
    EXPECT_NEAR(t.EulerAngles().x, up, 1e-2f);

    EXPECT_EQ(PlayerController::Instance.Get(), pc);
    EXPECT_FLOAT_EQ(pc->Seconds(), Step) << "the clock starts at the set-up";
    EXPECT_TRUE(player->GetScene()->Find("MissionCanvas")->ActiveSelf());
    EXPECT_EQ(Plays("BgAudio", "Audios/MainBgm"), 1);
    EXPECT_FLOAT_EQ(joystick->pointDis, 90.0f);
}

INSTANTIATE_TEST_SUITE_P(Missions, SetUpMissionTest, ::testing::Range(0, 8));

TEST_F(SetUpTest, AnInterstitialIsAskedForEveryThirtySecondsUntilTheControllerGoes) {
    WriteMissions();
    BuildMission();
    engine.Frame(Step);
    host->ClearCalls();
    auto interstitials = [&] {
        auto m = host->Methods();
        return std::count(m.begin(), m.end(), "ChaPing");
    };
    engine.RunFor(29.9, Step);
    EXPECT_EQ(interstitials(), 0);
    engine.RunFor(0.2, Step);
    EXPECT_EQ(interstitials(), 1);
    engine.RunFor(30.0, Step);
    EXPECT_EQ(interstitials(), 2);
    engine::GameObject::Destroy(player);
    engine.RunFor(60.0, Step);
    EXPECT_EQ(interstitials(), 2);
    EXPECT_FALSE(PlayerController::Instance);
}

}  // namespace
}  // namespace game::test
