/*
 * Checks how a Canvas turns the screen size into a scale factor, where its rects then land in
 * pixels, in which order root canvases draw, and how screen and world points map back into rect
 * units. The geometry tests share one path: set the screen size on the engine's input, build a
 * canvas through the fixture, run Step so the canvas takes up that size, then compare corners,
 * rects or converted points with hand-worked numbers. Expected values rest on a 1920 x 1080
 * reference, so a 1280 x 720 screen gives a factor of 2/3. Two tables drive the parameterized
 * cases, and their name column becomes the test name.
 */
#include "UiFixture.h"
#include "engine/assets/Prefab.h"
#include "engine/render/Camera.h"
#include "engine/ui/NarrowLayout.h"
#include "engine/ui/UiConvert.h"
#include "engine/ui/UiRegistry.h"

namespace uitest {
namespace {

// One screen and the factor it must give. A match of 0 takes the width ratio to the reference and
// 1 takes the height ratio; values between blend the two geometrically.
struct ScaleCase {
    const char* name;
    glm::vec2 screen;
    float match;
    float scale;
};

// WidePhone shows that at match 1 extra width changes nothing: 1080 / 1080 stays 1 although the
// screen is 2340 wide. Hd720 and MatchWidth720 share a 16:9 screen, where both ratios are 2/3, so
// only HalfMatchSquare tells a geometric blend (0.75) from a plain average (0.78125).
const ScaleCase ScaleCases[] = {
    {"Hd1080", {1920, 1080}, 1.0f, 1.0f},
    {"Hd720", {1280, 720}, 1.0f, 720.0f / 1080.0f},
    {"WidePhone", {2340, 1080}, 1.0f, 1.0f},
    {"Qhd", {2560, 1440}, 1.0f, 1440.0f / 1080.0f},
    {"MatchWidth720", {1280, 720}, 0.0f, 1280.0f / 1920.0f},
    {"HalfMatchSquare", {1080, 1080}, 0.5f, 0.75f},  // sqrt(0.5625): between 0.5625 and 1
};

class CanvasScale : public UiTest, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(CanvasScale, FactorSitsOnTheRootAndTheCanvasCoversTheScreen) {
    const ScaleCase& c = GetParam();
    // The size goes in before the Step below, which is the frame in which the canvas works out its
    // factor.
    engine.GetInput().SetScreenSize(c.screen);
    auto* go = MakeCanvas();
    auto* canvas = go->GetComponent<Canvas>();
    canvas->matchWidthOrHeight = c.match;
    Step();
    EXPECT_FLOAT_EQ(canvas->ScaleFactor(), c.scale);
    // The factor must also sit in the root's local scale, because that is what shrinks or grows
    // the children along with it.
    EXPECT_FLOAT_EQ(canvas->Rect()->LocalScale().x, c.scale);
    auto corners = canvas->Rect()->GetWorldCorners();
    // Corner 0 is the bottom left and corner 2 the top right, so these two pin the whole screen
    // rectangle.
    EXPECT_NEAR(corners[0].x, 0.0f, 1e-2f);
    EXPECT_NEAR(corners[0].y, 0.0f, 1e-2f);
    EXPECT_NEAR(corners[2].x, c.screen.x, 1e-2f);
    EXPECT_NEAR(corners[2].y, c.screen.y, 1e-2f);
}

INSTANTIATE_TEST_SUITE_P(Screens, CanvasScale, ::testing::ValuesIn(ScaleCases),
                         [](const auto& row) { return std::string(row.param.name); });

// The aspect blend at the screen shapes players have: the canvas in reference units, never
// narrower than 1663 (at 4:3) nor lower than 1080, so a 1920 x 1080 layout always fits.
struct AspectCase {
    const char* name;
    glm::vec2 screen;
    float match;
    glm::vec2 canvasUnits;
};

// Tv4x3 worked through: 4:3 lies halfway between 1:1 and 16:9 on a log scale, which gives match
// 0.5. The ratios are 960 / 1920 = 0.5 and 720 / 1080 = 0.667, their geometric mean is 0.57735,
// and 960 / 0.57735 = 1662.77 units. Shapes from square down to upright stay at match 0 and keep
// the width of 1920; 16:9 and wider stay at 1 and keep the height of 1080.
const AspectCase AspectCases[] = {
    {"Wide21x9", {2520, 1080}, 1.0f, {2520, 1080}},
    {"Hd16x9", {1280, 720}, 1.0f, {1920, 1080}},
    {"Tv4x3", {960, 720}, 0.5f, {1662.77f, 1247.08f}},
    {"Square", {900, 900}, 0.0f, {1920, 1920}},
    {"Portrait9x16", {720, 1280}, 0.0f, {1920, 3413.33f}},
    {"Phone9x19_5", {540, 1170}, 0.0f, {1920, 4160}},
};

class CanvasAspect : public UiTest, public ::testing::WithParamInterface<AspectCase> {};

TEST_P(CanvasAspect, TheReferenceLayoutFitsOnEveryScreenShape) {
    const AspectCase& c = GetParam();
    engine.GetInput().SetScreenSize(c.screen);
    auto* canvas = MakeCanvas()->GetComponent<Canvas>();
    canvas->matchByAspect = true;
    canvas->matchWidthOrHeight = 0.25f;  // ignored while the aspect decides
    Step();
    EXPECT_NEAR(Canvas::MatchForAspect(c.screen, {1920, 1080}, 1.0f), c.match, 1e-4f);
    // Dividing pixels by the factor gives the canvas size in reference units, the space a layout
    // is written in.
    glm::vec2 units = c.screen / canvas->ScaleFactor();
    EXPECT_NEAR(units.x, c.canvasUnits.x, 0.05f);
    EXPECT_NEAR(units.y, c.canvasUnits.y, 0.05f);
    // The bounds sit slightly under 1662.77 and 1080 to leave room for float rounding.
    EXPECT_GE(units.x, 1662.7f);
    EXPECT_GE(units.y, 1079.99f);
    auto corners = canvas->Rect()->GetWorldCorners();
    EXPECT_NEAR(corners[2].x, c.screen.x, 1e-2f);
    EXPECT_NEAR(corners[2].y, c.screen.y, 1e-2f);
}

INSTANTIATE_TEST_SUITE_P(Screens, CanvasAspect, ::testing::ValuesIn(AspectCases),
                         [](const auto& row) { return std::string(row.param.name); });

// One canvas goes through every row, so each Step must also drop the factor of the row before.
// From square to 9:16 the reference width slides from 1920 to 1100 on a log scale: 750 x 1000 is
// 0.75, the square root of 9/16, hence halfway. Narrower screens stay at 1100, and 16:9 is
// unaffected.
TEST_F(UiTest, ANarrowReferenceWidthGivesAnUprightPhoneBiggerControls) {
    struct Row {
        const char* name;
        glm::vec2 screen;
        float unitsWide;  // the canvas's width in reference units
    } rows[] = {
        {"16:9 keeps the height", {1280, 720}, 1920},
        {"square keeps the reference width", {900, 900}, 1920},
        {"halfway to 9:16", {750, 1000}, 1453.22f},  // 1920^(1/2) * 1100^(1/2)
        {"9:16 reaches it", {720, 1280}, 1100},
        {"9:19.5 keeps it", {600, 1300}, 1100},
    };
    auto* canvas = MakeCanvas()->GetComponent<Canvas>();
    canvas->matchByAspect = true;
    canvas->narrowReferenceWidth = 1100;
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        engine.GetInput().SetScreenSize(r.screen);
        Step();
        EXPECT_NEAR(r.screen.x / canvas->ScaleFactor(), r.unitsWide, 1.0f);
    }
}

TEST_F(UiTest, ANarrowLayoutPlacesItsRectOnlyWhileTheScreenIsNarrow) {
    // Must come before the prefab is used, since its "NarrowLayout" entry is found by type name.
    RegisterUiComponents();
    // As a scene file gives it: only the position changes.
    auto prefab = Prefab::Parse(R"({"name": "Row",
        "rectTransform": {"anchorMin": [0.5, 0], "anchorMax": [0.5, 0], "pivot": [0.5, 0],
                          "anchoredPosition": [60, 40], "sizeDelta": [700, 170]},
        "components": [{"type": "NarrowLayout", "anchoredPosition": [0, 660]}]})",
                                "Test/Row.prefab.json");
    ASSERT_TRUE(prefab);
    GameObject* go = prefab->Instantiate(MakeCanvas());
    ASSERT_TRUE(go && go->GetComponent<NarrowLayout>());
    auto* row = RectOf(go);
    // The screens alternate between wide and narrow on the same object, so the third row proves
    // that the rect's own position comes back after an override. That row is square, which does
    // not count as narrow.
    struct Step_ {
        glm::vec2 screen;
        glm::vec2 position;
    } steps[] = {{{1920, 1080}, {60, 40}},
                 {{720, 1280}, {0, 660}},
                 {{1080, 1080}, {60, 40}},
                 {{600, 1300}, {0, 660}}};
    for (const auto& s : steps) {
        engine.GetInput().SetScreenSize(s.screen);
        Step();
        EXPECT_EQ(row->AnchoredPosition(), s.position) << s.screen.x << "x" << s.screen.y;
        EXPECT_EQ(row->SizeDelta(), glm::vec2(700, 170)) << "left out: the rect's own";
    }
}

