#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class GameObject;
namespace ui {
class Text;
}
}  // namespace engine

namespace game {

class CleanManager;

// Watches the mission's pieces and marks each one that comes clean: a chime, a short glow
// of the piece through the dirt shader and its name on a line under the top bar. Once per
// piece per mission; the pieces the win itself wipes are left to the win's own fanfare.
class PieceWatch : public engine::Component {
  public:
    static constexpr float FlashSeconds = 0.7f;
    static constexpr float LineSeconds = 1.8f;
    // What the line says after the piece's name.
    static constexpr const char* CleanSuffix = " 洗干净了！";

    // Pieces that came clean this mission, in the order they did.
    const std::vector<int>& Announced() const { return _announced; }
    // The glow's level, 1 as a piece comes clean and falling to 0 (tests, benchmarks).
    float FlashLevel() const { return _flash; }

    // One look at the pieces and the glow and line advanced by dt (what Update runs).
    void Tick(float dt);

    void ReadFields(engine::FieldReader& reader) override;

  protected:
    void Update(float dt) override { Tick(dt); }

  private:
    void Check(CleanManager& surface, bool won);
    void Announce(CleanManager& surface, int piece);
    void ShowLine(const std::string& text);
    void Animate(CleanManager* surface, float dt);

    engine::Handle<engine::GameObject> _line;
    engine::Handle<engine::ui::Text> _lineText;

    engine::Handle<CleanManager> _surface;
    std::vector<bool> _done;
    std::vector<int> _announced;
    float _flash = 0.0f;
    int _flashPiece = 0;  // 1 + index, as the part map holds it
    float _lineLeft = 0.0f;
};

}  // namespace game
