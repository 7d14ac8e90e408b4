/*
 * Checks how a RectTransform turns anchors, pivot, anchored position and size delta into a world
 * rect, and how writes to size, position or parent feed back into those values. No test here calls
 * Step(): a rect read straight after a write already has to reflect it, including changes made
 * further up the tree. Coordinates start at the canvas's lower left corner with y pointing up, and
 * the canvas measures 1920 x 1080.
 */
#include "UiFixture.h"
#include "engine/core/Transform.h"

namespace uitest {
namespace {

// The anchors mark out a part of the parent, and the size is that span plus sizeDelta. The pivot's
// place within the span, moved by anchored, is where the rect's own pivot goes.
// StretchHorizontalOnly in the small parent: the span is 800 x 0, so the size is 700 x 60; the
// pivot lands at (500, 410), and taking off half the size gives the corner (150, 380).
struct AnchorCase {
    const char* name;
    glm::vec2 anchorMin, anchorMax, pivot, anchored, sizeDelta;
    Rect atSmallParent;  // world rect with the parent 800 x 400 at (100, 200)
    Rect atLargeParent;  // and after the parent grew to 1000 x 600
};

// Hand-computed: the parent's bottom-left corner stays at (100, 200) as it grows.
const AnchorCase AnchorCases[] = {
    {"PointCentre",
     {0.5f, 0.5f},
     {0.5f, 0.5f},
     {0.5f, 0.5f},
     {0, 0},
     {100, 50},
     {450, 375, 100, 50},
     {550, 475, 100, 50}},
    {"PointBottomLeft",
     {0, 0},
     {0, 0},
     {0, 0},
     {10, 20},
     {100, 50},
     {110, 220, 100, 50},
     {110, 220, 100, 50}},
    {"PointTopRightPivotTopRight",
     {1, 1},
     {1, 1},
     {1, 1},
     {-10, -20},
     {100, 50},
     {790, 530, 100, 50},
     {990, 730, 100, 50}},
    {"StretchFull",
     {0, 0},
     {1, 1},
     {0.5f, 0.5f},
     {0, 0},
     {0, 0},
     {100, 200, 800, 400},
     {100, 200, 1000, 600}},
    {"StretchWithMargins",
     {0, 0},
     {1, 1},
     {0.5f, 0.5f},
     {0, 0},
     {-40, -20},
     {120, 210, 760, 380},
     {120, 210, 960, 580}},
    {"StretchHorizontalOnly",
     {0, 0.5f},
     {1, 0.5f},
     {0.5f, 0.5f},
     {0, 10},
     {-100, 60},
     {150, 380, 700, 60},
     {150, 480, 900, 60}},
    {"StretchPivotTopLeft",
     {0, 0},
     {1, 1},
     {0, 1},
     {10, -10},
     {-20, -20},
     {110, 210, 780, 380},
     {110, 210, 980, 580}},
    {"PartialAnchors",
     {0.25f, 0},
     {0.75f, 0.5f},
     {0.5f, 0.5f},
     {0, 0},
     {0, 0},
     {300, 200, 400, 200},
     {350, 200, 500, 300}},
};

class AnchorLayout : public UiTest, public ::testing::WithParamInterface<AnchorCase> {};

// Compares with a tolerance, since fractional anchors and pivots are multiplied out in floats.
void ExpectRect(const Rect& got, const Rect& want) {
    EXPECT_NEAR(got.x, want.x, 1e-3f);
    EXPECT_NEAR(got.y, want.y, 1e-3f);
    EXPECT_NEAR(got.width, want.width, 1e-3f);
    EXPECT_NEAR(got.height, want.height, 1e-3f);
}

TEST_P(AnchorLayout, RectFollowsAnchorsPivotAndParentResize) {
    const AnchorCase& c = GetParam();
    auto* canvas = MakeCanvas();
    auto* parent = MakeRect(canvas, "Parent", {0, 0}, {0, 0}, {0, 0}, {100, 200}, {800, 400});
    auto* child = MakeRect(parent->GetGameObject(), "Child", c.anchorMin, c.anchorMax, c.pivot,
                           c.anchored, c.sizeDelta);
    ExpectRect(child->WorldRect(), c.atSmallParent);

    // The parent's two anchors coincide, so its size delta is its size. Its pivot is the lower
    // left corner, which therefore stays in place.
    parent->SetSizeDelta({1000, 600});
    ExpectRect(child->WorldRect(), c.atLargeParent);
    // The anchored placement is what stays; the size delta too.
    EXPECT_EQ(child->AnchoredPosition(), c.anchored);
    EXPECT_EQ(child->SizeDelta(), c.sizeDelta);

    // Going back to the first size has to give the first rect again, which would fail if resizing
    // let errors build up in the stored values.
    parent->SetSizeDelta({800, 400});
    ExpectRect(child->WorldRect(), c.atSmallParent);
}

INSTANTIATE_TEST_SUITE_P(Cases, AnchorLayout, ::testing::ValuesIn(AnchorCases),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(UiTest, WorldCornersRunBottomLeftTopLeftTopRightBottomRight) {
    auto* canvas = MakeCanvas();
    auto* box = MakeRect(canvas, "Box", {0, 0}, {0, 0}, {0, 0}, {100, 200}, {300, 50});
    auto c = box->GetWorldCorners();
    EXPECT_EQ(glm::vec2(c[0]), glm::vec2(100, 200));
    EXPECT_EQ(glm::vec2(c[1]), glm::vec2(100, 250));
    EXPECT_EQ(glm::vec2(c[2]), glm::vec2(400, 250));
    EXPECT_EQ(glm::vec2(c[3]), glm::vec2(400, 200));

    // Scale about the pivot (its bottom-left corner here).
    box->SetLocalScale({2, 2, 1});
    // The earlier corners are a snapshot and have to be fetched again. The 300 x 50 box doubles to
    // 600 x 100 from its fixed corner, so the far corner moves to (700, 300).
    c = box->GetWorldCorners();
    EXPECT_EQ(glm::vec2(c[0]), glm::vec2(100, 200));
    EXPECT_EQ(glm::vec2(c[2]), glm::vec2(700, 300));
}

TEST_F(UiTest, StretchedChainFollowsTheTopWhenItResizes) {
    auto* canvas = MakeCanvas();
    auto* panel = MakeRect(canvas, "Panel", {0, 0}, {0, 0}, {0, 0}, {0, 0}, {400, 400});
    auto* mid =
        MakeRect(panel->GetGameObject(), "Mid", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -20});
    auto* leaf =
        MakeRect(mid->GetGameObject(), "Leaf", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -20});
    auto* pinned =
        MakeRect(leaf->GetGameObject(), "Pinned", {1, 1}, {1, 1}, {1, 1}, {0, 0}, {10, 10});
    // One write at the top has to reach three levels down. Mid becomes 580 x 280 at (10, 10) and
    // leaf 560 x 260 at (20, 20); pinned hangs from leaf's top right corner (580, 280), so its own
    // corner is (570, 270).
    panel->SetSizeDelta({600, 300});
    EXPECT_EQ(leaf->WorldRect(), (Rect{20, 20, 560, 260}));
    EXPECT_EQ(pinned->WorldRect(), (Rect{570, 270, 10, 10}));
}

TEST_F(UiTest, SetSizeWithCurrentAnchorsKeepsTheAnchors) {
    auto* canvas = MakeCanvas();
    auto* parent = MakeRect(canvas, "Parent", {0, 0}, {0, 0}, {0, 0}, {0, 0}, {800, 400});
    auto* stretched =
        MakeRect(parent->GetGameObject(), "S", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    stretched->SetSizeWithCurrentAnchors(Axis::Horizontal, 500);
    EXPECT_EQ(stretched->Width(), 500);
    // The anchors span the parent's 800 units, so a width of 500 is stored as 500 - 800 = -300.
    // For the point anchors below the span is 0 and the size is stored as it is.
    EXPECT_EQ(stretched->SizeDelta(), glm::vec2(-300, 0));
    EXPECT_EQ(stretched->AnchorMax(), glm::vec2(1, 1));

    auto* point = MakeRect(parent->GetGameObject(), "P", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f},
                           {0, 0}, {10, 10});
    point->SetSizeWithCurrentAnchors(Axis::Vertical, 70);
    EXPECT_EQ(point->Size(), glm::vec2(10, 70));
}

TEST_F(UiTest, LocalAndWorldPositionWritesMoveTheAnchoredPosition) {
    auto* canvas = MakeCanvas();
    auto* parent = MakeRect(canvas, "Parent", {0, 0}, {0, 0}, {0, 0}, {100, 100}, {800, 400});
    auto* child = MakeRect(parent->GetGameObject(), "C", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f},
                           {0, 0}, {10, 10});
    // The parent's rect has its pivot bottom-left, so its centre is local (400, 200).
    EXPECT_EQ(glm::vec2(child->LocalPosition()), glm::vec2(400, 200));
    child->SetLocalPosition({410, 180, 0});
    EXPECT_EQ(child->AnchoredPosition(), glm::vec2(10, -20));
    // World (600, 300) is local (500, 200) in a parent at (100, 100), which is 100 to the right of
    // the anchor at (400, 200).
    child->SetPosition({600, 300, 0});
    EXPECT_EQ(child->AnchoredPosition(), glm::vec2(100, 0));
    EXPECT_EQ(glm::vec2(child->Position()), glm::vec2(600, 300));
}