// At 720 pixels of height the factor is 2/3, so 900 x 150 units become 600 x 100 pixels, centred
// on the screen at (640, 360).
TEST_F(UiTest, ReferenceUnitsBecomeFewerPixelsOnASmallerScreen) {
    engine.GetInput().SetScreenSize({1280, 720});
    auto* canvas = MakeCanvas();
    Step();
    auto* button =
        MakeRect(canvas, "Button", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {900, 150});
    Rect r = button->WorldRect();
    EXPECT_NEAR(r.width, 600.0f, 1e-3f);
    EXPECT_NEAR(r.height, 100.0f, 1e-3f);
    EXPECT_NEAR(r.Center().x, 640.0f, 1e-3f);
    EXPECT_NEAR(r.Center().y, 360.0f, 1e-3f);
}

TEST_F(UiTest, AScreenResizeReachesStretchedPanelsInTheNextFrame) {
    auto* canvas = MakeCanvas();
    // Anchors on opposite corners make the size a difference from the parent: -100 with a centred
    // pivot leaves 50 units on each side, hence 1920 - 100 = 1820 wide in the first check.
    auto* panel = MakeRect(canvas, "Panel", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-100, -100});
    Step();
    EXPECT_EQ(panel->WorldRect(), (Rect{50, 50, 1820, 980}));
    engine.GetInput().SetScreenSize({1280, 720});
    Step();
    // 100 reference units of margin are 66.7 pixels at this height.
    Rect r = panel->WorldRect();
    // One side's margin is 50 * 2/3 = 33.3 pixels; the width loses both sides, 66.7.
    EXPECT_NEAR(r.x, 100.0f / 3.0f, 1e-3f);
    EXPECT_NEAR(r.width, 1280.0f - 200.0f / 3.0f, 1e-3f);
}

