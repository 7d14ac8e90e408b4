// The frame lays out only after something the layout reads changed. Each row changes one
// kind of input and checks, after a single frame, that the layout moved and that it is
// exactly what a pass from scratch gives: a change that marks nothing dirty fails here.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "UiFixture.h"
#include "engine/render/Sprite.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/Text.h"

namespace uitest {
namespace {

struct Placed {
    std::string path;
    Rect rect;
    // The floats are compared exactly, with no tolerance, because the same inputs must give the
    // same layout down to the last bit, whether a frame or a full pass produced it.
    bool operator==(const Placed& o) const {
        return path == o.path && rect.x == o.rect.x && rect.y == o.rect.y &&
               rect.width == o.rect.width && rect.height == o.rect.height;
    }
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as
// Placed. Without it a failed comparison would not show paths and rects in readable form.
void PrintTo(const Placed& p, std::ostream* os) {
    *os << p.path << " {" << p.rect.x << ", " << p.rect.y << ", " << p.rect.width << ", "
        << p.rect.height << "}";
}

// Runs a callback in its Update: a change made during the frame.
class Changer : public Component {
  public:
    std::function<void()> change;

  protected:
    void Update(float) override {
        // The callback is moved into a local before it runs, so it may assign a new `change`
        // without destroying the function being executed. An empty one is skipped.
        if (auto c = std::move(change)) c();
    }
};

// Canvas
//   Column      stretched across the screen less 200, a vertical group, centred children
//     Button    a horizontal group with a fitter around its caption
//       Caption a text
//     Bar       a horizontal group that controls its children's widths and heights
//       A       a layout element, flexible
//       B       an image whose sprite gives its preferred size
//       C       a layout element
//     Grid      three columns of 60 x 40 cells, fitted in height
//       Cell0..3
class LayoutDirtyTest : public UiTest {
  public:
    // The tree is built in the constructor, before GoogleTest calls SetUp, and so relies on what
    // the base constructor has made ready. Table rows reach the members through a reference to the
    // fixture, which is why they are public.
    LayoutDirtyTest() {
        canvas = MakeCanvas();
        // Anchored to all four edges, so its size follows the screen: on a 1920 by 1080 canvas it
        // is 1720 by 980.
        column = MakeRect(canvas, "Column", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-200, -100});
        columnGroup = column->GetGameObject()->AddComponent<VerticalLayoutGroup>();
        columnGroup->spacing = 10;
        columnGroup->padding = {20, 20, 20, 20};
        columnGroup->childAlignment = TextAnchor::UpperCenter;

        // The width of 10 is a placeholder that the fitter replaces with the group's preferred
        // width, which follows the caption. The height of 70 stays, since only the horizontal fit
        // is set.
        button = MakeBox(column->GetGameObject(), "Button", {0, 0}, {10, 70});
        auto* buttonGroup = button->GetGameObject()->AddComponent<HorizontalLayoutGroup>();
        buttonGroup->padding = {50, 50, 0, 0};
        buttonGroup->controlChildWidth = true;
        buttonGroup->childAlignment = TextAnchor::MiddleCenter;
        fitter = button->GetGameObject()->AddComponent<ContentSizeFitter>();
        fitter->horizontalFit = ContentSizeFitter::FitMode::PreferredSize;
        caption = MakeBox(button->GetGameObject(), "Caption", {0, 0}, {10, 40})
                      ->GetGameObject()
                      ->AddComponent<Text>();
        caption->SetText("确认");
        caption->SetFontSize(40);
        caption->SetWrap(false);

        bar = MakeBox(column->GetGameObject(), "Bar", {0, 0}, {600, 80});
        barGroup = bar->GetGameObject()->AddComponent<HorizontalLayoutGroup>();
        barGroup->controlChildWidth = true;
        barGroup->controlChildHeight = true;
        barGroup->spacing = 5;
        a = MakeBox(bar->GetGameObject(), "A", {0, 0}, {10, 10})
                ->GetGameObject()
                ->AddComponent<LayoutElement>();
        a->preferredWidth = 100;
        // A is the one child given a flexible width here, so it has a claim on the room left over
        // in the bar. The FlexibleWidth row takes that claim away.
        a->flexibleWidth = 1;
        image = MakeBox(bar->GetGameObject(), "B", {0, 0}, {10, 10})
                    ->GetGameObject()
                    ->AddComponent<Image>();
        image->sprite = Sprite::FromTexture(std::make_shared<Texture>(64, 32));
        c = MakeBox(bar->GetGameObject(), "C", {0, 0}, {10, 10})
                ->GetGameObject()
                ->AddComponent<LayoutElement>();
        c->preferredWidth = 50;
        c->preferredHeight = 20;

