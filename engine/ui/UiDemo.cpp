/*
 * Builds a sample canvas in code, one object at a time. Node creates and places each object, and
 * Fill, Label and CaptionButton add components on top of it. Button clicks write to a shared
 * status label, and the slider drives the fill of a separate bar. Creation order matters twice:
 * siblings draw in child order, and the status label must exist before the buttons that refer to
 * it.
 */
#include "engine/ui/UiDemo.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace engine::ui {

namespace {

// The braced lists in this file fill these in order: both anchors, pivot, position, size. An empty
// list gives a centred box of 100 by 100.
struct Place {
    glm::vec2 anchorMin{0.5f}, anchorMax{0.5f}, pivot{0.5f}, position{0.0f}, size{100.0f};
};

// The parent is set before the placement, since anchors and position are relative to it. A null
// parent leaves the object at the top of the scene.
RectTransform* Node(Scene& scene, GameObject* parent, const std::string& name, const Place& p) {
    auto* go = GameObject::Create(name, &scene);
    auto* rt = go->AddComponent<RectTransform>();
    if (parent) go->SetParent(parent, false);
    rt->SetAnchors(p.anchorMin, p.anchorMax);
    rt->SetPivot(p.pivot);
    rt->SetSizeDelta(p.size);
    rt->SetAnchoredPosition(p.position);
    return rt;
}

// Anchors on the parent's opposite corners with a size delta of zero make the rect follow the
// parent's size exactly.
Place Stretch() {
    return {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}};
}

Image* Fill(RectTransform* rt, glm::vec4 color) {
    auto* image = rt->GetGameObject()->AddComponent<Image>();
    image->color = color;
    return image;
}

Text* Label(Scene& scene, GameObject* parent, const std::string& name, const std::string& text,
            int size, const Place& p) {
    auto* rt = Node(scene, parent, name, p);
    auto* label = rt->GetGameObject()->AddComponent<Text>();
    label->SetText(text);
    label->SetFontSize(size);
    label->SetAlignment(TextAnchor::MiddleCenter);
    // Without wrapping, the preferred width and height both describe the unbroken text, whatever
    // the rect's width is.
    label->SetWrap(false);
    // Lets a press on the caption reach the button behind it.
    label->raycastTarget = false;
    return label;
}

// A button as wide as its caption plus 50 units each side.
Button* CaptionButton(Scene& scene, GameObject* parent, const std::string& name,
                      const std::string& caption, Text* status) {
    // The width of 10 is only a start, as the fitter below replaces it with the preferred width.
    auto* rt =
        Node(scene, parent, name, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {10, 100}});
    Fill(rt, {0.96f, 0.55f, 0.16f, 1.0f});
    auto* button = rt->GetGameObject()->AddComponent<Button>();
    auto* group = rt->GetGameObject()->AddComponent<HorizontalLayoutGroup>();
    // A caption 200 units wide gives a button of 50 + 200 + 50 = 300.
    group->padding = {50, 50, 0, 0};
    group->controlChildWidth = true;
    group->controlChildHeight = true;
    group->childAlignment = TextAnchor::MiddleCenter;
    rt->GetGameObject()->AddComponent<ContentSizeFitter>()->horizontalFit =
        ContentSizeFitter::FitMode::PreferredSize;
    Label(scene, rt->GetGameObject(), "Text", caption, 44, {});
    // The listener may outlive the label, so it holds a handle and tests it on each click instead
    // of keeping the raw pointer.
    Handle<Text> statusHandle(status);
    button->onClick.AddListener([statusHandle, caption] {
        if (statusHandle) statusHandle->SetText("点击：" + caption);
    });
    return button;
}

}  // namespace