// The parent's offset and doubled scale must be cancelled out. If they leaked through, the corners
// would be shifted and the canvas would span twice the screen.
TEST_F(UiTest, ACanvasUnderAPlainMovedRootStillCoversTheScreen) {
    auto* root = GameObject::Create("GameManager");
    root->GetTransform().SetLocalPosition({500, -300, 20});
    root->GetTransform().SetLocalScale({2, 2, 2});
    auto* go = GameObject::Create("Canvas");
    go->SetParent(root, false);
    go->AddComponent<RectTransform>();
    go->AddComponent<Canvas>();
    Step();
    auto corners = RectOf(go)->GetWorldCorners();
    EXPECT_NEAR(corners[0].x, 0.0f, 1e-2f);
    EXPECT_NEAR(corners[0].y, 0.0f, 1e-2f);
    EXPECT_NEAR(corners[2].x, 1920.0f, 1e-2f);
    EXPECT_NEAR(corners[2].y, 1080.0f, 1e-2f);
}

// Creation order differs from sort order on purpose, so the list has to be sorted to pass.
TEST_F(UiTest, CanvasesDrawBySortOrderAndNestedCanvasesAreNotRoots) {
    auto* top = MakeCanvas("Top", 10);
    auto* bottom = MakeCanvas("Bottom", -1);
    auto* middle = MakeCanvas("Middle", 0);
    auto* nested = GameObject::Create("Nested");
    nested->SetParent(middle, false);
    nested->AddComponent<RectTransform>();
    // The highest sort order here, yet the nested canvas must not appear in the list: it belongs
    // to its root's drawing.
    nested->AddComponent<Canvas>()->sortOrder = 100;
    auto order = Canvas::RootCanvasesInDrawOrder();
    ASSERT_EQ(order.size(), 3u);
    EXPECT_EQ(order[0]->GetGameObject(), bottom);
    EXPECT_EQ(order[1]->GetGameObject(), middle);
    EXPECT_EQ(order[2]->GetGameObject(), top);
    // The lookup climbs past the object's own Canvas to the root one.
    EXPECT_EQ(Canvas::Of(nested), middle->GetComponent<Canvas>());

    // An inactive root drops out of the draw list at once, without a Step.
    top->SetActive(false);
    EXPECT_EQ(Canvas::RootCanvasesInDrawOrder().size(), 2u);
}

