/*
 * Drives pointers through the UI event system at chosen screen points and checks which objects
 * hear about them, and in what order. The fixture owns one log, and the Recorder components placed
 * on objects append to it, so a single list shows the order across objects. A test builds its
 * canvas first, then sends presses, moves and lifts, runs frames with Step, and compares the log.
 * Two tables each rerun one scenario: pointer paths that may or may not turn into a drag, and ways
 * of losing a held pointer.
 */
#include <gmock/gmock.h>

#include <vector>

#include "UiFixture.h"
#include "engine/platform/SyntheticInput.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/Text.h"

namespace uitest {
namespace {

// Records every pointer event it gets as "<object>.<event>[#pointer]".
class Recorder : public Component,
                 public IPointerDownHandler,
                 public IPointerUpHandler,
                 public IPointerClickHandler,
                 public IBeginDragHandler,
                 public IDragHandler,
                 public IEndDragHandler {
  public:
    // The log is borrowed, not owned. Recorders given the same vector interleave their entries,
    // which is what lets a test check order between two objects.
    explicit Recorder(std::vector<std::string>* log) : _log(log) {}
    void OnPointerDown(PointerEventData& e) override { Note("down", e); }
    void OnPointerUp(PointerEventData& e) override { Note("up", e); }
    void OnPointerClick(PointerEventData& e) override { Note("click", e); }
    void OnBeginDrag(PointerEventData& e) override { Note("begin", e); }
    void OnDrag(PointerEventData& e) override {
        Note("drag", e);
        // Kept apart from the log, which holds no coordinates, so that a test can check where the
        // latest drag was and how far it moved.
        lastDelta = e.delta;
        lastPosition = e.position;
    }
    void OnEndDrag(PointerEventData& e) override { Note("end", e); }

    glm::vec2 lastDelta{0.0f}, lastPosition{0.0f};

  private:
    void Note(const char* what, const PointerEventData& e) {
        // The name is that of the object holding the recorder, not of the graphic that was hit. A
        // press that bubbles up from a child is therefore logged under the ancestor that handled
        // it.
        _log->push_back(GetGameObject()->Name() + "." + what + "#" + std::to_string(e.pointerId));
    }
    std::vector<std::string>* _log;
};

// Takes only clicks.
class ClickOnly : public Component, public IPointerClickHandler {
  public:
    explicit ClickOnly(int* clicks) : _clicks(clicks) {}
    void OnPointerClick(PointerEventData&) override { ++*_clicks; }