GameObject* BuildDemoCanvas(Scene& scene) {
    auto* canvasRt = Node(scene, nullptr, "DemoCanvas", {});
    GameObject* root = canvasRt->GetGameObject();
    root->AddComponent<Canvas>();
    // Created first so that it draws behind the other children; not being a raycast target, it
    // takes no pointer hits.
    Fill(Node(scene, root, "Background", Stretch()), {0.11f, 0.15f, 0.23f, 1.0f})->raycastTarget =
        false;

    // Anchor and pivot are both at the top centre, so -40 puts the title's top edge 40 units below
    // the canvas's.
    Label(scene, root, "Title", "界面演示", 64,
          {{0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -40}, {1200, 90}})
        ->SetBold(true);
    // Made before the buttons, whose listeners need it.
    Text* status = Label(scene, root, "Status", "点一个按钮", 36,
                         {{0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 40}, {1200, 60}});

    auto* buttons =
        Node(scene, root, "Buttons", {{0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -170}, {1600, 110}});
    auto* row = buttons->GetGameObject()->AddComponent<HorizontalLayoutGroup>();
    row->spacing = 40;
    row->childAlignment = TextAnchor::MiddleCenter;
    CaptionButton(scene, buttons->GetGameObject(), "Button1", "开始游戏", status);
    CaptionButton(scene, buttons->GetGameObject(), "Button2", "商店", status);
    CaptionButton(scene, buttons->GetGameObject(), "Button3", "回到主菜单", status);

    // A row of mission-sized buttons, wider than the screen, in a clipped viewport.
    auto* view = Node(scene, root, "Scroll View",
                      {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 40}, {1700, 320}});
    Fill(view, {1, 1, 1, 0.08f});
    auto* viewport = Node(scene, view->GetGameObject(), "Viewport", Stretch());
    // Clips everything below the viewport when drawing; the view's own background is outside the
    // mask.
    viewport->GetGameObject()->AddComponent<RectMask>();
    // The anchors span the viewport's left edge: the height follows the viewport, the width comes
    // from the fitter, and the pivot at x = 0 makes the row grow to the right.
    auto* content = Node(scene, viewport->GetGameObject(), "Content",
                         {{0, 0}, {0, 1}, {0, 0.5f}, {0, 0}, {0, 0}});
    auto* contentRow = content->GetGameObject()->AddComponent<HorizontalLayoutGroup>();
    contentRow->spacing = 30;
    // Eight items of 900, seven gaps of 30 and 100 of padding make 7510 units against a view of
    // 1700. Vertically 20 + 280 + 20 fills the 320 exactly.
    contentRow->padding = {50, 50, 20, 20};
    contentRow->childAlignment = TextAnchor::MiddleLeft;
    content->GetGameObject()->AddComponent<ContentSizeFitter>()->horizontalFit =
        ContentSizeFitter::FitMode::PreferredSize;
    for (int i = 1; i <= 8; ++i) {
        std::string caption = "任务 " + std::to_string(i);
        auto* item = Node(scene, content->GetGameObject(), "Mission" + std::to_string(i),
                          {{0, 0}, {0, 0}, {0.5f, 0.5f}, {0, 0}, {900, 280}});
        // Green runs from 0.31 for the first item to 0.73 for the eighth, so neighbours can be
        // told apart while scrolling.
        float shade = 0.25f + 0.06f * static_cast<float>(i);
        Fill(item, {0.2f, shade, 0.75f, 1.0f});
        auto* button = item->GetGameObject()->AddComponent<Button>();
        // These items have a fixed size, so the label stretches over the item and needs no layout
        // group.
        Label(scene, item->GetGameObject(), "Text", caption, 56, Stretch());
        Handle<Text> statusHandle(status);
        button->onClick.AddListener([statusHandle, caption] {
            if (statusHandle) statusHandle->SetText("点击：" + caption);
        });
    }
    auto* scroll = view->GetGameObject()->AddComponent<ScrollRect>();
    scroll->content = content;
    scroll->viewport = viewport;
    // Leaves horizontal scrolling only, as the content is just as high as the viewport.
    scroll->vertical = false;

    // A slider as a control, and a bar filled by its image's fill amount.
    auto* sliderRt =
        Node(scene, root, "Slider", {{0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 250}, {1200, 40}});
    Fill(sliderRt, {0.05f, 0.07f, 0.1f, 1.0f});
    // The slider moves the fill's anchors within its parent, so this area sets the span that a
    // full slider covers.
    auto* area = Node(scene, sliderRt->GetGameObject(), "Fill Area", Stretch());
    auto* fill = Node(scene, area->GetGameObject(), "Fill", Stretch());
    // Presses on the filled part go through to the slider's own image.
    Fill(fill, {0.25f, 0.85f, 0.35f, 1.0f})->raycastTarget = false;
    auto* slider = sliderRt->GetGameObject()->AddComponent<Slider>();
    slider->fillRect = fill;
    // No listener is attached yet, so this does not reach the bar below, which keeps its 0.35
    // until the slider next changes.
    slider->SetValue(0.6f);

    auto* bar =
        Node(scene, root, "CleanRate", {{0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 150}, {1200, 40}});
    Fill(bar, {0.05f, 0.07f, 0.1f, 1.0f});
    auto* barFill =
        Fill(Node(scene, bar->GetGameObject(), "Fill", Stretch()), {1.0f, 0.85f, 0.1f, 1.0f});
    barFill->raycastTarget = false;
    barFill->SetFillAmount(0.35f);
    Handle<Image> barHandle(barFill);
    // The slider keeps its default range of 0 to 1, so its value serves as a fill amount without
    // conversion.
    slider->onValueChanged.AddListener([barHandle](float v) {
        if (barHandle) barHandle->SetFillAmount(v);
    });
    return root;
}

}  // namespace engine::ui