TEST_F(UiTest, ScreenPointsMapIntoRectLocalSpace) {
    engine.GetInput().SetScreenSize({1280, 720});
    auto* canvas = MakeCanvas();
    Step();
    auto* box = MakeRect(canvas, "Box", {0, 0}, {0, 0}, {0, 0}, {300, 150}, {600, 300});
    // Box spans screen (200, 100) to (600, 300); its pivot is its bottom-left corner.
    auto local = ScreenPointToLocalPointInRectangle(*box, {400, 200});
    ASSERT_TRUE(local);
    EXPECT_NEAR(local->x, 300.0f, 1e-3f);
    EXPECT_NEAR(local->y, 150.0f, 1e-3f);
    // Half-pixel probes on either side of the edges avoid asking whether the edge itself counts as
    // inside.
    EXPECT_TRUE(RectangleContainsScreenPoint(*box, {200.5f, 100.5f}));
    EXPECT_TRUE(RectangleContainsScreenPoint(*box, {599.5f, 299.5f}));
    EXPECT_FALSE(RectangleContainsScreenPoint(*box, {199.5f, 200}));
    EXPECT_FALSE(RectangleContainsScreenPoint(*box, {400, 300.5f}));

    // Turned edge-on it covers nothing.
    box->SetLocalEulerAngles({0, 90, 0});
    EXPECT_FALSE(ScreenPointToLocalPointInRectangle(*box, {400, 200}));
    EXPECT_FALSE(RectangleContainsScreenPoint(*box, {400, 200}));
}

TEST_F(UiTest, WorldPointsMapToCanvasLocalWithAndWithoutACamera) {
    engine.GetInput().SetScreenSize({1280, 720});
    auto* go = MakeCanvas();
    auto* canvas = go->GetComponent<Canvas>();
    Step();
    // Without a camera a world point's x and y are a screen point; canvas-local units
    // have the origin at the centre and 1080 to the screen's height.
    auto centre = WorldToCanvasLocal(*canvas, {640, 360, 5});
    ASSERT_TRUE(centre);
    EXPECT_NEAR(centre->x, 0.0f, 1e-3f);
    EXPECT_NEAR(centre->y, 0.0f, 1e-3f);
    // The top right corner is (640, 360) pixels from the centre, so times 1.5 it is (960, 540)
    // units.
    auto corner = WorldToCanvasLocal(*canvas, {1280, 720, 0});
    ASSERT_TRUE(corner);
    EXPECT_NEAR(corner->x, 960.0f, 1e-2f);
    EXPECT_NEAR(corner->y, 540.0f, 1e-2f);

    auto* camGo = GameObject::Create("Camera");
    auto* cam = camGo->AddComponent<Camera>();
    // The camera is left at its default pose, looking along +z, so a point straight ahead lands in
    // the centre.
    auto ahead = WorldToCanvasLocal(*canvas, {0, 0, 10}, cam);
    ASSERT_TRUE(ahead);
    EXPECT_NEAR(ahead->x, 0.0f, 1e-2f);
    EXPECT_NEAR(ahead->y, 0.0f, 1e-2f);
    // Right of and above the view axis lands right and up on the canvas.
    auto upRight = WorldToCanvasLocal(*canvas, {1, 1, 10}, cam);
    ASSERT_TRUE(upRight);
    EXPECT_GT(upRight->x, 0.0f);
    EXPECT_GT(upRight->y, 0.0f);
    // A point behind the camera has no place on the canvas, so the result is empty rather than a
    // mirrored point.
    EXPECT_FALSE(WorldToCanvasLocal(*canvas, {0, 0, -10}, cam));
    // The canvas's own camera is used when none is given.
    canvas->worldCamera = cam;
    auto viaCanvas = WorldToCanvasLocal(*canvas, {1, 1, 10});
    ASSERT_TRUE(viaCanvas);
    EXPECT_NEAR(viaCanvas->x, upRight->x, 1e-3f);
}

}  // namespace
}  // namespace uitest
