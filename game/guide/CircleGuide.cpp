/*
 * Sets the round mask's radius in the material: one overload writes it at once, the other calls
 * that first, then tweens from a start size to the scaled radius.
 */
#include "game/guide/CircleGuide.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/render/Material.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace game {

void CircleGuide::Show(std::string_view guide) {
    auto* canvas = _canvas.Get();
    auto* target = _initTarget.Get();
    auto* e = engine::Engine::TryCurrent();
    // With no current engine the tween starts at 0, so the hole grows instead of shrinking.
    float screenWidth = e ? e->GetInput().ScreenSize().x : 0.0f;
    if (canvas && target) Guide(*canvas, *target, screenWidth, Scale, ShrinkSeconds);
    SetBubbleText(guide);
}

void CircleGuide::Guide(engine::ui::Canvas& canvas, engine::ui::RectTransform& target) {
    GuideBase::Guide(canvas, target);
    FindBubble();
    glm::vec2 half = HalfSize();
    // Half the diagonal, so the circle reaches the target's corners: halves of 30 and 40 give 50,
    // and Show's tween ends at 55.
    _r = std::sqrt(half.x * half.x + half.y * half.y);
    if (_material) {
        _material->SetFloat("_Mode", 1.0f);
        _material->SetFloat("_Slider", _r);
    }
    PlaceBubble(target);
}

void CircleGuide::Guide(engine::ui::Canvas& canvas, engine::ui::RectTransform& target,
                        float startSize, float scale, float time) {
    Guide(canvas, target);
    // A tween left from an earlier call would keep writing the same _Slider.
    engine::Tweens::KillTweensOf(this);
    // Both callbacks outlive this call, so they share the value on the heap.
    auto value = std::make_shared<float>(startSize);
    engine::Handle<CircleGuide> self(this);
    engine::Tweens::To([value] { return *value; },
                       [value, self](float v) {
                           *value = v;
                           auto* mask = self.Get();
                           if (mask && mask->_material) mask->_material->SetFloat("_Slider", v);
                       },
                       _r * scale, time, this)
        .SetEase(engine::Ease::Flash);
}

}  // namespace game
