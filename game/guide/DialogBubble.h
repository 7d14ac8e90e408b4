#pragma once

#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "game/data/Enums.h"

namespace engine::ui {
class Image;
class RectTransform;
class Text;
}  // namespace engine::ui

namespace game {

// One line of a customer's dialog: the speaker's avatar ("Avatar") and the text ("Text")
// in a bubble that pops in and only then shows its words, all at once.
class DialogBubble : public engine::Component {
  public:
    static constexpr float PopSeconds = 0.4f;

    // Fills and pops in the bubble; `cb` runs once the text shows.
    void Set(const std::string& text, Character character, std::function<void()> cb);

  protected:
    void Awake() override;

  private:
    void Init();

    engine::Handle<engine::ui::RectTransform> _rect;
    engine::Handle<engine::ui::Text> _text;
    engine::Handle<engine::ui::Image> _avatar;
    // Added to the text's height; half of it to the bubble's width.
    int _frameWidth = 50;
    // Kept from the design; the text is shown whole, never typed out.
    float _speed = 0.5f;
};

}  // namespace game
