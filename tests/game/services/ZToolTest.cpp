/*
 * Checks the ZTool helpers for transforms, random choice, dates, the clipboard, folders and canvas
 * coordinates. The plain fixture only supplies an engine, whose random generator is seeded where a
 * test needs repeatable draws. The canvas fixture adds a canvas on a 1920 x 1080 screen, and its
 * tests convert world points with and without a camera and at a second window size.
 */
#include <gtest/gtest.h>

#include <array>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/platform/Platform.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/services/ZTool.h"
#include "tests/common/ScratchDir.h"

namespace game::test {
namespace {

using engine::GameObject;

class ZToolTest : public ::testing::Test {
  protected:
    engine::Engine engine;
};

TEST_F(ZToolTest, LocalPositionSettersReplaceOnlyTheNamedAxes) {
    struct Row {
        const char* name;
        void (*set)(engine::Transform&);
        glm::vec3 expected;
    };
    // Each row starts from (5, 6, 7) and writes 1, or 1 and 2. These values do not occur in the
    // start position, so a wrong or extra axis shows up in the comparison.
    const Row rows[] = {
        {"X", [](engine::Transform& t) { ZTool::SetLocalPosX(t, 1); }, {1, 6, 7}},
        {"Y", [](engine::Transform& t) { ZTool::SetLocalPosY(t, 1); }, {5, 1, 7}},
        {"Z", [](engine::Transform& t) { ZTool::SetLocalPosZ(t, 1); }, {5, 6, 1}},
        {"XY", [](engine::Transform& t) { ZTool::SetLocalPosXY(t, 1, 2); }, {1, 2, 7}},
        {"XZ", [](engine::Transform& t) { ZTool::SetLocalPosXZ(t, 1, 2); }, {1, 6, 2}},
        {"YZ", [](engine::Transform& t) { ZTool::SetLocalPosYZ(t, 1, 2); }, {5, 1, 2}},
    };
    auto* parent = GameObject::Create("Parent");
    // The offset parent separates local from world space: writing x = 1 as a world position would
    // leave a local x of -99.
    parent->GetTransform().SetPosition({100, 0, 0});
    for (const Row& row : rows) {
        auto* go = GameObject::Create(row.name);
        go->SetParent(parent, false);
        go->GetTransform().SetLocalPosition({5, 6, 7});
        row.set(go->GetTransform());
        EXPECT_EQ(go->GetTransform().LocalPosition(), row.expected) << row.name;
    }
}

TEST_F(ZToolTest, IdentityResetsTheLocalPlacementOnly) {
    auto* parent = GameObject::Create("Parent");
    parent->GetTransform().SetPosition({3, 4, 5});
    auto* go = GameObject::Create("Child");
    go->SetParent(parent, false);
    auto& t = go->GetTransform();
    t.SetLocalPosition({1, 2, 3});
    t.SetLocalEulerAngles({10, 20, 30});
    t.SetLocalScale({2, 3, 4});
    ZTool::Identity(t);
    EXPECT_EQ(t.LocalPosition(), glm::vec3(0));
    EXPECT_EQ(t.LocalRotation(), glm::quat(1, 0, 0, 0));
    EXPECT_EQ(t.LocalScale(), glm::vec3(1));
    // With no local offset left, the child sits exactly on its parent, which also shows that the
    // parent was not moved.
    EXPECT_EQ(t.Position(), glm::vec3(3, 4, 5));
}

TEST_F(ZToolTest, AddChildKeepsTheWorldPlacement) {
    auto* parent = GameObject::Create("Parent");
    parent->GetTransform().SetPosition({10, 0, 0});
    parent->GetTransform().SetLocalScale({2, 2, 2});
    auto* child = GameObject::Create("Child");
    // Under a parent at x 10 with scale 2, keeping world x 12 needs a local x of (12 - 10) / 2 =
    // 1. The local scale must drop to 0.5 for the world scale to stay 1.
    child->GetTransform().SetPosition({12, 4, 0});
    ZTool::AddChild(parent->GetTransform(), child->GetTransform());
    EXPECT_EQ(child->Parent(), parent);
    glm::vec3 world = child->GetTransform().Position();
    EXPECT_NEAR(world.x, 12, 1e-4);
    EXPECT_NEAR(world.y, 4, 1e-4);
    EXPECT_NEAR(child->GetTransform().LocalPosition().x, 1, 1e-4);
    EXPECT_NEAR(child->GetTransform().LossyScale().x, 1, 1e-4);
}

TEST_F(ZToolTest, IsInRangeBoundsAreNeverAndAlways) {
    // Repeated because a single draw could give the right answer by luck even if a bound were
    // handled wrongly.
    for (int i = 0; i < 500; ++i) {
        EXPECT_FALSE(ZTool::IsInRange(0, 0, 100));
        EXPECT_TRUE(ZTool::IsInRange(100, 0, 100));
        EXPECT_FALSE(ZTool::IsInRange(5, 5, 10));  // range at the lower bound: never
    }
}

TEST_F(ZToolTest, IsInRangeHitsAboutItsShare) {
    engine.GetRandom().Seed(7);
    int hits = 0;
    // 30 out of 0 to 100 should hit about 3000 times in 10000. The limits of 2700 and 3300 lie
    // more than six standard deviations away, and the fixed seed makes the run repeatable.
    for (int i = 0; i < 10000; ++i) hits += ZTool::IsInRange(30, 0, 100) ? 1 : 0;
    EXPECT_GT(hits, 2700);
    EXPECT_LT(hits, 3300);
}

TEST_F(ZToolTest, GetRandomFromReachesEveryElementAndFollowsTheSeed) {
    const std::array<std::string, 3> values{"a", "b", "c"};
    std::map<std::string, int> seen;
    engine.GetRandom().Seed(11);
    std::string first;
    // With three values, 300 draws make it practically impossible to miss one by chance. The first
    // draw is kept for the comparison after reseeding.
    for (int i = 0; i < 300; ++i) {
        const std::string& v = ZTool::GetRandomFrom(std::span<const std::string>(values));
        if (i == 0) first = v;
        ++seen[v];
    }
    EXPECT_EQ(seen.size(), 3u);
    // The same seed has to replay the same first choice.
    engine.GetRandom().Seed(11);
    EXPECT_EQ(ZTool::GetRandomFrom(std::span<const std::string>(values)), first);

    const int single[] = {42};
    EXPECT_EQ(ZTool::GetRandomFrom(single), 42);
}

TEST_F(ZToolTest, InTimeRangeIsStrictlyBeforeTheMoment) {
    std::tm moment{};
    // std::tm counts years from 1900 and months from 0, so month 5 here is the month 6 passed to
    // InTimeRange.
    moment.tm_year = 2030 - 1900;
    moment.tm_mon = 5;
    moment.tm_mday = 15;
    moment.tm_hour = 12;
    moment.tm_min = 30;
    moment.tm_sec = 45;
    // A negative value lets mktime work out whether daylight saving applies, so the moment is read
    // as local time.
    moment.tm_isdst = -1;
    std::time_t at = std::mktime(&moment);
    // The last argument stands in for the current time, which lets the test step one second to
    // either side of the moment.
    EXPECT_TRUE(ZTool::InTimeRange(2030, 6, 15, 12, 30, 45, at - 1));
    EXPECT_FALSE(ZTool::InTimeRange(2030, 6, 15, 12, 30, 45, at));
    EXPECT_FALSE(ZTool::InTimeRange(2030, 6, 15, 12, 30, 45, at + 1));
    // Against the real clock: long past and far ahead.
    EXPECT_FALSE(ZTool::InTimeRange(2000, 1, 1, 0, 0, 0));
    EXPECT_TRUE(ZTool::InTimeRange(2099, 12, 31, 23, 59, 59));
}

TEST_F(ZToolTest, CopyTextNullEmptiesTheClipboard) {
    auto platform = engine::Platform::CreateHeadless();
    ZTool::CopyText("洗车");
    EXPECT_EQ(engine::Clipboard::GetText(), "洗车");
    // The cast passes a null character pointer. It has to replace the earlier text with an empty
    // string, not leave it in place.
    ZTool::CopyText(static_cast<const char*>(nullptr));
    EXPECT_EQ(engine::Clipboard::GetText(), "");
    ZTool::CopyText(std::string_view("abc"));
    EXPECT_EQ(engine::Clipboard::GetText(), "abc");
}

TEST_F(ZToolTest, CheckAndCreateDirectoryMakesParentsAndKeepsExisting) {
    namespace fs = std::filesystem;
    ::testkit::ScratchDir scratch("jw-ztool");
    fs::path base = scratch / "dirs";
    // The test creates none of these levels itself, so one call has to make all four, from "dirs"
    // down to "c".
    fs::path deep = base / "a" / "b" / "c";
    EXPECT_EQ(ZTool::CheckAndCreateDirectory(deep), deep);
    EXPECT_TRUE(fs::is_directory(deep));
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // folder is checked again.
    std::ofstream(deep / "keep.txt") << "x";
    EXPECT_EQ(ZTool::CheckAndCreateDirectory(deep), deep);
    EXPECT_TRUE(fs::exists(deep / "keep.txt"));
    // A file standing where the folder should be: the failure reaches the caller.
    EXPECT_THROW(ZTool::CheckAndCreateDirectory(deep / "keep.txt" / "sub"), fs::filesystem_error);
}

// A screen-space canvas on a 1920 x 1080 screen: canvas-local (0, 0) is the screen centre.
class ZToolCanvasTest : public ZToolTest {
  protected:
    engine::ui::Canvas* canvas = nullptr;

