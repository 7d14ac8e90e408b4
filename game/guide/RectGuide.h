#pragma once

#include <string_view>

#include "game/guide/GuideBase.h"

namespace game {

// A rectangular hole: it starts as large as the screen and shrinks linearly onto the
// target, ending 10 units larger than it on every side; the bubble waits for the end.
class RectGuide : public GuideBase {
  public:
    static constexpr float FrameWidth = 10.0f;
    static constexpr float ShrinkSeconds = 0.2f;

    void Show(std::string_view guide = {});

    void Guide(engine::ui::Canvas& canvas, engine::ui::RectTransform& target) override;
    void Guide(engine::ui::Canvas& canvas, engine::ui::RectTransform& target, float frameWidth,
               float time);
    void OnMaskButtonClick() override { ReportDone(); }

    float Width() const { return _width; }
    float Height() const { return _height; }

  private:
    float _width = 0.0f;
    float _height = 0.0f;
};

}  // namespace game
