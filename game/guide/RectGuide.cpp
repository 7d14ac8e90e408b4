/*
 * Runs the rectangular mask: measures the target, then animates the hole from screen size down to
 * the target through two material values. Show calls the four-argument Guide, which calls the
 * two-argument one for measuring and placing, then hides the bubble and starts the tween. The
 * tween's end reveals the bubble.
 */
#include "game/guide/RectGuide.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/Material.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace game {

namespace {
// The margin shown until the shrink's first step replaces it.
constexpr float StillMargin = 20.0f;

// Without a running engine the size is zero, so the hole would grow to its final size instead of
// shrinking.
glm::vec2 ScreenSize() {
    auto* e = engine::Engine::TryCurrent();
    return e ? e->GetInput().ScreenSize() : glm::vec2(0.0f);
}
}  // namespace

void RectGuide::Show(std::string_view guide) {
    auto* canvas = _canvas.Get();
    auto* target = _initTarget.Get();
    if (canvas && target) Guide(*canvas, *target, FrameWidth, ShrinkSeconds);
    // Comes after Guide, because Guide looks up the label this writes to. If the canvas or target
    // is gone, the text reaches only a label found by an earlier call.
    SetBubbleText(guide);
}

void RectGuide::Guide(engine::ui::Canvas& canvas, engine::ui::RectTransform& target) {
    GuideBase::Guide(canvas, target);
    FindBubble();
    if (auto* bubble = _guide.Get()) bubble->GetGameObject()->SetActive(true);
    glm::vec2 half = HalfSize();
    // Half extents, not full sizes: a target of 200 by 80 gives 100 and 40, so the sliders start
    // at 120 and 60.
    _width = half.x;
    _height = half.y;
    if (_material) {
        _material->SetFloat("_Mode", 0.0f);
        _material->SetFloat("_SliderX", _width + StillMargin);
        _material->SetFloat("_SliderY", _height + StillMargin);
    }
    PlaceBubble(target);
}

void RectGuide::Guide(engine::ui::Canvas& canvas, engine::ui::RectTransform& target,
                      float frameWidth, float time) {
    // Must come first: it sets the half extents, the material and the bubble handle used below.
    Guide(canvas, target);
    if (auto* bubble = _guide.Get()) bubble->GetGameObject()->SetActive(false);
    // A new show restarts the shrink rather than racing the old one.
    engine::Tweens::KillTweensOf(this);
    // Shared by the tween's getter and setter, which outlive this call. On a 1920 by 1080 screen
    // with half extents 100 and 40, the sliders go from (1920, 1080) to (110, 50) and pass (1015,
    // 565) halfway, at 0.1 s.
    auto size = std::make_shared<glm::vec2>(ScreenSize());
    engine::Handle<RectGuide> self(this);
    engine::Tweens::To([size] { return *size; },
                       [size, self](glm::vec2 v) {
                           *size = v;
                           auto* mask = self.Get();
                           if (!mask || !mask->_material) return;
                           mask->_material->SetFloat("_SliderX", v.x);
                           mask->_material->SetFloat("_SliderY", v.y);
                       },
                       {_width + frameWidth, _height + frameWidth}, time, this)
        .SetEase(engine::Ease::Linear)
        .OnComplete([self] {
            auto* mask = self.Get();
            if (!mask) return;
            if (auto* bubble = mask->_guide.Get()) bubble->GetGameObject()->SetActive(true);
        });
}

}  // namespace game
