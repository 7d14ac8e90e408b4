/*
 * Checks the positions and sizes that layout groups, a grid and content size fitters give to rects
 * under a canvas. A test builds a small object tree, sets the layout fields, calls Step() and then
 * reads the resulting rects. World y grows upwards from the bottom of the screen, so a later row
 * of a grid or a later child of a vertical group has a smaller y. GroupTest keeps its children in
 * creation order, and the case tables list their rects in that same order.
 */
#include <vector>

#include "UiFixture.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Text.h"

namespace uitest {
namespace {

// One row of an alignment table. The name becomes part of the generated test name, so it has to be
// unique within its table and made of letters, digits or underscores.
struct GroupCase {
    const char* name;
    TextAnchor alignment;
    std::vector<Rect> children;  // world rects, in child order
};

// A 600 x 100 group at the screen's corner, padding left 10, right 20, top 5, bottom 15,
// spacing 8, children of 100 x 40, 200 x 60 and 50 x 20 keeping their own sizes.
const GroupCase HorizontalCases[] = {
    {"UpperLeft",
     TextAnchor::UpperLeft,
     {{10, 55, 100, 40}, {118, 35, 200, 60}, {326, 75, 50, 20}}},
    {"MiddleCenter",
     TextAnchor::MiddleCenter,
     {{112, 35, 100, 40}, {220, 25, 200, 60}, {428, 45, 50, 20}}},
    {"LowerRight",
     TextAnchor::LowerRight,
     {{214, 15, 100, 40}, {322, 15, 200, 60}, {530, 15, 50, 20}}},
};

// The same children in a 300 x 400 vertical group with the same padding and spacing.
const GroupCase VerticalCases[] = {
    {"UpperLeft",
     TextAnchor::UpperLeft,
     {{10, 355, 100, 40}, {10, 287, 200, 60}, {10, 259, 50, 20}}},
    {"MiddleCenter",
     TextAnchor::MiddleCenter,
     {{95, 233, 100, 40}, {45, 165, 200, 60}, {120, 137, 50, 20}}},
    {"LowerRight",
     TextAnchor::LowerRight,
     {{180, 111, 100, 40}, {80, 43, 200, 60}, {230, 15, 50, 20}}},
};

class GroupTest : public UiTest {
  protected:
    // Puts the group at the canvas's lower left corner and creates the children at (0, 0), so the
    // offsets a test reads come from the group. The caller still has to call Step() before reading
    // rects, which leaves room to change the group or its children first.
    template <class Group>
    Group* MakeGroup(glm::vec2 size, TextAnchor alignment) {
        auto* canvas = MakeCanvas();
        auto* rt = MakeRect(canvas, "Group", {0, 0}, {0, 0}, {0, 0}, {0, 0}, size);
        auto* group = rt->GetGameObject()->AddComponent<Group>();
        group->padding = {10, 20, 5, 15};
        group->spacing = 8;
        group->childAlignment = alignment;
        for (glm::vec2 s : {glm::vec2(100, 40), glm::vec2(200, 60), glm::vec2(50, 20)})
            children.push_back(MakeBox(rt->GetGameObject(), "Item", {0, 0}, s));
        return group;
    }
    void ExpectChildren(const std::vector<Rect>& want) {
        // The loop indexes both vectors with the same i, so unequal lengths have to stop it here.
        // The ASSERT returns from this helper alone; the calling test carries on.
        ASSERT_EQ(children.size(), want.size());
        for (std::size_t i = 0; i < want.size(); ++i) {
            Rect got = children[i]->WorldRect();
            EXPECT_NEAR(got.x, want[i].x, 1e-3f) << "child " << i;
            EXPECT_NEAR(got.y, want[i].y, 1e-3f) << "child " << i;
            EXPECT_NEAR(got.width, want[i].width, 1e-3f) << "child " << i;
            EXPECT_NEAR(got.height, want[i].height, 1e-3f) << "child " << i;
        }
    }
    std::vector<RectTransform*> children;
};

class HorizontalGroup : public GroupTest, public ::testing::WithParamInterface<GroupCase> {};
class VerticalGroup : public GroupTest, public ::testing::WithParamInterface<GroupCase> {};

// For MiddleCenter the children and two gaps take 350 + 16 = 366 of the 570 units inside the
// padding, so half of the 204 left over moves the first child to 10 + 102 = 112. Across the row,
// the 40-high child is centred in the 80 units above the bottom padding, at y = 15 + 20 = 35.
TEST_P(HorizontalGroup, PlacesChildrenWithSpacingPaddingAndAlignment) {
    MakeGroup<HorizontalLayoutGroup>({600, 100}, GetParam().alignment);
    Step();
    ExpectChildren(GetParam().children);
}

// Children are stacked from the top. For MiddleCenter they take 136 of 380 units, so the first
// begins 5 + 122 = 127 below the top, at y = 400 - 127 - 40 = 233, and the next lies at 233 - 8 -
// 60 = 165.
TEST_P(VerticalGroup, PlacesChildrenWithSpacingPaddingAndAlignment) {
    MakeGroup<VerticalLayoutGroup>({300, 400}, GetParam().alignment);
    Step();
    ExpectChildren(GetParam().children);
}

INSTANTIATE_TEST_SUITE_P(Alignments, HorizontalGroup, ::testing::ValuesIn(HorizontalCases),
                         [](const auto& row) { return std::string(row.param.name); });
INSTANTIATE_TEST_SUITE_P(Alignments, VerticalGroup, ::testing::ValuesIn(VerticalCases),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(GroupTest, InactiveAndIgnoredChildrenTakeNoPlace) {
    MakeGroup<HorizontalLayoutGroup>({600, 100}, TextAnchor::UpperLeft);
    // With the first child inactive, neither its width nor the gap after it counts: the second
    // starts at the left padding and the third at 10 + 200 + 8 = 218.
    children[0]->GetGameObject()->SetActive(false);
    Step();
    EXPECT_EQ(children[1]->WorldRect().x, 10.0f);
    EXPECT_EQ(children[2]->WorldRect().x, 218.0f);
    children[0]->GetGameObject()->SetActive(true);
    children[1]->GetGameObject()->AddComponent<LayoutElement>()->ignoreLayout = true;
    Step();
    EXPECT_EQ(children[0]->WorldRect().x, 10.0f);
    EXPECT_EQ(children[2]->WorldRect().x, 118.0f);
}

TEST_F(GroupTest, ControlledChildrenShareTheSurplusByFlexibility) {
    auto* group = MakeGroup<HorizontalLayoutGroup>({600, 100}, TextAnchor::UpperLeft);
    // Without these flags the children would keep their own sizes, as they do in the tables above.
    group->controlChildWidth = true;
    group->controlChildHeight = true;
    auto sized = [](RectTransform* rt, float pw, float fw) {
        auto* e = rt->GetGameObject()->AddComponent<LayoutElement>();
        e->preferredWidth = pw;
        e->flexibleWidth = fw;
        e->preferredHeight = 30;
    };
    sized(children[0], 100, 1);
    sized(children[1], 100, 0);
    sized(children[2], 100, 3);
    Step();
    // 600 - 30 padding - 16 spacing - 300 preferred = 254 surplus, split 1 : 3.
    EXPECT_NEAR(children[0]->Width(), 100 + 63.5f, 1e-3f);
    EXPECT_NEAR(children[1]->Width(), 100, 1e-3f);
    EXPECT_NEAR(children[2]->Width(), 100 + 190.5f, 1e-3f);
    // The widths 163.5, 100 and 290.5 plus two gaps of 8 make 570, so the row ends exactly at the
    // right padding.
    EXPECT_NEAR(children[2]->WorldRect().Max().x, 580, 1e-3f);
    EXPECT_NEAR(children[0]->Height(), 30, 1e-3f);
}

// A 500 x 300 grid at the screen's corner, three columns of 100 x 50 cells, spacing
// 8 x 12, padding left 10, right 20, top 5, bottom 15; five children of other sizes.
struct GridCase {
    const char* name;
    TextAnchor alignment;
    std::vector<Rect> children;
};

// The short second row lines up with the columns above instead of being centred on its own. For
// MiddleCenter the block of cells is 316 x 112 inside 470 x 280, so x starts at 10 + 77 = 87 and
// the first row lies at 300 - 5 - 84 - 50 = 161.
const GridCase GridCases[] = {
    {"UpperLeft",
     TextAnchor::UpperLeft,
     {{10, 245, 100, 50},
      {118, 245, 100, 50},
      {226, 245, 100, 50},
      {10, 183, 100, 50},
      {118, 183, 100, 50}}},
    {"MiddleCenter",
     TextAnchor::MiddleCenter,
     {{87, 161, 100, 50},
      {195, 161, 100, 50},
      {303, 161, 100, 50},
      {87, 99, 100, 50},
      {195, 99, 100, 50}}},
};

class Grid : public GroupTest, public ::testing::WithParamInterface<GridCase> {};

TEST_P(Grid, FillsRowsOfCellsInsideThePaddingByAlignment) {
    auto* canvas = MakeCanvas();
    auto* rt = MakeRect(canvas, "Grid", {0, 0}, {0, 0}, {0, 0}, {0, 0}, {500, 300});
    auto* grid = rt->GetGameObject()->AddComponent<GridLayoutGroup>();
    grid->padding = {10, 20, 5, 15};
    grid->cellSize = {100, 50};
    grid->spacing = {8, 12};
    grid->columns = 3;
    grid->childAlignment = GetParam().alignment;
    // The children are 30 to 70 wide and 70 high, so one that kept its own size instead of taking
    // the 100 x 50 cell would fail.
    for (int i = 0; i < 5; ++i)
        children.push_back(MakeBox(rt->GetGameObject(), "Cell", {0, 0}, {30.0f + 10.0f * i, 70}));
    Step();
    ExpectChildren(GetParam().children);
    EXPECT_EQ(grid->GridSize(), glm::ivec2(3, 2));
    EXPECT_FLOAT_EQ(grid->PreferredSize(Axis::Horizontal), 316 + 30);
    EXPECT_FLOAT_EQ(grid->PreferredSize(Axis::Vertical), 112 + 20);
}

INSTANTIATE_TEST_SUITE_P(Alignments, Grid, ::testing::ValuesIn(GridCases),
                         [](const auto& row) { return std::string(row.param.name); });

// The expected width is count * 900 + (count - 1) * 30 + 110, except that an empty row has no gaps
// and is 110 wide, not 80.
struct RowCase {
    int count;
    float width;
};

class RowWidth : public UiTest, public ::testing::WithParamInterface<RowCase> {};

TEST_P(RowWidth, FittedRowIsChildrenPlusSpacingsPlusMargins) {
    auto* canvas = MakeCanvas();
    auto* content = MakeRect(canvas, "Content", {0, 0}, {0, 1}, {0, 0.5f}, {0, 0}, {0, 0});
    auto* row = content->GetGameObject()->AddComponent<HorizontalLayoutGroup>();
    row->spacing = 30;
    row->padding = {50, 60, 0, 0};
    // The fitter sits on the same object as the group whose preferred width it applies. Vertical
    // fit is left unset, so the 600-high buttons do not replace the stretched height.
    content->GetGameObject()->AddComponent<ContentSizeFitter>()->horizontalFit =
        ContentSizeFitter::FitMode::PreferredSize;
    for (int i = 0; i < GetParam().count; ++i)
        MakeBox(content->GetGameObject(), "MissionButton", {0, 0}, {900, 600});
    Step();
    EXPECT_FLOAT_EQ(content->Width(), GetParam().width);
    EXPECT_FLOAT_EQ(content->Height(), 1080.0f);  // the height stays stretched
}

INSTANTIATE_TEST_SUITE_P(Counts, RowWidth,
                         ::testing::Values(RowCase{0, 110}, RowCase{1, 1010}, RowCase{2, 1940},
                                           RowCase{8, 8 * 900 + 7 * 30 + 110}),
                         [](const auto& row) { return "N" + std::to_string(row.param.count); });

// A button that grows with its caption: a fitter over a group with 50 units each side.
RectTransform* CaptionButton(GameObject* parent, const std::string& caption, Text** textOut) {
    auto* rt = UiTest::MakeBox(parent, "Button", {960, 540}, {10, 70});
    auto* go = rt->GetGameObject();
    auto* group = go->AddComponent<HorizontalLayoutGroup>();
    group->padding = {50, 50, 0, 0};
    // This links the chain that sizes the button: the text measures itself, the group gives the
    // label that width and adds the padding, and the fitter sets the button to the sum.
    group->controlChildWidth = true;
    group->childAlignment = TextAnchor::MiddleCenter;
    go->AddComponent<ContentSizeFitter>()->horizontalFit =
        ContentSizeFitter::FitMode::PreferredSize;
    auto* label = UiTest::MakeBox(go, "Text", {0, 0}, {10, 40});
    auto* text = label->GetGameObject()->AddComponent<Text>();
    text->SetText(caption);
    text->SetFontSize(40);
    text->SetWrap(false);
    *textOut = text;
    return rt;
}

TEST_F(UiTest, ButtonsFitTheirCaptionPlusTheMargin) {
    auto* canvas = MakeCanvas();
    Text* shortText = nullptr;
    Text* longText = nullptr;
    auto* shortButton = CaptionButton(canvas, "确认", &shortText);
    auto* longButton = CaptionButton(canvas, "回到主菜单", &longText);
    Step();
    float shortWidth = shortText->PreferredWidth();
    ASSERT_GT(shortWidth, 40.0f) << "fonts-noto-cjk missing?";
    EXPECT_FLOAT_EQ(shortButton->Width(), shortWidth + 100);
    EXPECT_FLOAT_EQ(longButton->Width(), longText->PreferredWidth() + 100);
    // The margins cancel out here. The 100 is a lower bound for three more characters at size 40,
    // about 120 units.
    EXPECT_GT(longButton->Width(), shortButton->Width() + 100);
    // The caption sits centred inside, 50 units from each side.
    EXPECT_NEAR(shortText->Rect()->WorldRect().x, shortButton->WorldRect().x + 50, 1e-3f);
    EXPECT_FLOAT_EQ(shortButton->Height(), 70);

    shortText->SetText("确认确认确认");
    Step();
    EXPECT_FLOAT_EQ(shortButton->Width(), shortText->PreferredWidth() + 100);
}

TEST_F(UiTest, WrappedChineseTextGrowsDownwardsInAFittedBox) {
    auto* canvas = MakeCanvas();
    // Anchors and pivot are all the top left corner, so a taller rect extends downwards while its
    // top stays at 1080.
    auto* rt = MakeRect(canvas, "Terms", {0, 1}, {0, 1}, {0, 1}, {0, 0}, {300, 10});
    auto* text = rt->GetGameObject()->AddComponent<Text>();
    text->SetFontSize(30);
    text->SetText("本游戏尊重并保护所有使用服务用户的个人隐私权");
    rt->GetGameObject()->AddComponent<ContentSizeFitter>()->verticalFit =
        ContentSizeFitter::FitMode::PreferredSize;
    Step();
    // This is the height of the entire wrapped block; wrapping is then switched off just long
    // enough to measure a single line.
    float lineHeight = text->PreferredHeight();
    text->SetWrap(false);
    float oneLine = text->PreferredHeight();
    text->SetWrap(true);
    ASSERT_GT(oneLine, 0.0f);
    // 22 characters of about 30 units do not fit in 300: several lines, top edge fixed.
    EXPECT_GE(lineHeight, 2 * oneLine);
    EXPECT_FLOAT_EQ(rt->Height(), lineHeight);
    EXPECT_FLOAT_EQ(rt->WorldRect().Max().y, 1080.0f);
    EXPECT_GT(text->PreferredWidth(), 300.0f);
}

}  // namespace
}  // namespace uitest