  private:
    int* _clicks;
};

// A hit filter that lets points inside a hole through, as the guide mask does.
class HoleFilter : public Component, public IRaycastFilter {
  public:
    Rect hole;
    // False declines the hit, so a point inside the hole goes on to whatever lies beneath. The
    // hole is in the same space as WorldRect.
    bool IsRaycastLocationValid(glm::vec2 p) const override { return !hole.Contains(p); }
};

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class EventTest : public UiTest {
  public:
    Image* MakeImage(GameObject* parent, const std::string& name, glm::vec2 center,
                     glm::vec2 size) {
        auto* rt = MakeBox(parent, name, center, size);
        return rt->GetGameObject()->AddComponent<Image>();
    }
    // Takes any component merely to reach its object, so an image can be passed straight in. The
    // recorder is returned for tests that also need lastPosition or lastDelta.
    Recorder* Record(Component* c) { return c->GetGameObject()->AddComponent<Recorder>(&log); }
    std::vector<std::string> log;
};

TEST_F(EventTest, TopmostSiblingTakesThePointerAndRaycastOffPassesThrough) {
    auto* canvas = MakeCanvas();
    // Back covers x from 300 to 700 and Front from 400 to 800, so 650 lies in both and 350 in Back
    // alone.
    auto* back = MakeImage(canvas, "Back", {500, 500}, {400, 400});
    auto* front = MakeImage(canvas, "Front", {600, 500}, {400, 400});
    Record(back);
    Record(front);
    Tap({650, 500});  // inside both: the later sibling is drawn on top
    Tap({350, 500});  // only inside Back
    EXPECT_THAT(log, ElementsAre("Front.down#0", "Front.up#0", "Front.click#0", "Back.down#0",
                                 "Back.up#0", "Back.click#0"));
    log.clear();
    front->raycastTarget = false;
    Tap({650, 500});
    EXPECT_THAT(log, ElementsAre("Back.down#0", "Back.up#0", "Back.click#0"));
    log.clear();
    front->raycastTarget = true;
    front->GetGameObject()->SetSiblingIndex(0);  // now drawn first, under Back
    Tap({650, 500});
    EXPECT_THAT(log, ElementsAre("Back.down#0", "Back.up#0", "Back.click#0"));
}

TEST_F(EventTest, HigherSortOrderCanvasIsOnTop) {
    // Over is made first, so creation order cannot be what puts it on top: the sort order 5
    // against 0 does. Changing the field to -1 later drops it below Under's 0, and the next tap
    // must already follow the new order.
    auto* over = MakeCanvas("Over", 5);
    auto* under = MakeCanvas("Under", 0);
    Record(MakeImage(over, "Dialog", {960, 540}, {200, 200}));
    Record(MakeImage(under, "Menu", {960, 540}, {1000, 1000}));
    Tap({960, 540});
    EXPECT_THAT(log, ElementsAre("Dialog.down#0", "Dialog.up#0", "Dialog.click#0"));
    over->GetComponent<Canvas>()->sortOrder = -1;
    log.clear();
    Tap({960, 540});
    EXPECT_THAT(log, ElementsAre("Menu.down#0", "Menu.up#0", "Menu.click#0"));
}

TEST_F(EventTest, ACaptionClickClicksItsButton) {
    auto* canvas = MakeCanvas();
    auto* image = MakeImage(canvas, "Button", {400, 400}, {300, 100});
    auto* button = image->GetGameObject()->AddComponent<Button>();
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    auto* caption = MakeCentred(image->GetGameObject(), "Text", {300, 100});
    caption->GetGameObject()->AddComponent<Text>()->SetText("开始");
    // Guards the premise of the test. The caption covers the whole button and is the object
    // actually hit, so the click counted below can only have come up through the parent.
    ASSERT_EQ(EventSystem::RaycastTopmost({400, 400}), caption->GetGameObject());
    Tap({400, 400});
    EXPECT_EQ(clicks, 1);
}

TEST_F(EventTest, EachKindBubblesToTheNearestParentThatHandlesIt) {
    auto* canvas = MakeCanvas();
    auto* outer = MakeImage(canvas, "Outer", {500, 500}, {600, 600});
    Record(outer);
    auto* middle = MakeCentred(outer->GetGameObject(), "Middle", {400, 400});
    int middleClicks = 0;
    middle->GetGameObject()->AddComponent<ClickOnly>(&middleClicks);
    // Only Leaf and Outer have graphics, so the hit starts at Leaf and the search for handlers
    // climbs through Middle to Outer. Outer's recorder also handles clicks, yet it logs none,
    // because Middle is the nearer click handler.
    MakeCentred(middle->GetGameObject(), "Leaf", {100, 100})
        ->GetGameObject()
        ->AddComponent<Image>();
    Tap({500, 500});
    // Down and up reach Outer; the click stops at Middle, the nearer click handler.
    EXPECT_THAT(log, ElementsAre("Outer.down#0", "Outer.up#0"));
    EXPECT_EQ(middleClicks, 0);  // the press went to Outer, so no click is due elsewhere
    log.clear();
    // Without a down handler above, the click handler takes the press and the click.
    outer->GetGameObject()->GetComponent<Recorder>()->SetEnabled(false);
    Tap({500, 500});
    EXPECT_EQ(middleClicks, 1);
}

// One pointer path and the exact log it must give. In JitterUnderThreshold the farthest point,
// (498, 506), is about 6.3 pixels from the press, so the click survives. In DragPastThreshold the
// move to 505 is still too short, 520 gives the begin and the first drag, and the release at 530
// gives the second drag. A release at the last moved-to point adds no drag, as in ReleasedOutside.
struct ClickCase {
    const char* name;
    std::vector<glm::vec2> moves;  // pointer path after a down at (500, 500)
    glm::vec2 release;
    std::vector<std::string> log;
};

// On a 1080-high screen the drag threshold is 10 pixels.
const ClickCase ClickCases[] = {
    {"StillTap", {}, {500, 500}, {"Box.down#0", "Box.up#0", "Box.click#0"}},
    {"JitterUnderThreshold",
     {{504, 503}, {498, 506}},
     {503, 502},
     {"Box.down#0", "Box.up#0", "Box.click#0"}},
    {"DragPastThreshold",
     {{505, 500}, {520, 500}},
     {530, 500},
     {"Box.down#0", "Box.begin#0", "Box.drag#0", "Box.drag#0", "Box.up#0", "Box.end#0"}},
    {"ReleasedOutside",
     {{900, 900}},
     {900, 900},
     {"Box.down#0", "Box.begin#0", "Box.drag#0", "Box.up#0", "Box.end#0"}},
    {"DragOutAndBack",
     {{700, 500}, {501, 500}},
     {501, 500},
     {"Box.down#0", "Box.begin#0", "Box.drag#0", "Box.drag#0", "Box.up#0", "Box.end#0"}},
};

class ClickVsDrag : public EventTest, public ::testing::WithParamInterface<ClickCase> {};

// A drag cancels the click for good: coming back to within a pixel of the press, as DragOutAndBack
// does, does not restore it. The order on release is also fixed, with up before end.
TEST_P(ClickVsDrag, ClickOnlyWithoutADragInBetween) {
    auto* canvas = MakeCanvas();
    Record(MakeImage(canvas, "Box", {500, 500}, {300, 300}));
    Down({500, 500});
    Step();
    for (auto p : GetParam().moves) {
        MoveTo(p);
        Step();
    }
    Up(GetParam().release);
    Step();
    EXPECT_EQ(log, GetParam().log);
}

INSTANTIATE_TEST_SUITE_P(Paths, ClickVsDrag, ::testing::ValuesIn(ClickCases),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(EventTest, TheDragThresholdScalesWithTheScreenHeight) {
    engine.GetInput().SetScreenSize({1280, 720});
    auto* canvas = MakeCanvas();
    Step();
    // The box is placed in canvas units while pointers use screen pixels. At 1280 by 720 the
    // canvas point (960, 540) falls on pixel (640, 360), the centre pressed below. A move of 6
    // pixels stays under the threshold of about 6.7 and a move of 7 passes it.
    Record(MakeImage(canvas, "Box", {960, 540}, {600, 600}));
    glm::vec2 centre(640, 360);
    Down(centre);
    MoveTo(centre + glm::vec2(6, 0));  // under 10 * 720 / 1080 = 6.7 pixels
    Step();
    EXPECT_THAT(log, ElementsAre("Box.down#0"));
    MoveTo(centre + glm::vec2(7, 0));
    Step();
    EXPECT_THAT(log, ElementsAre("Box.down#0", "Box.begin#0", "Box.drag#0"));
}

TEST_F(EventTest, TheDragFollowsTheObjectThatGotTheDown) {
    auto* canvas = MakeCanvas();
    auto* area = Record(MakeImage(canvas, "LookArea", {300, 500}, {400, 400}));
    Record(MakeImage(canvas, "Other", {900, 500}, {400, 400}));
    Down({300, 500});
    Step();
    // LookArea ends at x 500, so 600 is outside it and 900 is over Other. The drags must still go
    // to LookArea, and Other must log nothing. The last delta is measured from the previous move,
    // 900 - 600 = 300, not from the press.
    for (float x : {350.0f, 600.0f, 900.0f}) {
        MoveTo({x, 520});
        Step();
    }
    EXPECT_EQ(area->lastPosition, glm::vec2(900, 520));
    EXPECT_EQ(area->lastDelta, glm::vec2(300, 0));
    Up({900, 520});
    Step();
    EXPECT_THAT(
        log, ElementsAre("LookArea.down#0", "LookArea.begin#0", "LookArea.drag#0",
                         "LookArea.drag#0", "LookArea.drag#0", "LookArea.up#0", "LookArea.end#0"));
}

TEST_F(EventTest, ADeclinedPointGoesToWhatLiesBeneath) {
    auto* canvas = MakeCanvas();
    auto* target = MakeImage(canvas, "Target", {500, 500}, {200, 100});
    auto* targetButton = target->GetGameObject()->AddComponent<Button>();
    int targetClicks = 0;
    targetButton->onClick.AddListener([&] { ++targetClicks; });
    // Stretched over the whole canvas and added after Target, so without a filter it would take
    // every tap meant for the target.
    auto* mask = MakeRect(canvas, "Mask", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    mask->GetGameObject()->AddComponent<Image>();
    auto* maskButton = mask->GetGameObject()->AddComponent<Button>();
    int maskClicks = 0;
    maskButton->onClick.AddListener([&] { ++maskClicks; });
    // The hole is a copy of the target's rect taken now, x from 400 to 600 and y from 450 to 550.
    // It does not follow the target if that moves later.
    mask->GetGameObject()->AddComponent<HoleFilter>()->hole = target->Rect()->WorldRect();

    Tap({550, 520});  // inside the target's rect: through the mask
    EXPECT_EQ(targetClicks, 1);
    EXPECT_EQ(maskClicks, 0);
    Tap({601, 520});  // just outside: the mask takes it
    EXPECT_EQ(targetClicks, 1);
    EXPECT_EQ(maskClicks, 1);

    // A per-graphic filter function declines the same way.
    mask->GetGameObject()->GetComponent<HoleFilter>()->SetEnabled(false);
    // The mask now takes only points with x above 1000, so 550 falls through to the target and
    // 1500 stays with the mask. The hole filter is switched off first so that the function alone
    // explains the result.
    mask->GetGameObject()->GetComponent<Image>()->hitTestFilter = [](glm::vec2 p) {
        return p.x > 1000;
    };
    Tap({550, 520});
    EXPECT_EQ(targetClicks, 2);
    Tap({1500, 520});
    EXPECT_EQ(maskClicks, 2);
}

TEST_F(EventTest, AMaskedViewportKeepsPointersOffWhatItClips) {
    auto* canvas = MakeCanvas();
    auto* behind = Record(MakeImage(canvas, "Behind", {500, 500}, {1000, 1000}));
    (void)behind;
    // The viewport covers x from 400 to 600 and the item, shifted by 100, covers 500 to 700. A tap
    // at 650 is inside the item's rect but outside the mask, so Behind must get it. The viewport's
    // own image is kept out of hit-testing so that it cannot take a press itself.
    auto* viewport = MakeImage(canvas, "Viewport", {500, 500}, {200, 200});
    viewport->raycastTarget = false;
    viewport->GetGameObject()->AddComponent<RectMask>();
    auto* item = MakeCentred(viewport->GetGameObject(), "Item", {200, 200}, {100, 0});
    Record(item->GetGameObject()->AddComponent<Image>());
    Tap({550, 500});  // on the item, inside the viewport
    Tap({650, 500});  // on the item's clipped-away part
    EXPECT_THAT(log, ElementsAre("Item.down#0", "Item.up#0", "Item.click#0", "Behind.down#0",
                                 "Behind.up#0", "Behind.click#0"));
}

TEST_F(EventTest, TwoPointersAreServedTogetherEveryFrame) {
    auto* canvas = MakeCanvas();
    auto* look = Record(MakeImage(canvas, "LookArea", {1400, 540}, {1000, 1080}));
    auto* sprayImage = MakeImage(canvas, "Spray", {300, 300}, {200, 200});
    auto* spray = sprayImage->GetGameObject()->AddComponent<Button>();
    Record(sprayImage);
    Down({300, 300}, 1);   // left thumb holds the button
    Down({1400, 540}, 2);  // right thumb starts looking
    Step();
    EXPECT_TRUE(spray->IsPressed());
    // The look pointer moves 20 pixels in the first frame, past the 10-pixel threshold, so its
    // drag begins at once. The holding pointer ends only 5 pixels from its press, so it never
    // drags and still clicks when lifted. Each pointer has its own press and drag state, and
    // neither may disturb the other.
    for (int frame = 1; frame <= 5; ++frame) {
        MoveTo({1400.0f + 20.0f * frame, 540}, 2);
        MoveTo({300.0f + frame, 300}, 1);  // the holding thumb wobbles a little
        Step();
        EXPECT_EQ(look->lastPosition, glm::vec2(1400.0f + 20.0f * frame, 540)) << frame;
        EXPECT_TRUE(spray->IsPressed()) << frame;
    }
    Up({1500, 540}, 2);
    Step();
    EXPECT_TRUE(spray->IsPressed());
    Up({305, 300}, 1);
    Step();
    EXPECT_FALSE(spray->IsPressed());
    // Both lifts happen where their pointer already was, so no extra drag is expected before the
    // ups. That leaves exactly five drags, one for each loop frame.
    std::vector<std::string> want = {"Spray.down#1", "LookArea.down#2", "LookArea.begin#2"};
    for (int i = 0; i < 5; ++i) want.push_back("LookArea.drag#2");
    for (auto s : {"LookArea.up#2", "LookArea.end#2", "Spray.up#1", "Spray.click#1"})
        want.push_back(s);
    EXPECT_EQ(log, want);
}

TEST_F(EventTest, MouseButtonsArePointersOfTheirOwnAndOnlyTheLeftClicksButtons) {
    auto* canvas = MakeCanvas();
    auto* image = MakeImage(canvas, "Button", {400, 400}, {200, 200});
    auto* button = image->GetGameObject()->AddComponent<Button>();
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    // Pointer -1 is the mouse and the last argument picks its button, with 0 the left one. A full
    // press and lift of button 1 must not click.
    Down({400, 400}, -1, 1);
    Step();
    Up({400, 400}, -1, 1);
    Step();
    EXPECT_EQ(clicks, 0);
    // Button 2 goes down and up while the left button is held. The left press must survive that
    // and give its single click when it is lifted.
    Down({400, 400}, -1, 0);
    Down({400, 400}, -1, 2);
    Up({400, 400}, -1, 2);
    Step();
    Up({400, 400}, -1, 0);
    Step();
    EXPECT_EQ(clicks, 1);
}

TEST_F(EventTest, ButtonsTintWhilePressedAndIgnoreClicksWhenNotInteractable) {
    auto* canvas = MakeCanvas();
    auto* image = MakeImage(canvas, "Button", {400, 400}, {200, 200});
    auto* button = image->GetGameObject()->AddComponent<Button>();
    button->fadeDuration = 0.1f;
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    Step();
    Down({400, 400});
    // Half of the 0.1 second fade has passed, so red has gone half way from 1 to 0.78, which is
    // 0.89. The second half-step completes it.
    Step(0.05f);
    // Half way through the fade on the frame clock.
    EXPECT_NEAR(image->DrawColor().r, 1.0f - 0.22f * 0.5f, 1e-4f);
    Step(0.05f);
    EXPECT_NEAR(image->DrawColor().r, 0.78f, 1e-4f);
    // The button ends at x 500, so 700 is off it. The 0.2 second step outlasts the fade, which
    // lets the colour return fully before it is read.
    MoveTo({700, 400});  // sliding off un-presses
    Step(0.2f);
    EXPECT_FALSE(button->IsPressed());
    EXPECT_NEAR(image->DrawColor().r, 1.0f, 1e-4f);
    Up({700, 400});
    Step();
    EXPECT_EQ(clicks, 0);

    button->SetInteractable(false);
    Step(0.2f);
    EXPECT_NEAR(image->DrawColor().a, 0.5f, 1e-4f);
    Tap({400, 400});
    EXPECT_EQ(clicks, 0);
    button->SetInteractable(true);
    Tap({400, 400});
    EXPECT_EQ(clicks, 1);
}

TEST_F(EventTest, HiddenOrDestroyedObjectsTakeNothing) {
    auto* canvas = MakeCanvas();
    auto* back = Record(MakeImage(canvas, "Back", {400, 400}, {400, 400}));
    (void)back;
    auto* panel = MakeImage(canvas, "Panel", {400, 400}, {200, 200});
    Record(panel);
    panel->GetGameObject()->SetActive(false);
    Tap({400, 400});
    // Panel is still inactive and Back is now gone, so nothing is left under the point. The second
    // tap must leave the log at the three entries of the first.
    GameObject::Destroy(canvas->FindChild("Back"));
    Tap({400, 400});
    EXPECT_THAT(log, ElementsAre("Back.down#0", "Back.up#0", "Back.click#0"));
}

TEST_F(EventTest, AListenerSeesEveryKindWithItsPointerData) {
    auto* canvas = MakeCanvas();
    auto* area = MakeImage(canvas, "WalkArea", {300, 300}, {600, 600});
    auto* listener = area->GetGameObject()->AddComponent<PointerListener>();
    std::vector<std::string> seen;
    listener->onDown = [&](PointerEventData& e) {
        seen.push_back("down " + std::to_string(int(e.position.x)));
    };
    listener->onBeginDrag = [&](PointerEventData& e) {
        seen.push_back("begin " + std::to_string(int(e.pressPosition.x)));
    };
    listener->onDrag = [&](PointerEventData& e) {
        seen.push_back("drag " + std::to_string(int(e.delta.x)));
    };
    listener->onUp = [&](PointerEventData& e) {
        seen.push_back("up " + std::to_string(e.pointerId));
    };
    // The whole gesture arrives before one Step, so it must be replayed in order within that frame
    // rather than reduced to its final state. The 50-pixel move passes the drag threshold. The
    // begin event reports the press point, 100, while the pointer itself is already at 150.
    Down({100, 100}, 3);
    MoveTo({150, 100}, 3);
    Up({150, 100}, 3);
    Step();
    EXPECT_THAT(seen, ElementsAre("down 100", "begin 100", "drag 50", "up 3"));
}

TEST_F(EventTest, CancellingLiftsHeldPointersWithoutClicks) {
    auto* canvas = MakeCanvas();
    Record(MakeImage(canvas, "Box", {400, 400}, {200, 200}));
    Down({400, 400});
    MoveTo({450, 400});
    Step();
    // The releases are delivered inside this call: the log is checked with no Step in between. The
    // up and the end are sent but no click, and the pointer's state is dropped, so the later lift
    // finds nothing to release.
    ui.Events().CancelAll();
    EXPECT_THAT(log,
                ElementsAre("Box.down#0", "Box.begin#0", "Box.drag#0", "Box.up#0", "Box.end#0"));
    EXPECT_EQ(ui.Events().PointerState(0), nullptr);
    Up({400, 400});  // the platform's late up changes nothing
    Step();
    EXPECT_EQ(log.size(), 5u);
}

// Ways a held pointer is taken away without the user's lift. Each must let go of what it
// pressed (up, end of drag) without clicking, and leave other pointers as they were
// unless it takes every pointer.
enum class Loss { FocusLost, TouchCancelled, SceneLoaded };
struct LossCase {
    const char* name;
    Loss loss;
    // True when the loss takes all held pointers and keys, false when it takes pointer 0 alone.
    bool takesEveryPointer;
};

class PointerLossTest : public EventTest, public ::testing::WithParamInterface<LossCase> {
  protected:
    // A failed ASSERT_ macro returns only from this function, so the test body goes on after it.
    // The macros also need the function to return void.
    void Lose(Loss loss) {
        switch (loss) {
            case Loss::FocusLost:
                synthetic.LoseFocus();
                break;
            case Loss::TouchCancelled:
                ASSERT_TRUE(synthetic.CancelPointer(0));
                break;
            case Loss::SceneLoaded:
                ASSERT_TRUE(engine.Scenes().LoadScene("Next"));
                break;
        }
    }
    SyntheticInput synthetic{engine.GetInput()};
};

TEST_P(PointerLossTest, HeldPointersLetGoWithoutClicks) {
    const LossCase& c = GetParam();
    // Registered for each row but loaded only by SceneLoaded.
    engine.Scenes().RegisterScene("Next", [](Scene&) { return true; });
    auto* canvas = MakeCanvas();
    canvas->DontDestroyOnLoad();  // the persistent interface outlives the scene
    Record(MakeImage(canvas, "Stick", {400, 400}, {200, 200}));
    Record(MakeImage(canvas, "Spray", {1500, 400}, {200, 200}));
    ASSERT_TRUE(synthetic.PointerDown(0, {400, 400}));
    // Moves 50 pixels, so Stick is being dragged and owes an end as well as an up. Spray is
    // pressed without moving and owes only an up.
    ASSERT_TRUE(synthetic.PointerMove(0, {450, 400}));
    ASSERT_TRUE(synthetic.PointerDown(1, {1500, 400}));
    ASSERT_TRUE(synthetic.Key("w", true));
    Step();
    // Drops the entries of the presses and the drag, so the checks below see only what the loss
    // itself causes.
    log.clear();

    Lose(c.loss);
    Step();
    Step();  // a scene swaps in at the end of a frame; its release is read in the next
    if (c.takesEveryPointer) {
        EXPECT_THAT(log, ElementsAre("Stick.up#0", "Stick.end#0", "Spray.up#1"));
        EXPECT_EQ(ui.Events().PointerState(1), nullptr);
        EXPECT_FALSE(engine.GetInput().KeyHeld("w"));
    } else {
        EXPECT_THAT(log, ElementsAre("Stick.up#0", "Stick.end#0"));
        EXPECT_NE(ui.Events().PointerState(1), nullptr);
        EXPECT_TRUE(engine.GetInput().KeyHeld("w"));
    }
    EXPECT_EQ(ui.Events().PointerState(0), nullptr);

    // Lifts that arrive late change nothing; a new press works as usual.
    log.clear();
    synthetic.ReleaseAll();
    Step();
    // When only one touch was cancelled, pointer 1 is still held here and ReleaseAll really lifts
    // it, so the log is expected to stay empty only when every pointer was already taken.
    if (c.takesEveryPointer) {
        EXPECT_THAT(log, IsEmpty());
    }
    // Pointer 0 last pressed Stick. Using the same id on Spray shows that no earlier target is
    // left attached to it.
    ASSERT_TRUE(synthetic.PointerDown(0, {1500, 400}));
    Step();
    EXPECT_EQ(log.back(), "Spray.down#0");
}

INSTANTIATE_TEST_SUITE_P(Losses, PointerLossTest,
                         ::testing::Values(LossCase{"FocusLost", Loss::FocusLost, true},
                                           LossCase{"TouchCancelled", Loss::TouchCancelled, false},
                                           LossCase{"SceneLoaded", Loss::SceneLoaded, true}),
                         [](const ::testing::TestParamInfo<LossCase>& row) {
                             return std::string(row.param.name);
                         });

TEST_F(EventTest, KeysReleasedByFocusLossReadAsReleasedThatFrame) {
    SyntheticInput synthetic(engine.GetInput());
    ASSERT_TRUE(synthetic.Key("space", true));
    engine.GetInput().SetAxis("pad:leftx", 0.7f);
    Step();
    synthetic.LoseFocus();
    // Read before the next Step: the key must count as released in the frame that lost focus, and
    // the axis must fall from 0.7 back to zero. One Step later the released flag is gone.
    EXPECT_FALSE(engine.GetInput().KeyHeld("space"));
    EXPECT_TRUE(engine.GetInput().KeyReleased("space"));
    EXPECT_EQ(engine.GetInput().Axis("pad:leftx"), 0.0f);
    Step();
    EXPECT_FALSE(engine.GetInput().KeyReleased("space"));
}

}  // namespace
}  // namespace uitest

namespace uitest {
namespace {

TEST_F(UiTest, PointerOverTheUiIsKnownPerPointer) {
    auto* canvas = MakeCanvas();
    MakeBox(canvas, "Button", {300, 300}, {200, 200})->GetGameObject()->AddComponent<Image>();
    Down({300, 300}, 4);
    // Pointer 5 presses an empty part of the screen. It is not over the UI, yet it still counts
    // among the two active pointers, while pointer 6 was never pressed and must simply read as
    // false.
    Down({1500, 900}, 5);
    Step();
    EXPECT_TRUE(ui.Events().IsPointerOverGameObject(4));
    EXPECT_FALSE(ui.Events().IsPointerOverGameObject(5));
    EXPECT_FALSE(ui.Events().IsPointerOverGameObject(6));
    ASSERT_NE(ui.Events().PointerState(4), nullptr);
    EXPECT_EQ(ui.Events().PointerState(4)->pressPosition, glm::vec2(300, 300));
    EXPECT_EQ(ui.Events().ActivePointers().size(), 2u);
    // The mouse hovers without a press.
    MoveTo({310, 310}, -1);
    Step();
    EXPECT_TRUE(ui.Events().IsPointerOverGameObject(-1));
}

}  // namespace
}  // namespace uitest
