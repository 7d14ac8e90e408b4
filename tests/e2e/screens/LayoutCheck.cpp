/*
 * Measures the interface as it is laid out now and puts layout problems into words. Check hands
 * each root canvas to a Walker, which goes down the object tree carrying the clip left by the
 * masks above. Graphics that show are tested against the screen, the safe area and their text, and
 * pointer targets are confirmed by a raycast. Confirmed ones collect in a shared list that
 * Overlaps compares pair by pair, so it has to run after the last canvas.
 */
#include "LayoutCheck.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <sstream>

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace layoutcheck {

using engine::GameObject;
using engine::ui::Rect;

namespace {

constexpr float Slack = 1.0f;  // pixels: rounding at the edges

// Rects that only touch count as apart: 0..10 and 10..20 give lo.x = hi.x = 10 and an empty
// result. Without the early return, separate rects would get a negative size.
Rect Intersect(const Rect& a, const Rect& b) {
    glm::vec2 lo = glm::max(a.Min(), b.Min()), hi = glm::min(a.Max(), b.Max());
    if (hi.x <= lo.x || hi.y <= lo.y) return {};
    return Rect::MinMax(lo, hi);
}

bool Inside(const Rect& r, const Rect& area) {
    return r.x >= area.x - Slack && r.y >= area.y - Slack &&
           r.x + r.width <= area.x + area.width + Slack &&
           r.y + r.height <= area.y + area.height + Slack;
}

// With the arguments swapped, the slack favours the cover: a backdrop starting at x = 0.8 still
// covers a screen starting at 0.
bool Covers(const Rect& r, const Rect& screen) {
    return Inside(screen, r);
}

std::string Show(const Rect& r) {
    std::ostringstream s;
    s.precision(0);
    s << std::fixed << "(" << r.x << ", " << r.y << ") " << r.width << " x " << r.height;
    return s.str();
}

// An object counts as its own ancestor, which Graphic relies on when the raycast hits the graphic
// itself.
bool IsAncestor(const GameObject* a, const GameObject* b) {
    for (const GameObject* g = b; g; g = g->Parent())
        if (g == a) return true;
    return false;
}

// The object that handles pointers for `go` (itself or the nearest ancestor), or nullptr.
GameObject* HandlerOf(GameObject* go) {
    using namespace engine::ui;
    for (GameObject* g = go; g; g = g->Parent()) {
        // An answer counts only when it is `g` itself, so the nearest object with one of the three
        // interfaces wins.
        if (EventSystem::FindHandler<IPointerDownHandler>(g) == g ||
            EventSystem::FindHandler<IPointerClickHandler>(g) == g ||
            EventSystem::FindHandler<IDragHandler>(g) == g)
            return g;
    }
    return nullptr;
}

// A control is something a pointer presses that is not the backdrop of the whole (safe)
// screen: a dialog's dimming mask, the look area, and whatever is drawn on them.
bool IsControl(GameObject* go, const Rect& safe) {
    GameObject* handler = HandlerOf(go);
    if (!handler) return false;
    auto* rt = dynamic_cast<engine::ui::RectTransform*>(&handler->GetTransform());
    return !(rt && Covers(rt->WorldRect(), safe));
}

struct Walker {
    Rect screen, safe;
    Findings out;
    struct Reach {
        GameObject* go;
        Rect rect;
    };
    std::vector<Reach> reachable;

    // No `clip` means no mask above. An inactive object or one with a vanishing rect ends the
    // descent, children included.
    void Visit(GameObject& go, std::optional<Rect> clip) {
        if (!go.ActiveSelf()) return;
        auto* rt = dynamic_cast<engine::ui::RectTransform*>(&go.GetTransform());
        std::optional<Rect> here = clip;
        if (rt) {
            Rect r = rt->WorldRect();
            // Popped to nothing or not yet grown: not on screen at all.
            if (r.width < 0.5f || r.height < 0.5f) return;
            Rect shown = clip ? Intersect(r, *clip) : r;
            if (auto* g = go.GetComponent<engine::ui::Graphic>(); g && g->Enabled())
                Graphic(go, *g, r, shown);
            // Nested masks narrow the clip: a viewport spanning 0..400 under one spanning 100..300
            // passes 100..300 to its children.
            if (auto* mask = go.GetComponent<engine::ui::RectMask>(); mask && mask->Enabled())
                here = clip ? Intersect(r, *clip) : r;
        }
        for (auto& child : go.Children()) Visit(*child, here);
    }

    // `r` is the whole rect, `shown` the part the masks leave. Positions are judged on `shown`,
    // but text fit on `r`, or a half-scrolled label would seem too small.
    void Graphic(GameObject& go, engine::ui::Graphic& g, const Rect& r, const Rect& shown) {
        if (shown.width < 0.5f || shown.height < 0.5f) return;  // scrolled out of view
        const bool cover = Covers(r, screen);
        const std::string path = go.HierarchyPath();
        if (g.DrawColor().a > 0.02f && !cover) {
            out.visible.push_back({path, shown});
            if (!Inside(shown, screen))
                out.problems.push_back(path + " is cut off: " + Show(shown) + " outside " +
                                       Show(screen));
            if (auto* text = dynamic_cast<engine::ui::Text*>(&g)) {
                Label(path, *text, r);
                // A label past the screen's edge was already reported as cut off, so it is not
                // reported again here.
                if (Inside(shown, screen) && !Inside(shown, safe))
                    out.problems.push_back(path + " (a label) is outside the safe area " +
                                           Show(safe) + ": " + Show(shown));
            }
        }
        // Kept apart from the alpha test, since a fully transparent graphic can still be a raycast
        // target.
        if (g.raycastTarget && !cover && IsControl(&go, safe)) {
            // Reachable: the topmost target at its middle belongs to it.
            GameObject* top = engine::ui::EventSystem::RaycastTopmost(shown.Center());
            // The hit may be a child drawn over this object or a parent around it. An unrelated
            // hit, such as a dialog on top, keeps it out of the control and overlap checks.
            if (top && (IsAncestor(&go, top) || IsAncestor(top, &go))) {
                reachable.push_back({&go, shown});
                out.interactive.push_back({path, shown});
                if (!Inside(shown, safe))
                    out.problems.push_back(path + " (a control) is outside the safe area " +
                                           Show(safe) + ": " + Show(shown));
            }
        }
    }

    // A label whose text needs more room than its rect spills over what is around it.
    void Label(const std::string& path, engine::ui::Text& text, const Rect& r) {
        if (text.GetText().empty()) return;
        auto* rt = dynamic_cast<engine::ui::RectTransform*>(&text.GetTransform());
        if (!rt) return;
        const float unit = rt->LossyScale().x;  // pixels per unit of the label's rect
        if (unit <= 0.0f) return;
        const float needW = text.PreferredWidth() * unit, needH = text.PreferredHeight() * unit;
        // At font size 20 and 1.5 pixels per unit this is 15 px, so a 200 px wide rect takes up to
        // 215 px of text.
        const float tolerance = 0.5f * text.FontSize() * unit;  // a glyph's side bearings
        // Wrapped text is judged by height alone, and a line already found too wide is not
        // reported again for height.
        if (!text.Wrap() && needW > r.width + tolerance)
            out.problems.push_back(path + " does not fit its text: needs " +
                                   std::to_string(int(needW)) + " px of " +
                                   std::to_string(int(r.width)));
        else if (needH > r.height + tolerance)
            out.problems.push_back(path + " does not fit its text: needs " +
                                   std::to_string(int(needH)) + " px high of " +
                                   std::to_string(int(r.height)));
    }

    void Overlaps() {
        for (std::size_t i = 0; i < reachable.size(); ++i)
            for (std::size_t j = i + 1; j < reachable.size(); ++j) {
                const auto& a = reachable[i];
                const auto& b = reachable[j];
                if (IsAncestor(a.go, b.go) || IsAncestor(b.go, a.go)) continue;
                Rect both = Intersect(a.rect, b.rect);
                // Both sides must exceed 2 px: a shared strip 2 wide and 50 high passes, a 3 by 3
                // patch is reported.
                if (both.width > 2.0f && both.height > 2.0f)
                    out.problems.push_back(a.go->HierarchyPath() + " and " + b.go->HierarchyPath() +
                                           " overlap: " + Show(both));
            }
    }
};

}  // namespace

Findings Check(Rect screen, Rect safe) {
    // Filled by position: `screen` and `safe` have the same type, so swapping them in Walker would
    // still compile and mix them up.
    Walker w{screen, safe, {}, {}};
    for (auto* canvas : engine::ui::Canvas::RootCanvasesInDrawOrder())
        w.Visit(*canvas->GetGameObject(), std::nullopt);
    w.Overlaps();
    return w.out;
}

std::string Describe(const Findings& f) {
    std::ostringstream s;
    s << "controls a pointer reaches:\n";
    for (const auto& c : f.interactive) s << "  " << c.path << "  " << Show(c.rect) << "\n";
    s << "visible:\n";
    for (const auto& c : f.visible) s << "  " << c.path << "  " << Show(c.rect) << "\n";
    s << "problems:\n";
    for (const auto& p : f.problems) s << "  " << p << "\n";
    return s.str();
}

}  // namespace layoutcheck