TEST_F(UiTest, ReparentingWithoutKeepingWorldKeepsTheAnchoredLayout) {
    auto* canvas = MakeCanvas();
    auto* other = MakeRect(canvas, "Other", {0, 0}, {0, 0}, {0, 0}, {50, 50}, {200, 200});
    auto* popup =
        MakeRect(other->GetGameObject(), "Popup", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    EXPECT_EQ(popup->WorldRect(), (Rect{50, 50, 200, 200}));
    // With false the anchors and offsets are kept as they are, so the stretched popup now fills
    // the canvas instead of its old parent.
    popup->GetGameObject()->SetParent(canvas, false);
    EXPECT_EQ(popup->WorldRect(), (Rect{0, 0, 1920, 1080}));
}

TEST_F(UiTest, ReparentingKeepingWorldKeepsTheScreenPosition) {
    auto* canvas = MakeCanvas();
    auto* a = MakeRect(canvas, "A", {0, 0}, {0, 0}, {0, 0}, {100, 100}, {200, 200});
    auto* b = MakeRect(canvas, "B", {1, 1}, {1, 1}, {1, 1}, {-100, -100}, {300, 300});
    auto* item = MakeBox(a->GetGameObject(), "Item", {50, 50}, {20, 20});
    EXPECT_EQ(glm::vec2(item->Position()), glm::vec2(150, 150));
    // With true the world position is kept, so the anchored position has to be worked out again
    // for the new parent, whose lower left corner is at (1520, 680).
    item->GetGameObject()->SetParent(b->GetGameObject(), true);
    EXPECT_EQ(glm::vec2(item->Position()), glm::vec2(150, 150));
    // Still placed by its anchors: it moves with its new parent's corner.
    b->SetAnchoredPosition({-200, -100});
    EXPECT_EQ(glm::vec2(item->Position()), glm::vec2(50, 150));
}

TEST_F(UiTest, ReplacingAPlainTransformKeepsThePlacement) {
    auto* canvas = MakeCanvas();
    auto* go = GameObject::Create("Plain");
    go->SetParent(canvas, false);
    go->GetTransform().SetLocalPosition({30, -40, 0});
    auto* rt = go->AddComponent<RectTransform>();
    EXPECT_EQ(glm::vec2(rt->LocalPosition()), glm::vec2(30, -40));
    EXPECT_EQ(rt->AnchoredPosition(), glm::vec2(30, -40));
    // Local positions under the canvas count from its centre (960, 540), so (30, -40) ends up at
    // (990, 500). The new component's anchors are centred too, which is why its local and anchored
    // positions agree.
    EXPECT_EQ(glm::vec2(rt->Position()), glm::vec2(990, 500));
}

}  // namespace
}  // namespace uitest
