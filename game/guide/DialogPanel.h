#pragma once

#include <functional>
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/ui/RectTransform.h"

namespace engine {
class Prefab;
}  // namespace engine

namespace game {

// The customer's lines before the washing starts: one bubble every 2 s (after the one
// before has popped in), then the bubbles slide off to the left and the panel hides and
// hands control back. The caller activates the panel first. Lines already shown stay
// shown: a second ShowDialog shows no bubble, only the slide and the done action.
class DialogPanel : public engine::Component {
  public:
    static constexpr float LinePause = 2.0f;
    static constexpr float SlideDelay = 1.0f;
    static constexpr float SlideSeconds = 1.0f;
    static constexpr float SlideTo = -1000.0f;

    void ShowDialog(std::function<void()> action);

    // Index of the next line to show.
    int NextLine() const { return _index; }
    engine::ui::RectTransform* Content() const { return _content.Get(); }

    // "_dialogPrefab": the bubble template (with a DialogBubble).
    void ReadFields(engine::FieldReader& reader) override;

  private:
    engine::Routine InitDialog();
    void SlideOut();

    std::shared_ptr<engine::Prefab> _dialogPrefab;
    engine::Handle<engine::ui::RectTransform> _content;
    int _index = 0;
    std::function<void()> _action;
};

}  // namespace game
