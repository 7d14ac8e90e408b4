// The mission's opening after the set-up: the guide and then the customer's dialog in the
// first mission, the dialog alone in the others, nothing when the run skips the opening.

#include "GameplayFixture.h"
#include "game/data/Constants.h"
#include "game/guide/DialogPanel.h"
#include "game/guide/GuideBase.h"
#include "game/guide/GuideComponents.h"
#include "game/guide/GuidePanel.h"

namespace game::test {
namespace {

class OpeningTest : public GameplayTest {
  protected:
    engine::GameObject* dialog = nullptr;
    GuidePanel* guide = nullptr;

    void SetUp() override {
        GameplayTest::SetUp();
        RegisterGuideComponents();
        // The game's own guide and dialog templates and the art they show.
        const std::filesystem::path built(JW_TEST_ASSETS);
        for (const char* file :
             {"Prefab/UIPrefab/RectGuide.prefab.json", "Prefab/UIPrefab/DialogBubble.prefab.json",
              "Prefab/UIPrefab/DialogPanel.prefab.json", "Materials/GuideMask.material.json"}) {
            std::filesystem::create_directories((root / file).parent_path());
            std::filesystem::copy_file(built / file, root / file);
        }
        // A guide of one step over the timer, and the dialog panel, over the canvas.
        editScene = [](nlohmann::json& scene) {
            scene["roots"][0]["components"][1]["_guidePanel"] = "GuideCanvas/GuidePanel";
            scene["roots"][0]["components"][1]["_dialogPanel"] = "GuideCanvas/DialogPanel";
            scene["roots"].push_back(nlohmann::json::parse(R"({
              "name": "GuideCanvas", "rectTransform": {},
              "components": [{"type": "Canvas", "sortOrder": 10}],
              "children": [
                {"name": "GuidePanel", "rectTransform": {},
                 "components": [{"type": "GuidePanel",
                   "_rectGuidePrefab": "Prefab/UIPrefab/RectGuide",
                   "_canvas": "MissionCanvas",
                   "_datas": [{"Type": "Rect", "RectTransform": "MissionCanvas/Timer",
                               "desc": "时间"}]}]},
                {"name": "DialogPanel", "prefab": "Prefab/UIPrefab/DialogPanel", "active": false}
              ]})"));
            auto& canvas = scene["roots"][1];
            canvas["rectTransform"] = nlohmann::json::object();
            canvas["components"].push_back({{"type", "Canvas"}});
            canvas["children"][0]["rectTransform"] = {{"sizeDelta", {200, 80}}};
        };
    }
    void TearDown() override {
        PlayerController::SetOpeningEnabled(true);
        GameplayTest::TearDown();
    }

    void Open(int mission) {
        MakeGameManager();
        gm->State().SetMissionIndex(mission);
        BuildMission();
        auto* scene = engine.Scenes().ActiveScene();
        dialog = scene->Find("GuideCanvas/DialogPanel");
        guide = scene->Find("GuideCanvas/GuidePanel")->GetComponent<GuidePanel>();
        ASSERT_TRUE(dialog && guide);
        StartMission();
    }
    bool GuideShown() const {
        for (auto& mask : guide->Guides())
            if (mask->GetGameObject()->ActiveSelf()) return true;
        return false;
    }
    std::size_t Bubbles() const { return dialog->FindChild("Content")->ChildCount(); }
};

TEST_F(OpeningTest, FirstMissionShowsTheGuideThenTheDialog) {
    Open(0);
    EXPECT_TRUE(GuideShown());
    EXPECT_FALSE(dialog->ActiveSelf());
    Steps(200);
    EXPECT_TRUE(GuideShown()) << "the guide waits for the player";
    EXPECT_FALSE(dialog->ActiveSelf());

    guide->Guides()[0]->OnMaskButtonClick();  // the last step is done
    EXPECT_FALSE(GuideShown());
    EXPECT_TRUE(dialog->ActiveSelf());
    Steps(110);  // 2.2 s: the first line is there
    EXPECT_EQ(Bubbles(), 1u);
}

TEST_F(OpeningTest, OtherMissionsShowTheDialogAlone) {
    Open(1);
    EXPECT_FALSE(GuideShown());
    EXPECT_TRUE(dialog->ActiveSelf());
    Steps(110);
    EXPECT_EQ(Bubbles(), 1u);
    Steps(2000);  // every line, the slide, and the panel hides
    EXPECT_EQ(Bubbles(), Constants::Dialog[1].size());
    EXPECT_FALSE(dialog->ActiveSelf());
    EXPECT_FALSE(GuideShown());
}

TEST_F(OpeningTest, RunWithoutTheOpeningGoesStraightToPlay) {
    PlayerController::SetOpeningEnabled(false);
    Open(0);
    Steps(200);
    EXPECT_FALSE(GuideShown());
    EXPECT_FALSE(dialog->ActiveSelf());
    EXPECT_EQ(Bubbles(), 0u);
}

}  // namespace
}  // namespace game::test
