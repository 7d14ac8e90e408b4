#pragma once

#include <string_view>

#include "game/guide/GuideBase.h"

namespace game {

// A round hole around the target: it flashes from the screen's width down to a little
// more than the target's half diagonal. The bubble keeps whatever state it had.
class CircleGuide : public GuideBase {
  public:
    static constexpr float Scale = 1.1f;
    static constexpr float ShrinkSeconds = 0.2f;

    void Show(std::string_view guide = {});

    void Guide(engine::ui::Canvas& canvas, engine::ui::RectTransform& target) override;
    void Guide(engine::ui::Canvas& canvas, engine::ui::RectTransform& target, float startSize,
               float scale, float time);
    void OnMaskButtonClick() override { ReportDone(); }

    float Radius() const { return _r; }

  private:
    float _r = 0.0f;
};

}  // namespace game
