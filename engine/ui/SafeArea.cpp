#include "engine/ui/SafeArea.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

namespace {

// How far an edge anchored at `anchor` (0 at the low side, 1 at the high side) moves for
// insets `low` and `high`: in from whichever side it is anchored to.
glm::vec2 Shift(glm::vec2 anchor, glm::vec4 insets) {
    return {insets.x - anchor.x * (insets.x + insets.z),
            insets.y - anchor.y * (insets.y + insets.w)};
}

}  // namespace

void SafeArea::Apply() {
    auto* rt = RectOf(this);
    auto* engine = Engine::TryCurrent();
    if (!rt || !engine) return;
    Canvas* canvas = Canvas::Of(GetGameObject());
    const float scale = canvas && canvas->ScaleFactor() > 0.0f ? canvas->ScaleFactor() : 1.0f;
    // Insets the canvas already keeps clear of are not applied twice.
    glm::vec4 insets = engine->GetInput().SafeInsets();
    if (canvas) insets -= canvas->SafeInsets();
    insets = glm::max(insets, glm::vec4(0.0f)) / scale;
    if (!std::isfinite(insets.x + insets.y + insets.z + insets.w)) return;
    if (glm::all(glm::lessThan(glm::abs(insets - _applied), glm::vec4(1e-3f)))) return;

    // The offsets of the rect's corners from their anchors, moved by the change.
    const glm::vec2 minMove = Shift(rt->AnchorMin(), insets) - Shift(rt->AnchorMin(), _applied);
    const glm::vec2 maxMove = Shift(rt->AnchorMax(), insets) - Shift(rt->AnchorMax(), _applied);
    rt->SetSizeDelta(rt->SizeDelta() + (maxMove - minMove));
    rt->SetAnchoredPosition(rt->AnchoredPosition() + minMove + (maxMove - minMove) * rt->Pivot());
    _applied = insets;
}

}  // namespace engine::ui
