// The health screen: owner and registration lines, the age mark, and "Start" after 2 s.
#include "MenuFixture.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Image.h"
#include "game/shell/HealthPanel.h"

namespace game::test {
namespace {

// One case: the configured age limit and the index expected among the loaded marks.
struct AgeRow {
    int ageLimit;
    int mark;  // which of the stored age marks shows
};

class HealthTest : public MenuTest, public ::testing::WithParamInterface<AgeRow> {};

TEST_P(HealthTest, ShowsTheOwnerAndItsAgeMarkThenLoadsTheMenusAfterTwoSeconds) {
    AdConfig config;
    config.ownerName = "某某工作室";
    config.registrationNumber = "2024SR0123456";
    config.ageLimit = GetParam().ageLimit;
    AdManager::Configure(config);
    engine::UseSceneFiles(engine.Scenes());
    ASSERT_TRUE(engine.Scenes().LoadScene("Health"));
    // Gives the scene time to load and its panel time to fill in the text and the mark.
    Frames(2);
    EXPECT_EQ(TextAt("HealthCanvas/Owner"), "游戏著作人：某某工作室\n登记号：2024SR0123456");
    auto marks = engine::Resources::LoadAll<engine::Sprite>("Sprites/Common/AgeLimit");
    // Ends the test on a wrong count, because the next check indexes the list with up to 2.
    ASSERT_EQ(marks.size(), 3u);
    auto* mark = Find("HealthCanvas/AgeLimit")->GetComponent<engine::ui::Image>();
    EXPECT_EQ(mark->sprite, marks[static_cast<std::size_t>(GetParam().mark)]);

    // Keeps only the loads of "Start", so loading "Health" is not counted.
    auto startLoads = [this] {
        std::vector<nlohmann::json> out;
        for (auto& e : Events("scene_load"))
            if (e["scene"] == "Start") out.push_back(e);
        return out;
    };
    // 1.9 s and then 0.2 s more put the two second mark between the checks.
    RunFor(1.9);
    EXPECT_TRUE(startLoads().empty());
    RunFor(0.2);
    auto loads = startLoads();
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_EQ(loads[0]["scene"], "Start");
    EXPECT_EQ(loads[0]["mode"], "direct") << "no loading bar for the menus";
    EXPECT_TRUE(errors.empty()) << errors.front();
}

// Limits 8, 12 and 16 pick marks 0, 1 and 2; 3 has no mark of its own and shows the same one as
// 16.
INSTANTIATE_TEST_SUITE_P(Ratings, HealthTest,
                         ::testing::Values(AgeRow{8, 0}, AgeRow{12, 1}, AgeRow{16, 2},
                                           AgeRow{3, 2}),
                         [](const auto& row) {
                             return "Age" + std::to_string(row.param.ageLimit);
                         });

}  // namespace
}  // namespace game::test
