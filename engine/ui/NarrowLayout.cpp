/*
 * Switches a rect between two placements as the screen's aspect crosses a threshold. ReadFields
 * has to run before Awake, which saves the rect's current placement as the wide one and fills the
 * gaps in the narrow one from it. Apply then checks the screen on enabling and on each update.
 */
#include "engine/ui/NarrowLayout.h"

#include "engine/assets/FieldReader.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

namespace {

NarrowLayout::Placement Read(const RectTransform& rt) {
    return {rt.AnchorMin(), rt.AnchorMax(), rt.Pivot(), rt.AnchoredPosition(), rt.SizeDelta()};
}

void Write(RectTransform& rt, const NarrowLayout::Placement& p) {
    rt.SetAnchors(p.anchorMin, p.anchorMax);
    rt.SetPivot(p.pivot);
    rt.SetSizeDelta(p.sizeDelta);
    rt.SetAnchoredPosition(p.anchoredPosition);
}

}  // namespace

void NarrowLayout::ReadFields(FieldReader& reader) {
    reader.Read("belowAspect", belowAspect);
    // Remembers which keys were present, since a default value alone could not tell Awake what to
    // fill in.
    _hasAnchorMin = reader.Read("anchorMin", _narrowPlacement.anchorMin);
    _hasAnchorMax = reader.Read("anchorMax", _narrowPlacement.anchorMax);
    _hasPivot = reader.Read("pivot", _narrowPlacement.pivot);
    _hasPosition = reader.Read("anchoredPosition", _narrowPlacement.anchoredPosition);
    _hasSize = reader.Read("sizeDelta", _narrowPlacement.sizeDelta);
}

void NarrowLayout::Awake() {
    auto* rt = RectOf(this);
    if (!rt) return;
    _wide = Read(*rt);
    Placement& n = _narrowPlacement;
    if (!_hasAnchorMin) n.anchorMin = _wide.anchorMin;
    if (!_hasAnchorMax) n.anchorMax = _wide.anchorMax;
    if (!_hasPivot) n.pivot = _wide.pivot;
    if (!_hasPosition) n.anchoredPosition = _wide.anchoredPosition;
    if (!_hasSize) n.sizeDelta = _wide.sizeDelta;
}

void NarrowLayout::Apply() {
    auto* rt = RectOf(this);
    auto* engine = Engine::TryCurrent();
    if (!rt || !engine) return;
    glm::vec2 screen = engine->GetInput().ScreenSize();
    // Without a usable screen size the current placement stays, and the division below never sees
    // a zero height.
    if (screen.x <= 0.0f || screen.y <= 0.0f) return;
    // With a threshold of 1, a 1080 by 1920 screen gives 0.5625 and is narrow; an aspect equal to
    // the threshold counts as wide.
    const bool narrow = screen.x / screen.y < belowAspect;
    // Writing only on a crossing leaves changes made by other code in place until the next switch.
    if (narrow == _narrow) return;
    Write(*rt, narrow ? _narrowPlacement : _wide);
    _narrow = narrow;
}

}  // namespace engine::ui
