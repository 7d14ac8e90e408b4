#pragma once

#include <functional>
#include <glm/vec2.hpp>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

namespace engine::ui {

// One pointer's state as the event system hands it to handlers. The mouse is pointer -1
// (its buttons in `button`); each touch has its own id >= 0. Screen pixels, y up.
struct PointerEventData {
    int pointerId = -1;
    int button = 0;  // 0 left (and every touch), 1 right, 2 middle
    glm::vec2 position{0.0f};
    glm::vec2 delta{0.0f};  // since the previous event of this pointer
    glm::vec2 pressPosition{0.0f};
    bool dragging = false;
    bool eligibleForClick = false;
    // A drag target may clear this at the initialise-potential-drag call to begin its
    // drag on the first movement (a slider follows the finger at once).
    bool useDragThreshold = true;
    Handle<GameObject> pointerCurrentRaycast;  // topmost hit under the pointer
    Handle<GameObject> pointerPress;           // object that took the down
    Handle<GameObject> pointerDrag;            // object the drag goes to
    double pressTime = 0.0;
    // A handler may set this to tell later code (its own object's siblings) it acted.
    bool used = false;
};

// Mixins a component implements to receive pointer events. An event goes to the hit
// object's nearest handler of that kind: itself, else its nearest parent that has one.
//   down         pointer pressed over the object
//   up           the pointer that pressed it went up (wherever), or a drag took over
//   click        down and up over the same handler, with no drag in between
//   begin drag   the pressed pointer moved past the drag threshold
//   drag         every movement of a dragging pointer, to the object that began it
//   end drag     the dragging pointer went up
class IPointerDownHandler {
  public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& e) = 0;
};
class IPointerUpHandler {
  public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& e) = 0;
};
class IPointerClickHandler {
  public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& e) = 0;
};
// Called at the down on the object that would get the drag (a scroll view stops its
// coasting there).
class IInitializePotentialDragHandler {
  public:
    virtual ~IInitializePotentialDragHandler() = default;
    virtual void OnInitializePotentialDrag(PointerEventData& e) = 0;
};
class IBeginDragHandler {
  public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& e) = 0;
};
class IDragHandler {
  public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& e) = 0;
};
class IEndDragHandler {
  public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& e) = 0;
};

// Pointer events to callbacks, for objects that only need to be told. It handles every
// kind (so events stop here and do not bubble further); an empty callback is skipped.
class PointerListener : public Component,
                        public IPointerDownHandler,
                        public IPointerUpHandler,
                        public IPointerClickHandler,
                        public IBeginDragHandler,
                        public IDragHandler,
                        public IEndDragHandler {
  public:
    using Callback = std::function<void(PointerEventData&)>;
    Callback onDown, onUp, onClick, onBeginDrag, onDrag, onEndDrag;

    void OnPointerDown(PointerEventData& e) override { Call(onDown, e); }
    void OnPointerUp(PointerEventData& e) override { Call(onUp, e); }
    void OnPointerClick(PointerEventData& e) override { Call(onClick, e); }
    void OnBeginDrag(PointerEventData& e) override { Call(onBeginDrag, e); }
    void OnDrag(PointerEventData& e) override { Call(onDrag, e); }
    void OnEndDrag(PointerEventData& e) override { Call(onEndDrag, e); }

  private:
    static void Call(const Callback& cb, PointerEventData& e) {
        if (cb) {
            Callback copy = cb;  // the callback may replace itself
            copy(e);
        }
    }
};

}  // namespace engine::ui
