#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine::ui {
class Image;
class Text;
}  // namespace engine::ui

namespace game {

// The first screen of a run: the owner and registration lines and the age-rating mark,
// shown for two seconds before the menus' scene "Start" replaces it.
class HealthPanel : public engine::Component {
  public:
    static constexpr float ShowSeconds = 2.0f;
    static constexpr const char* AgeLimitSprites = "Sprites/Common/AgeLimit";

    // Which of the three age marks (in stored order) a rating shows: 8 the first, 12 the
    // second, anything else the third.
    static int AgeMarkIndex(int ageLimit);

    // Loads "Start" directly (no loading bar); ends the health screen.
    void LoadScene();

  protected:
    void Start() override;

  private:
    engine::Handle<engine::ui::Text> _owner;
    engine::Handle<engine::ui::Image> _ageLimit;
};

}  // namespace game
