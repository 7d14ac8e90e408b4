/*
 * Plays the current mission's dialog as a chain of short routines, one bubble per routine.
 * ShowDialog stores the done action and starts the first; each bubble's callback starts the next,
 * and `_index` carries the position between them. When the lines run out, SlideOut moves the
 * content away, deactivates the panel and runs the action.
 */
#include "game/guide/DialogPanel.h"

#include <string>

#include "engine/assets/FieldReader.h"
#include "engine/assets/Prefab.h"
#include "engine/core/GameObject.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/RectTransform.h"
#include "game/data/Constants.h"
#include "game/data/GameShell.h"
#include "game/data/GameState.h"
#include "game/guide/DialogBubble.h"

namespace game {

void DialogPanel::ReadFields(engine::FieldReader& reader) {
    reader.ReadAsset("_dialogPrefab", _dialogPrefab);
}

void DialogPanel::ShowDialog(std::function<void()> action) {
    _content = engine::Handle<engine::ui::RectTransform>(
        engine::ui::RectOf(GetTransform().Find("Content")));
    _action = std::move(action);
    StartRoutine(InitDialog());
}

// Runs once per line and once more at the end; each bubble starts it again when its
// text shows.
engine::Routine DialogPanel::InitDialog() {
    // The pause also comes before the first bubble and before the slide. With two lines the
    // bubbles start at about 2.0 s and 4.4 s (2.0 pause plus 0.4 pop-in), and SlideOut is called
    // at about 6.8 s.
    co_await engine::WaitSeconds(LinePause);
    auto* gm = GameShell::Current();
    const int m = gm ? gm->State().MissionIndex() : 0;
    // The mission index selects both the lines here and the speaker below, so it must have an
    // entry in both tables. Without a game shell, mission 0 is used.
    const auto& lines = Constants::Dialog[static_cast<std::size_t>(m)];
    if (_index >= static_cast<int>(lines.size())) {
        SlideOut();
        co_return;
    }
    engine::GameObject* copy = engine::Instantiate(_dialogPrefab);
    DialogBubble* bubble = copy ? copy->GetComponent<DialogBubble>() : nullptr;
    const std::string line(lines[static_cast<std::size_t>(_index)]);
    // Advanced before the bubble is filled, so the next routine finds the following line on both
    // the normal and the broken-template path.
    ++_index;
    if (!bubble) {
        // A broken template: skip the bubble but keep the dialog's pace.
        if (copy) engine::GameObject::Destroy(copy);
        StartRoutine(InitDialog());
        co_return;
    }
    if (auto* content = _content.Get()) copy->SetParent(content->GetGameObject(), true);
    engine::Handle<DialogPanel> self(this);
    bubble->Set(line, Constants::Characters[static_cast<std::size_t>(m)], [self] {
        if (auto* panel = self.Get()) panel->StartRoutine(panel->InitDialog());
    });
}

// Without content there is nothing to move, so the panel finishes at once. Otherwise the bubbles
// stay 1 s, then take 1 s to reach x = -1000.
void DialogPanel::SlideOut() {
    auto* content = _content.Get();
    engine::Handle<DialogPanel> self(this);
    auto finish = [self] {
        auto* panel = self.Get();
        if (!panel) return;
        // The panel is hidden before the action runs, so an action that activates it again has the
        // last word. The action is called through a local copy, which stays valid even if it sets
        // a new `_action` through ShowDialog.
        panel->GetGameObject()->SetActive(false);
        if (auto action = panel->_action) action();
    };
    if (!content) {
        finish();
        return;
    }
    engine::Handle<engine::ui::RectTransform> rect(content);
    engine::Tweens::To([rect] { return rect ? rect->AnchoredPosition().x : 0.0f; },
                       [rect](float x) {
                           // Only x is driven; y is read back at each step, so a vertical change
                           // made during the slide is kept.
                           if (rect) rect->SetAnchoredPosition({x, rect->AnchoredPosition().y});
                       },
                       SlideTo, SlideSeconds, content)
        .SetDelay(SlideDelay)
        .OnComplete(finish);
}

}  // namespace game