    void SetUp() override {
        // Input and canvas are told the screen size separately, so a test that changes the size
        // has to update both.
        engine.GetInput().SetScreenSize({1920, 1080});
        auto* go = GameObject::Create("Canvas");
        go->AddComponent<engine::ui::RectTransform>();
        canvas = go->AddComponent<engine::ui::Canvas>();
        canvas->UpdateScreen({1920, 1080});
    }
};

TEST_F(ZToolCanvasTest, WithoutACameraTheWorldXYIsTheScreenPoint) {
    // The point (1060, 490) less the centre (960, 540) gives (100, -50); the z of 123 has no
    // effect.
    glm::vec2 p = ZTool::WorldToScreenPoint(*canvas, {960 + 100, 540 - 50, 123});
    EXPECT_NEAR(p.x, 100, 1e-3);
    EXPECT_NEAR(p.y, -50, 1e-3);
}

TEST_F(ZToolCanvasTest, WithACameraThePointIsProjectedFirst) {
    auto* camGo = GameObject::Create("Camera");
    auto* cam = camGo->AddComponent<engine::Camera>();
    canvas->worldCamera = engine::Handle<engine::Camera>(cam);
    // Straight ahead lands on the centre.
    glm::vec2 centre = ZTool::WorldToScreenPoint(*canvas, {0, 0, 10});
    EXPECT_NEAR(centre.x, 0, 1e-2);
    EXPECT_NEAR(centre.y, 0, 1e-2);
    // Right and up in the world is right and up on the canvas.
    glm::vec2 p = ZTool::WorldToScreenPoint(*canvas, {1, 1, 10});
    EXPECT_GT(p.x, 1.0f);
    EXPECT_GT(p.y, 1.0f);
    // The camera's own projection, in pixels from the corner, less half the screen must equal the
    // canvas result, since one canvas unit is one pixel at this size.
    glm::vec3 screen = cam->WorldToScreenPoint({1, 1, 10}, {1920, 1080});
    EXPECT_NEAR(p.x, screen.x - 960, 1e-2);
    EXPECT_NEAR(p.y, screen.y - 540, 1e-2);
    // Behind the camera nothing maps.
    EXPECT_EQ(ZTool::WorldToScreenPoint(*canvas, {1, 1, -10}), glm::vec2(0));
}

TEST_F(ZToolCanvasTest, TheResultIsInCanvasUnitsAtAnyWindowSize) {
    engine.GetInput().SetScreenSize({1280, 720});
    canvas->UpdateScreen({1280, 720});
    // 720 / 1080 pixels per canvas unit: 200 pixels right of the centre are 300 units.
    glm::vec2 p = ZTool::WorldToScreenPoint(*canvas, {640 + 200, 360, 0});
    EXPECT_NEAR(p.x, 300, 1e-2);
    // 360 is the middle of a 720 pixel high window, so y is 0 at any scale and only x tests the
    // conversion.
    EXPECT_NEAR(p.y, 0, 1e-2);
}

}  // namespace
}  // namespace game::test
