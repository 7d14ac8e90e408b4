/*
 * Turns raw pointer events into down, drag, up and click calls on game objects. HandleEvent keeps
 * one shared record per held pointer and button in _pointers, created by Down and removed before
 * Up runs. Targets come from a raycast through the root canvases, followed by a FindHandler
 * search. Handlers may change the scene while they run, so targets are kept as handles and looked
 * up again between calls.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"

namespace engine::ui {

namespace {

EventSystem* s_current = nullptr;

// Graphics under `go` in draw order: a parent before its children, siblings in order.
void CollectGraphics(GameObject& go, std::vector<Graphic*>& out) {
    // An inactive object hides its whole subtree, so the recursion stops here.
    if (!go.ActiveSelf() || go.IsDestroying()) return;
    for (auto& c : go.Components())
        if (auto* g = dynamic_cast<Graphic*>(c.get()); g && g->Enabled() && !g->IsDestroying())
            out.push_back(g);
    for (auto& child : go.Children()) CollectGraphics(*child, out);
}

// The filters of the graphic's object and of every parent up to its canvas.
bool FiltersAccept(const Graphic& g, const GameObject* canvasObject, glm::vec2 p) {
    // One active filter that rejects the point is enough to discard the hit. The canvas's own
    // object is still checked before the walk ends.
    for (const GameObject* go = g.GetGameObject(); go; go = go->Parent()) {
        for (auto& c : go->Components()) {
            auto* f = dynamic_cast<const IRaycastFilter*>(c.get());
            if (f && c->IsActiveAndEnabled() && !f->IsRaycastLocationValid(p)) return false;
        }
        if (go == canvasObject) break;
    }
    return true;
}

// The graphics hit at `p`, topmost first (canvases front to back, then each canvas's
// graphics against draw order), until `visit` returns true.
template <class Visit>
void VisitHits(glm::vec2 p, Visit&& visit) {
    auto canvases = Canvas::RootCanvasesInDrawOrder();
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        Canvas* canvas = *it;
        if (!canvas->raycastTarget) continue;
        std::vector<Graphic*> graphics;
        CollectGraphics(*canvas->GetGameObject(), graphics);
        for (auto g = graphics.rbegin(); g != graphics.rend(); ++g) {
            Graphic* graphic = *g;
            if (!graphic->raycastTarget || !graphic->IsActiveAndEnabled()) continue;
            if (!graphic->Raycast(p)) continue;
            // Tested last because it walks up the parents, so it runs only for graphics that were
            // actually hit.
            if (!FiltersAccept(*graphic, canvas->GetGameObject(), p)) continue;
            if (visit(graphic)) return;
        }
    }
}

}  // namespace

// The newest system becomes current and remembers the one before it, which the destructor
// restores. Destroying systems in reverse order of creation keeps this chain valid.
EventSystem::EventSystem() : _previous(s_current) {
    s_current = this;
}

EventSystem::~EventSystem() {
    if (s_current == this) s_current = _previous;
}

EventSystem* EventSystem::Current() {
    return s_current;
}

std::vector<Graphic*> EventSystem::RaycastAll(glm::vec2 screenPoint) {
    std::vector<Graphic*> hits;
    VisitHits(screenPoint, [&](Graphic* g) {
        hits.push_back(g);
        // Returning false keeps the visit going, so every hit is collected; RaycastTopmost returns
        // true to stop at the first.
        return false;
    });
    return hits;
}

GameObject* EventSystem::RaycastTopmost(glm::vec2 screenPoint) {
    GameObject* top = nullptr;
    VisitHits(screenPoint, [&](Graphic* g) {
        top = g->GetGameObject();
        return true;
    });
    return top;
}

void EventSystem::Process(const std::vector<PointerEvent>& events, glm::vec2 screenSize,
                          double time) {
    for (const auto& e : events) HandleEvent(e, screenSize, time);
}

void EventSystem::HandleEvent(const PointerEvent& e, glm::vec2 screenSize, double time) {
    // The mouse position is recorded even while the system is disabled, so IsPointerOverGameObject
    // can still answer for a hovering mouse.
    if (e.pointerId == -1 && e.type != PointerEvent::Type::Cancel) {
        _mouse = e.position;
        _mouseKnown = true;
    }
    if (!enabled) return;
    // The threshold grows with the window height: a dragThreshold of 10 becomes 20 pixels on a
    // 2160-high screen.
    float threshold = dragThreshold * (screenSize.y > 0.0f ? screenSize.y / 1080.0f : 1.0f);
    // Negative ids have a record for each button, while other pointers use button 0 whatever the
    // event says.
    Key key{e.pointerId, e.pointerId < 0 ? e.button : 0};
    switch (e.type) {
        case PointerEvent::Type::Down: {
            if (auto it = _pointers.find(key); it != _pointers.end()) {
                // The up got lost: finish that press quietly first.
                State old = it->second;
                // Erased before Up runs, so handlers no longer find this press in _pointers; the
                // local copy keeps the record alive.
                _pointers.erase(it);
                Up(old, old->position, threshold, false);
            }
            Down(e, time);
            break;
        }
        case PointerEvent::Type::Move: {
            // A mouse move carries every held mouse button along.
            std::vector<State> moving;
            // Copied out first, because a handler called from Move may change _pointers, for
            // example through CancelAll.
            for (auto& [k, state] : _pointers)
                if (k.first == e.pointerId) moving.push_back(state);
            for (auto& state : moving) Move(state, e.position, threshold);
            break;
        }
        case PointerEvent::Type::Up: {
            auto it = _pointers.find(key);
            if (it == _pointers.end()) break;
            State state = it->second;
            _pointers.erase(it);
            Up(state, e.position, threshold, true);
            break;
        }
        case PointerEvent::Type::Cancel:
            Cancel(e.pointerId);
            break;
    }
}

void EventSystem::Down(const PointerEvent& e, double time) {
    auto p = std::make_shared<PointerEventData>();
    p->pointerId = e.pointerId;
    p->button = e.pointerId < 0 ? e.button : 0;
    p->position = p->pressPosition = e.position;
    p->pressTime = time;
    p->eligibleForClick = true;
    // Stored before any handler runs, so PointerState already finds this press from inside
    // OnPointerDown.
    _pointers[{p->pointerId, p->button}] = p;

    GameObject* hit = RaycastTopmost(e.position);
    p->pointerCurrentRaycast = hit;
    GameObject* press = FindHandler<IPointerDownHandler>(hit);
    // Found before the down runs: a down handler may reparent or hide things.
    GameObject* drag = FindHandler<IDragHandler>(hit);
    Handle<GameObject> dragHandle(drag);
    if (press) {
        p->pointerPress = press;
        Execute<IPointerDownHandler>(press, [&](IPointerDownHandler& h) { h.OnPointerDown(*p); });
    } else {
        // With nothing to receive the down, the click handler becomes the press target, so an
        // object that only handles clicks can still be clicked.
        p->pointerPress = FindHandler<IPointerClickHandler>(hit);
    }
    p->pointerDrag = dragHandle;
    // The down handler may have destroyed the drag target, in which case the handle is empty and
    // the call is skipped.
    if (GameObject* d = dragHandle.Get())
        Execute<IInitializePotentialDragHandler>(
            d, [&](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(*p); });
}

void EventSystem::Move(const State& p, glm::vec2 position, float threshold) {
    p->delta = position - p->position;
    if (p->delta == glm::vec2(0.0f)) return;
    p->position = position;
    p->pointerCurrentRaycast = RaycastTopmost(position);
    if (!p->dragging && p->pointerDrag) {
        // Measured from where the press began, not from the last move: from (100, 100) to (106,
        // 108) is 10 pixels, which starts a drag at threshold 10.
        float moved = glm::length(position - p->pressPosition);
        if (!p->useDragThreshold || moved >= threshold) {
            p->dragging = true;
            // Once a drag begins the press can no longer end in a click, even if it is released
            // over the same object.
            p->eligibleForClick = false;
            if (GameObject* d = p->pointerDrag.Get())
                Execute<IBeginDragHandler>(d, [&](IBeginDragHandler& h) { h.OnBeginDrag(*p); });
            // The press was not the drag's: it lets go now (a button in a scroll view).
            GameObject* press = p->pointerPress.Get();
            if (press && press != p->pointerDrag.Get()) {
                Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(*p); });
                // Cleared so that Up does not send a second OnPointerUp to the same object.
                p->pointerPress.Reset();
            }
        }
    }
    // The move that begins a drag also delivers its first OnDrag, right after OnBeginDrag.
    if (p->dragging)
        if (GameObject* d = p->pointerDrag.Get())
            Execute<IDragHandler>(d, [&](IDragHandler& h) { h.OnDrag(*p); });
}

void EventSystem::Up(const State& p, glm::vec2 position, float threshold, bool allowClick) {
    // Movement that was not reported before the release is delivered first. It may start a drag,
    // which then rules out the click.
    if (position != p->position) Move(p, position, threshold);
    p->delta = glm::vec2(0.0f);
    GameObject* hit = RaycastTopmost(position);
    p->pointerCurrentRaycast = hit;
    GameObject* clickTarget = FindHandler<IPointerClickHandler>(hit);
    // The click target is fixed before OnPointerUp runs, since that handler may move or hide
    // things.
    Handle<GameObject> clickHandle(clickTarget);
    if (GameObject* press = p->pointerPress.Get())
        Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(*p); });
    // Read again, because the up handler may have destroyed the pressed object.
    GameObject* press = p->pointerPress.Get();
    // A click needs press and release to resolve to the same object: pressing A and releasing over
    // B sends the up to A and no click.
    if (allowClick && p->eligibleForClick && press && clickHandle.Get() == press)
        Execute<IPointerClickHandler>(press,
                                      [&](IPointerClickHandler& h) { h.OnPointerClick(*p); });
    if (p->dragging)
        if (GameObject* d = p->pointerDrag.Get())
            Execute<IEndDragHandler>(d, [&](IEndDragHandler& h) { h.OnEndDrag(*p); });
    p->dragging = false;
    p->eligibleForClick = false;
    p->pointerPress.Reset();
    p->pointerDrag.Reset();
}

void EventSystem::CancelAll() {
    Cancel(PointerEvent::AllPointers);
}

void EventSystem::Cancel(int pointerId) {
    // The records leave the map before any handler is called, so handlers cannot disturb the
    // iteration.
    std::vector<State> cancelled;
    for (auto it = _pointers.begin(); it != _pointers.end();) {
        if (pointerId == PointerEvent::AllPointers || it->first.first == pointerId) {
            cancelled.push_back(it->second);
            it = _pointers.erase(it);
        } else {
            ++it;
        }
    }
    // Passing the record's own position means no move is sent. Handlers still get their up and
    // end-drag calls, but no click.
    for (auto& state : cancelled) Up(state, state->position, 0.0f, false);
}

// Returns nullptr when that pointer or button is not held. The map owns the record, so the pointer
// should not be kept after the press ends.
const PointerEventData* EventSystem::PointerState(int pointerId, int button) const {
    auto it = _pointers.find({pointerId, pointerId < 0 ? button : 0});
    return it == _pointers.end() ? nullptr : it->second.get();
}

std::vector<const PointerEventData*> EventSystem::ActivePointers() const {
    std::vector<const PointerEventData*> out;
    for (auto& [key, state] : _pointers) out.push_back(state.get());
    return out;
}

bool EventSystem::IsPointerOverGameObject(int pointerId, int button) const {
    // A held pointer answers from its latest stored raycast. A mouse with no such press is raycast
    // afresh at its last known position, and an unpressed touch is over nothing.
    if (const PointerEventData* p = PointerState(pointerId, button))
        return static_cast<bool>(p->pointerCurrentRaycast);
    if (pointerId < 0 && _mouseKnown) return RaycastTopmost(_mouse) != nullptr;
    return false;
}

}  // namespace engine::ui
