#pragma once

#include <glm/vec2.hpp>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/Input.h"
#include "engine/ui/PointerEvents.h"

namespace engine::ui {

class Graphic;

// Turns the frame's pointer events into UI events, per pointer (the mouse's buttons
// count as separate pointers). For each pointer:
//
//   event   state          what happens
//   Down    idle           raycast; down to the hit's nearest down handler (else its
//                          click handler becomes the press target); the nearest drag
//                          handler is remembered; -> pressed
//   Move    pressed        past the drag threshold (and with a drag handler): begin drag
//                          (a press target that is not the drag target gets its up now
//                          and loses the click) -> dragging
//   Move    dragging       drag to the drag target
//   Up      pressed or     up to the press target; click when the hit's click handler
//           dragging       is the press target and no drag began; end drag -> idle
//   Cancel  pressed or     up to the press target, never a click; end drag -> idle
//           dragging       (a cancelled touch; for AllPointers every pointer: focus
//                          lost, a new scene)
//
// A pointer's events never depend on another's: a thumb dragging the look area and one
// holding a button are both served in every frame.
class EventSystem {
  public:
    EventSystem();
    ~EventSystem();
    EventSystem(const EventSystem&) = delete;
    EventSystem& operator=(const EventSystem&) = delete;

    // The most recently made event system still alive.
    static EventSystem* Current();

    // Movement before a press turns into a drag, in pixels of a 1080-high screen (scaled
    // with the screen height).
    float dragThreshold = 10.0f;
    bool enabled = true;

    // Handles the events in order. `time` stamps presses (game seconds).
    void Process(const std::vector<PointerEvent>& events, glm::vec2 screenSize, double time = 0.0);
    void HandleEvent(const PointerEvent& event, glm::vec2 screenSize, double time = 0.0);
    // Lifts every held pointer (up and end drag, no clicks), as a Cancel event for
    // AllPointers does.
    void CancelAll();

    // The pressed or dragging state of a pointer, or nullptr when it is not down.
    const PointerEventData* PointerState(int pointerId, int button = 0) const;
    std::vector<const PointerEventData*> ActivePointers() const;
    // True while the pointer is down on something the UI took.
    bool IsPointerOverGameObject(int pointerId, int button = 0) const;

    // The topmost raycast target under a screen point across all root canvases (canvas
    // sort order, then draw order), or nullptr.
    static GameObject* RaycastTopmost(glm::vec2 screenPoint);
    // Every graphic that takes the point, topmost first.
    static std::vector<Graphic*> RaycastAll(glm::vec2 screenPoint);

    // The nearest handler of type H from `go` upwards (itself included), or nullptr.
    template <class H>
    static GameObject* FindHandler(GameObject* go) {
        for (GameObject* g = go; g; g = g->Parent())
            for (auto& c : g->Components())
                if (dynamic_cast<H*>(c.get()) && c->IsActiveAndEnabled() && !c->IsDestroying())
                    return g;
        return nullptr;
    }
    // Calls fn(handler) on every active handler of type H on `go`; false when none.
    template <class H, class Fn>
    static bool Execute(GameObject* go, Fn&& fn) {
        if (!go) return false;
        std::vector<Handle<Component>> handlers;
        for (auto& c : go->Components())
            if (dynamic_cast<H*>(c.get())) handlers.emplace_back(c.get());
        bool any = false;
        for (auto& h : handlers) {
            if (!h || !h->IsActiveAndEnabled() || h->IsDestroying()) continue;
            fn(*dynamic_cast<H*>(h.Get()));
            any = true;
        }
        return any;
    }

  private:
    using Key = std::pair<int, int>;  // pointer id, button
    using State = std::shared_ptr<PointerEventData>;
    void Down(const PointerEvent& e, double time);
    void Move(const State& p, glm::vec2 position, float threshold);
    void Up(const State& p, glm::vec2 position, float threshold, bool allowClick);
    void Cancel(int pointerId);

    // Shared so a handler that cancels every pointer cannot pull the state from under
    // the dispatch that called it.
    std::map<Key, State> _pointers;
    glm::vec2 _mouse{-1.0f};
    bool _mouseKnown = false;
    EventSystem* _previous = nullptr;
};

}  // namespace engine::ui