        // Three 60-wide cells with two gaps of 4 need 188 of the 300 width. Four cells make two
        // rows, so the fitter replaces the height of 10 with 2 * 40 + 4 = 84.
        gridRect = MakeBox(column->GetGameObject(), "Grid", {0, 0}, {300, 10});
        grid = gridRect->GetGameObject()->AddComponent<GridLayoutGroup>();
        grid->cellSize = {60, 40};
        grid->spacing = {4, 4};
        grid->columns = 3;
        gridRect->GetGameObject()->AddComponent<ContentSizeFitter>()->verticalFit =
            ContentSizeFitter::FitMode::PreferredSize;
        for (int i = 0; i < 4; ++i)
            MakeBox(gridRect->GetGameObject(), "Cell" + std::to_string(i), {0, 0}, {5, 5});

        changer = canvas->AddComponent<Changer>();
        // Two frames let the layout settle. The tests that count passes rely on nothing being left
        // dirty when they start.
        Step();
        Step();
    }

    // Every rect under the canvas, in hierarchy order.
    std::vector<Placed> Rects() const {
        // Walks the tree depth first. An object without a rect is left out but its children are
        // still visited, and inactive objects are listed too, so deactivating one does not shorten
        // the list, while destroying one does.
        std::vector<Placed> out;
        std::function<void(GameObject*, const std::string&)> walk = [&](GameObject* go,
                                                                        const std::string& at) {
            for (auto& child : go->Children()) {
                std::string path = at + "/" + child->Name();
                if (auto* rt = RectOf(child.get())) out.push_back({path, rt->WorldRect()});
                walk(child.get(), path);
            }
        };
        walk(canvas, "Canvas");
        return out;
    }

