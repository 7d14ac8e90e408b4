/*
 * Shows toasts under the test canvas and follows them frame by frame until they remove themselves.
 * Tip::Show builds a toast from its template and returns a handle, which turns false once the
 * toast is destroyed, so the tests can watch its end without touching a dead object. Time passes
 * in steps of 0.02 s through Frames, and the checks read scale and height from the toast's
 * transform between steps.
 */
#include <string>

#include "TipFixture.h"
#include "engine/core/Transform.h"
#include "engine/ui/Text.h"
#include "game/ui/Toast.h"

namespace game {
namespace {

class ToastTest : public test::TipTest {
  protected:
    static glm::vec3 Scale(const Tip* tip) {
        return tip->GetGameObject()->GetTransform().LocalScale();
    }
    // Height in the parent's space, so a test compares it with the height at the start and not
    // with a fixed number.
    static float Y(const Tip* tip) {
        return tip->GetGameObject()->GetTransform().LocalPosition().y;
    }
};

TEST_F(ToastTest, CoversTheCanvasWithItsTextInABoxSizedToIt) {
    auto tip = Tip::Show("金钱不足");
    ASSERT_TRUE(tip);
    auto* go = tip->GetGameObject();
    EXPECT_EQ(go->Parent(), canvas);
    auto* rect = engine::ui::RectOf(go);
    EXPECT_EQ(rect->AnchorMin(), glm::vec2(0.0f));
    EXPECT_EQ(rect->AnchorMax(), glm::vec2(1.0f));
    EXPECT_EQ(rect->SizeDelta(), glm::vec2(0.0f));
    EXPECT_EQ(rect->LocalPosition(), glm::vec3(0.0f));
    auto* text = go->FindChild("Content/Text")->GetComponent<engine::ui::Text>();
    EXPECT_EQ(text->GetText(), "金钱不足");
    auto* box = engine::ui::RectOf(go->FindChild("Content"));
    EXPECT_FLOAT_EQ(box->Width(), text->PreferredWidth() + 50.0f);
    EXPECT_FLOAT_EQ(box->Height(), text->PreferredHeight() + 10.0f);
    // Guards the two size checks above: if the text measured nothing, a box of just the margins
    // would satisfy them.
    EXPECT_GT(text->PreferredWidth(), 100.0f);

    auto events = Events("toast");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["text"], "金钱不足");
}

// Pop-in 0 .. 0.2 s, still until 1.2 s, rising and shrinking until 1.7 s, then gone.
TEST_F(ToastTest, FollowsItsTimelineOnTheVirtualClock) {
    auto tip = Tip::Show("已解锁");
    ASSERT_TRUE(tip);
    // Read before a frame runs, as the rise is measured from here.
    const float start = Y(tip.Get());
    EXPECT_EQ(Scale(tip.Get()), glm::vec3(0.0f));
    Frames(5);  // 0.1 s: growing
    EXPECT_GT(Scale(tip.Get()).x, 0.0f);
    Frames(5);  // 0.2 s
    EXPECT_FLOAT_EQ(Scale(tip.Get()).x, 1.0f);
    // Ten frames have passed, and 49 more make 59, or 1.18 s: one step before the rise begins at
    // 1.2 s.
    Frames(49);  // 1.18 s: still, in place
    EXPECT_FLOAT_EQ(Scale(tip.Get()).x, 1.0f);
    EXPECT_FLOAT_EQ(Y(tip.Get()), start);
    Frames(13);  // 1.44 s: on its way up and smaller
    EXPECT_GT(Y(tip.Get()), start + 1.0f);
    EXPECT_LT(Y(tip.Get()), start + 200.0f);
    EXPECT_GT(Scale(tip.Get()).x, 0.0f);
    EXPECT_LT(Scale(tip.Get()).x, 1.0f);
    Frames(12);  // 1.68 s
    ASSERT_TRUE(tip);
    // At 84 frames, 1.68 s, the rise of 200 is nearly over but not finished, hence the wide
    // tolerance of 5.
    EXPECT_NEAR(Y(tip.Get()), start + 200.0f, 5.0f);
    Frames(2);  // 1.72 s
    EXPECT_FALSE(tip);
    EXPECT_EQ(canvas->ChildCount(), 0u);
}

TEST_F(ToastTest, ToastsShownTogetherEachKeepTheirOwnTimeline) {
    auto first = Tip::Show("一");
    Frames(25);  // 0.5 s
    auto second = Tip::Show("二");
    // 25 + 60 = 85 frames bring the first toast to its end, while the second has had 60 and is
    // still at full size. A timeline shared by the two would remove both or restart the first.
    Frames(60);  // first at 1.7 s, second at 1.2 s
    EXPECT_FALSE(first);
    ASSERT_TRUE(second);
    EXPECT_FLOAT_EQ(Scale(second.Get()).x, 1.0f);
    // The second now has 86 frames, 1.72 s of its own, just past its end.
    Frames(26);
    EXPECT_FALSE(second);
}

TEST_F(ToastTest, WithoutACanvasOrTemplateNothingIsShown) {
    // An inactive canvas counts as none, so Show has to return an empty handle.
    canvas->SetActive(false);
    EXPECT_FALSE(Tip::Show("x"));
    canvas->SetActive(true);

    auto empty = scratch / "no_assets";
    std::filesystem::create_directories(empty);
    engine::Resources::Reset();
    engine::Resources::SetRoot(empty);
    // The loaders are registered again after the reset, in the same order as in SetUp, so that
    // what is missing here is the template and not the means to load it.
    engine::RegisterAssetLoaders();
    EXPECT_FALSE(Tip::Show("x"));
    Frames(1);
    EXPECT_EQ(canvas->ChildCount(), 0u);
    EXPECT_TRUE(Events("toast").empty());
}

}  // namespace
}  // namespace game
