#include "game/guide/GuideBase.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/Material.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiConvert.h"
#include "game/services/ZTool.h"

namespace game {

namespace {
// Gap between the target and its bubble, canvas units.
constexpr float BubbleGap = 40.0f;
}  // namespace

void GuideBase::Awake() {
    auto* button = GetGameObject()->GetComponent<engine::ui::Button>();
    if (!button) return;  // without a button the mask never reports done
    engine::Handle<GuideBase> self(this);
    button->onClick.AddListener([self] {
        if (auto* mask = self.Get()) mask->OnMaskButtonClick();
    });
}

void GuideBase::Init(int index, engine::ui::Canvas* canvas, engine::ui::RectTransform* target,
                     std::function<void(int)> doneAction) {
    _index = index;
    _canvas = engine::Handle<engine::ui::Canvas>(canvas);
    _initTarget = engine::Handle<engine::ui::RectTransform>(target);
    _doneAction = std::move(doneAction);
}

bool GuideBase::IsRaycastLocationValid(glm::vec2 screenPoint) const {
    auto* target = _target.Get();
    return !(target && engine::ui::RectangleContainsScreenPoint(*target, screenPoint));
}

void GuideBase::Guide(engine::ui::Canvas& canvas, engine::ui::RectTransform& target) {
    if (auto* image = GetGameObject()->GetComponent<engine::ui::Image>()) {
        // A template without its own material still dims: give the image a fresh one.
        if (!image->material) image->material = std::make_shared<engine::Material>("guidemask");
        _material = image->material;
    }
    // A canvas switched on this frame is fitted to the screen only at the next frame's
    // input; measure against the screen as it is now.
    if (auto* e = engine::Engine::TryCurrent()) canvas.UpdateScreen(e->GetInput().ScreenSize());
    _target = engine::Handle<engine::ui::RectTransform>(&target);
    _targetCorners = target.GetWorldCorners();
    for (auto& corner : _targetCorners)
        corner = glm::vec3(ZTool::WorldToScreenPoint(canvas, corner), 0.0f);
    const glm::vec3& c0 = _targetCorners[0];
    const glm::vec3& c1 = _targetCorners[1];
    const glm::vec3& c3 = _targetCorners[3];
    _center.x = c0.x + (c3.x - c0.x) * 0.5f;
    _center.y = c0.y + (c1.y - c0.y) * 0.5f;
    if (_material) _material->SetVector("_Center", glm::vec4(_center, 0.0f));
}

glm::vec2 GuideBase::HalfSize() const {
    const glm::vec3& c0 = _targetCorners[0];
    return {(_targetCorners[3].x - c0.x) * 0.5f, (_targetCorners[1].y - c0.y) * 0.5f};
}

void GuideBase::FindBubble() {
    auto& self = GetTransform();
    _guide = engine::Handle<engine::ui::RectTransform>(engine::ui::RectOf(self.Find("Guide")));
    engine::Transform* label = self.Find("Guide/Text");
    _text = engine::Handle<engine::ui::Text>(
        label ? label->GetGameObject()->GetComponent<engine::ui::Text>() : nullptr);
}

// The bubble stands beside the target towards the middle of the screen: left of a target
// in the right half, right of one in the left half (x = 0 counts as left). Above the
// middle the top edges are level, below it the bottom edges. The target's position is in
// its parent's frame and the bubble's in the mask's; both are full-screen frames centred
// on the screen.
void GuideBase::PlaceBubble(const engine::ui::RectTransform& target) {
    auto* bubble = _guide.Get();
    if (!bubble) return;
    glm::vec3 p = target.LocalPosition();
    float w = target.Width();
    float h = target.Height();
    bool right = p.x > 0.0f;
    bool upper = p.y > 0.0f;
    bubble->SetPivot({right ? 1.0f : 0.0f, upper ? 1.0f : 0.0f});
    float x = right ? p.x - w / 2 - BubbleGap : p.x + w / 2 + BubbleGap;
    float y = upper ? p.y + h / 2 : p.y - h / 2;
    bubble->SetLocalPosition({x, y, 0.0f});
}

void GuideBase::SetBubbleText(std::string_view text) {
    if (auto* label = _text.Get()) label->SetText(std::string(text));
}

void GuideBase::ReportDone() {
    if (_doneAction) _doneAction(_index);
}

}  // namespace game