    // These are non-owning pointers. A row that destroys one of the objects must not use its
    // pointer afterwards; Rects needs only the canvas.
    GameObject* canvas = nullptr;
    RectTransform *column = nullptr, *button = nullptr, *bar = nullptr, *gridRect = nullptr;
    VerticalLayoutGroup* columnGroup = nullptr;
    HorizontalLayoutGroup* barGroup = nullptr;
    ContentSizeFitter* fitter = nullptr;
    Text* caption = nullptr;
    LayoutElement *a = nullptr, *c = nullptr;
    Image* image = nullptr;
    GridLayoutGroup* grid = nullptr;
    Changer* changer = nullptr;
};

struct DirtyCase {
    const char* name;
    // Receives the whole fixture, so a row can prepare a state and Step it to rest before making
    // the change it is about.
    std::function<void(LayoutDirtyTest&)> change;
    // The layout undoes the change (a group puts its child back) rather than following it.
    bool undone = false;
};

const DirtyCase DirtyCases[] = {
    // Rects
    {"GroupResized",
     [](LayoutDirtyTest& t) {
         t.column->SetSizeDelta({-400, -100});
     }},
    {"ChildResized",
     [](LayoutDirtyTest& t) {
         t.bar->SetSizeDelta({500, 120});
     }},
    {"PlacedChildMovedByHand",
     [](LayoutDirtyTest& t) {
         t.bar->SetAnchoredPosition({7, 9});
     },
     true},
    {"PlacedChildMovedByLocalPosition",
     [](LayoutDirtyTest& t) {
         t.bar->SetLocalPosition({3, 4, 0});
     },
     true},
    {"PlacedChildPivot",
     [](LayoutDirtyTest& t) {
         t.bar->SetPivot({0, 0});
     },
     true},
    {"PlacedChildAnchors",
     [](LayoutDirtyTest& t) {
         // Unlike the pivot row above, this one is not marked as undone: with the new anchors the
         // rects are expected to end up different.
         t.gridRect->SetAnchors({0, 0}, {1, 0});
     }},
    // Layout fields, assigned directly
    {"Spacing", [](LayoutDirtyTest& t) { t.columnGroup->spacing = 30; }},
    {"Padding", [](LayoutDirtyTest& t) { t.columnGroup->padding.top = 60; }},
    {"ChildAlignment",
     [](LayoutDirtyTest& t) { t.columnGroup->childAlignment = TextAnchor::LowerRight; }},
    {"ControlChildWidth", [](LayoutDirtyTest& t) { t.columnGroup->controlChildWidth = true; }},
    {"ForceExpandHeight", [](LayoutDirtyTest& t) { t.barGroup->childForceExpandHeight = true; }},
    {"PreferredWidth", [](LayoutDirtyTest& t) { t.c->preferredWidth = 150; }},
    {"FlexibleWidth", [](LayoutDirtyTest& t) { t.a->flexibleWidth = 0; }},
    {"IgnoreLayout", [](LayoutDirtyTest& t) { t.a->ignoreLayout = true; }},
    {"LayoutPriority",
     [](LayoutDirtyTest& t) {
         // A second element that only wins once its priority is raised.
         auto* other = t.c->GetGameObject()->AddComponent<LayoutElement>();
         other->preferredWidth = 300;
         other->layoutPriority = 0;
         // These frames settle the layout with the second element in place, so that raising its
         // priority is the only change left for the frame under test.
         t.Step();
         t.Step();
         other->layoutPriority = 5;
     }},
    {"Sprite",
     [](LayoutDirtyTest& t) {
         t.image->sprite = Sprite::FromTexture(std::make_shared<Texture>(128, 16));
     }},
    {"FitMode",
     [](LayoutDirtyTest& t) { t.fitter->verticalFit = ContentSizeFitter::FitMode::PreferredSize; }},
    {"GridCellSize",
     [](LayoutDirtyTest& t) {
         // Three columns now take 3 * 80 + 2 * 4 = 248, still within 300, and the two rows grow to
         // 2 * 50 + 4 = 104, so the fitted height changes as well as the cells.
         t.grid->cellSize = {80, 50};
     }},
    {"GridColumns", [](LayoutDirtyTest& t) { t.grid->columns = 2; }},
    {"GridPadding", [](LayoutDirtyTest& t) { t.grid->padding.left = 12; }},
    // Texts
    {"TextChanged", [](LayoutDirtyTest& t) { t.caption->SetText("回到主菜单"); }},
    {"FontSize", [](LayoutDirtyTest& t) { t.caption->SetFontSize(60); }},
    {"Bold",
     [](LayoutDirtyTest& t) {
         t.caption->SetText("BOLD bold");
         // The new text is laid out first, so only the switch to bold remains pending. The first
         // comparison would already differ because of the text; it is the pass from scratch that
         // shows whether bold marked the layout dirty.
         t.Step();
         t.Step();
         t.caption->SetBold(true);
     }},
    // The tree's shape
    {"ChildAdded",
     [](LayoutDirtyTest& t) {
         UiTest::MakeBox(t.column->GetGameObject(), "Extra", {0, 0}, {200, 200});
     }},
    {"ChildDestroyed", [](LayoutDirtyTest& t) { GameObject::Destroy(t.bar->GetGameObject()); }},
    {"ElementDestroyed", [](LayoutDirtyTest& t) { GameObject::Destroy(t.a); }},
    {"SiblingOrder", [](LayoutDirtyTest& t) { t.gridRect->GetGameObject()->SetSiblingIndex(0); }},
    {"LastSibling", [](LayoutDirtyTest& t) { t.button->GetGameObject()->SetAsLastSibling(); }},
    {"Reparented", [](LayoutDirtyTest& t) { t.bar->GetGameObject()->SetParent(t.canvas, false); }},
    {"ReparentedIn",
     [](LayoutDirtyTest& t) {
         auto* loose = UiTest::MakeBox(t.canvas, "Loose", {300, 300}, {90, 90});
         // Loose is settled under the canvas first, so the move into the column is the only
         // pending change.
         t.Step();
         t.Step();
         loose->GetGameObject()->SetParent(t.column->GetGameObject(), false);
     }},
    {"GroupAdded",
     [](LayoutDirtyTest& t) {
         t.gridRect->GetGameObject()->AddComponent<HorizontalLayoutGroup>();
     }},
    // Activation
    {"ChildDeactivated", [](LayoutDirtyTest& t) { t.button->GetGameObject()->SetActive(false); }},
    {"ChildReactivated",
     [](LayoutDirtyTest& t) {
         // The button is taken out and the rest closes up over two frames. Bringing it back must
         // restore the rects recorded before the row began, which is why the row is marked as
         // undone.
         t.button->GetGameObject()->SetActive(false);
         t.Step();
         t.Step();
         t.button->GetGameObject()->SetActive(true);
     },
     true},
    {"ElementDisabled", [](LayoutDirtyTest& t) { t.c->SetEnabled(false); }},
    {"GroupDisabledThenChildMoved",
     [](LayoutDirtyTest& t) {
         // The same hand move as in PlacedChildMovedByHand, but with the group off nothing puts
         // the bar back, so the new position must remain.
         t.columnGroup->SetEnabled(false);
         t.bar->SetAnchoredPosition({7, 9});
     }},
    {"FitterDisabled",
     [](LayoutDirtyTest& t) {
         // With the fitter off, the shorter text must no longer resize the button, and a pass from
         // scratch must agree with that.
         t.fitter->SetEnabled(false);
         t.caption->SetText("确");
     }},
    // The screen
    {"ScreenSize",
     [](LayoutDirtyTest& t) {
         t.engine.GetInput().SetScreenSize({2400, 1080});
     }},
    {"ScreenHeight",
     [](LayoutDirtyTest& t) {
         t.engine.GetInput().SetScreenSize({1920, 720});
     }},
    // A change made during the frame, by a component's Update
    {"DuringUpdate",
     [](LayoutDirtyTest& t) { t.changer->change = [&t] { t.columnGroup->spacing = 40; }; }},
    {"TextDuringUpdate",
     [](LayoutDirtyTest& t) { t.changer->change = [&t] { t.caption->SetText("确认确认确认"); }; }},
};

class LayoutDirty : public LayoutDirtyTest, public ::testing::WithParamInterface<DirtyCase> {};

// Two checks work together. The first shows that the single frame reacted, or that it put a
// hand-made change back. The second catches a layout that is only partly up to date, where some
// rects moved and others kept stale values.
TEST_P(LayoutDirty, OneFrameLaterTheLayoutFollowsTheChange) {
    auto before = Rects();
    GetParam().change(*this);
    Step();
    auto after = Rects();
    if (GetParam().undone)
        EXPECT_EQ(after, before) << "the layout did not put things back";
    else
        EXPECT_NE(after, before) << "the change moved nothing: the row tests nothing";
    // Lays out regardless of what was marked dirty, which makes it the reference. If the frame
    // missed an input, this pass moves something and the comparison fails.
    UiSystem::UpdateCanvases(engine.GetInput().ScreenSize());
    EXPECT_EQ(Rects(), after) << "a pass from scratch lays out differently";
}

INSTANTIATE_TEST_SUITE_P(Inputs, LayoutDirty, ::testing::ValuesIn(DirtyCases),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(LayoutDirtyTest, FramesWithoutChangesRunNoPass) {
    // The constructor has already run passes, so the counter is compared with its value now rather
    // than with zero.
    long long passes = ui.LayoutPasses();
    for (int i = 0; i < 5; ++i) Step();
    EXPECT_EQ(ui.LayoutPasses(), passes);
    // Scaling and rotating rects, and setting a text or a size to what it already is,
    // change nothing either.
    caption->SetText("确认");
    column->SetSizeDelta(column->SizeDelta());
    bar->SetLocalScale({1.2f, 1.2f, 1.0f});
    button->SetLocalEulerAngles({0, 0, 10});
    Step();
    EXPECT_EQ(ui.LayoutPasses(), passes);
}

TEST_F(LayoutDirtyTest, AChangeCostsAtMostTwoPasses) {
    long long passes = ui.LayoutPasses();
    columnGroup->spacing = 25;
    // Four frames are run although one is enough for the change. A layout that kept marking itself
    // dirty would add a pass in each and exceed the upper bound, while a change that went
    // unnoticed would fail the lower one.
    for (int i = 0; i < 4; ++i) Step();
    EXPECT_GE(ui.LayoutPasses(), passes + 1);
    EXPECT_LE(ui.LayoutPasses(), passes + 2);
}

// The input phase lays out before it hit-tests, so a press in the frame after a change
// lands on where the control is now.
class Pressed : public Component, public IPointerDownHandler {
  public:
    int presses = 0;
    void OnPointerDown(PointerEventData&) override { ++presses; }
};

TEST_F(LayoutDirtyTest, PressesHitWhereTheLayoutPutsTheControlThatFrame) {
    auto* cell = gridRect->GetGameObject()->Child(0);
    // Gives the cell a graphic that can be hit. The other cells have none, so they cannot take the
    // press in its place.
    cell->AddComponent<Image>();
    auto* pressed = cell->AddComponent<Pressed>();
    Step();
    Step();
    Rect old = RectOf(cell)->WorldRect();
    // The cell is 60 wide, so a point 200 to the right of its old centre is well outside its old
    // rect. No Step runs between this change and the press: the press counts only if the layout is
    // brought up to date before the hit test.
    grid->padding.left = 200;
    glm::vec2 target = old.Center() + glm::vec2(200, 0);
    Down(target);
    Step();
    EXPECT_EQ(pressed->presses, 1);
    EXPECT_NEAR(RectOf(cell)->WorldRect().x, old.x + 200, 1e-3f);
}

}  // namespace
}  // namespace uitest
