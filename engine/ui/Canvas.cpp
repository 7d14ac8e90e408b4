/*
 * Works out a canvas's scale and safe-area rect from the window size and writes them to its
 * RectTransform. UpdateScreen chooses a match value, turns it into a scale and then places the
 * rect. Enabling and disabling maintain a list shared by all canvases, which
 * RootCanvasesInDrawOrder filters and sorts.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/FieldReader.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

namespace {

// Enabled canvases of every engine alive; handles of freed ones read empty.
std::vector<Handle<Canvas>>& Registry() {
    static std::vector<Handle<Canvas>> canvases;
    return canvases;
}
long long s_enableSerial = 0;

bool Near(glm::vec3 a, glm::vec3 b) {
    return glm::all(glm::lessThan(glm::abs(a - b), glm::vec3(1e-4f)));
}

}  // namespace

float Canvas::ScaleFor(glm::vec2 screen, glm::vec2 reference, float match) {
    if (reference.x <= 0.0f || reference.y <= 0.0f || screen.x <= 0.0f || screen.y <= 0.0f)
        return 1.0f;
    // The end points exactly, so a 720-high window gives exactly 720 / 1080.
    if (match >= 1.0f) return screen.y / reference.y;
    if (match <= 0.0f) return screen.x / reference.x;
    // Blending logarithms lets opposite changes cancel: at match 0.5, double width and half height
    // give a scale of 1.
    float logW = std::log2(screen.x / reference.x);
    float logH = std::log2(screen.y / reference.y);
    return std::exp2(logW + (logH - logW) * match);
}

float Canvas::MatchForAspect(glm::vec2 screen, glm::vec2 reference, float widthMatchAspect) {
    if (reference.x <= 0.0f || reference.y <= 0.0f || screen.x <= 0.0f || screen.y <= 0.0f)
        return 1.0f;
    const float wide = std::log2(reference.x / reference.y);
    const float narrow = std::log2(std::max(widthMatchAspect, 1e-3f));
    const float aspect = std::log2(screen.x / screen.y);
    if (aspect >= wide) return 1.0f;
    // The second test also keeps the division below from having a zero or negative divisor. For a
    // 1920 x 1080 reference and widthMatchAspect 1, a 4:3 screen gives 0.5.
    if (aspect <= narrow || wide <= narrow) return 0.0f;
    return (aspect - narrow) / (wide - narrow);
}

float Canvas::NarrowWidth(float aspect, float referenceWidth, float widthMatchAspect,
                          float narrowReferenceWidth, float narrowAspect) {
    if (narrowReferenceWidth <= 0.0f || aspect >= widthMatchAspect || narrowAspect <= 0.0f ||
        narrowAspect >= widthMatchAspect)
        return referenceWidth;
    // t runs from 0 at widthMatchAspect to 1 at narrowAspect. With widths 1920 and 1080 and
    // aspects 1 and 9/16, a 3:4 screen gives t = 0.5 and a width of 1440.
    float t = std::log2(aspect / widthMatchAspect) / std::log2(narrowAspect / widthMatchAspect);
    t = std::clamp(t, 0.0f, 1.0f);
    return std::exp2(std::log2(referenceWidth) +
                     (std::log2(narrowReferenceWidth) - std::log2(referenceWidth)) * t);
}

RectTransform* Canvas::Rect() const {
    return RectOf(this);
}

bool Canvas::IsRootCanvas() const {
    for (GameObject* g = GetGameObject()->Parent(); g; g = g->Parent()) {
        auto* c = g->GetComponent<Canvas>();
        if (c && c->Enabled()) return false;
    }
    return true;
}

Canvas* Canvas::Of(const GameObject* go) {
    Canvas* found = nullptr;
    // The walk continues past the first match, so the outermost enabled canvas wins, which is the
    // root. A canvas on go itself counts too.
    for (const GameObject* g = go; g; g = g->Parent()) {
        auto* c = g->GetComponent<Canvas>();
        if (c && c->Enabled()) found = c;
    }
    return found;
}

void Canvas::UpdateScreen(glm::vec2 screen) {
    // A window without area keeps the previous layout.
    if (screen.x <= 0.0f || screen.y <= 0.0f) return;
    RectTransform* rt = Rect();
    if (!rt) return;
    _screen = screen;
    const float match = matchByAspect
                            ? MatchForAspect(screen, referenceResolution, widthMatchAspect)
                            : matchWidthOrHeight;
    _scale = ScaleFor(screen, referenceResolution, match);
    // Applies only where the width is matched fully. NarrowWidth starts from the reference width
    // at widthMatchAspect, so the scale does not jump there. A 1080 x 1920 screen with a narrow
    // width of 1080 gets scale 1 instead of 0.5625.
    if (matchByAspect && match <= 0.0f && narrowReferenceWidth > 0.0f)
        _scale = screen.x / NarrowWidth(screen.x / screen.y, referenceResolution.x,
                                        widthMatchAspect, narrowReferenceWidth, narrowAspect);
    // The scale is a divisor below, so it must be positive and finite.
    if (_scale <= 0.0f || !std::isfinite(_scale)) _scale = 1.0f;

    // The safe area: never more than half the screen off either side.
    _insets = glm::vec4(0.0f);
    if (fitSafeArea)
        if (auto* engine = Engine::TryCurrent())
            _insets = glm::clamp(engine->GetInput().SafeInsets(), glm::vec4(0.0f),
                                 glm::vec4(screen * 0.45f, screen * 0.45f));
    // The insets are ordered left, bottom, right, top.
    const glm::vec2 lo(_insets.x, _insets.y), hi(screen.x - _insets.z, screen.y - _insets.w);
    const glm::vec2 area = hi - lo;

    // World placement: centred on the safe area, unrotated, scaled by the factor. A plain
    // parent (a game root holding the canvas) is undone in the local placement.
    glm::vec3 worldPos((lo + hi) * 0.5f, 0.0f);
    glm::vec3 localPos = worldPos;
    glm::quat localRot(1.0f, 0.0f, 0.0f, 0.0f);
    glm::vec3 localScale(_scale);
    if (Transform* parent = rt->Parent()) {
        localPos = parent->InverseTransformPoint(worldPos);
        localRot = glm::inverse(parent->Rotation());
        glm::vec3 ps = parent->LossyScale();
        // A parent axis scaled to zero cannot be undone, so the plain scale is used there.
        for (int i = 0; i < 3; ++i) localScale[i] = ps[i] != 0.0f ? _scale / ps[i] : _scale;
    }
    if (!Near(rt->LocalScale(), localScale)) rt->SetLocalScale(localScale);
    // The absolute value is needed because q and -q are the same rotation.
    if (glm::abs(glm::dot(rt->LocalRotation(), localRot)) < 0.99999f)
        rt->SetLocalRotation(localRot);
    rt->SetPivot({0.5f, 0.5f});
    // The share of the parent rect spanned by the anchors is subtracted, leaving the wanted size
    // in reference units: a 1280 x 720 area at scale 2/3 is 1920 x 1080.
    rt->SetSizeDelta(area / _scale - rt->ParentRect().Size() * (rt->AnchorMax() - rt->AnchorMin()));
    // Compared after pivot and size are set, so a shift caused by either is corrected.
    if (!Near(rt->LocalPosition(), localPos)) rt->SetLocalPosition(localPos);
}

std::vector<Canvas*> Canvas::RootCanvasesInDrawOrder() {
    auto& all = Registry();
    // Dropping expired handles first lets the loop below use Get() without a null check.
    std::erase_if(all, [](const Handle<Canvas>& h) { return !h; });
    std::vector<Canvas*> out;
    for (auto& h : all) {
        Canvas* c = h.Get();
        if (c->IsActiveAndEnabled() && !c->IsDestroying() && c->IsRootCanvas()) out.push_back(c);
    }
    std::stable_sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) {
        if (a->sortOrder != b->sortOrder) return a->sortOrder < b->sortOrder;
        return a->_enableSerial < b->_enableSerial;
    });
    return out;
}

void Canvas::Awake() {
    // UpdateScreen does nothing without a RectTransform, so one is added if missing.
    if (!RectOf(GetGameObject())) GetGameObject()->AddComponent<RectTransform>();
}

void Canvas::OnEnable() {
    // A new serial at each enable puts a re-enabled canvas on top of others with the same
    // sortOrder.
    _enableSerial = ++s_enableSerial;
    auto& all = Registry();
    if (std::find(all.begin(), all.end(), this) == all.end()) all.emplace_back(this);
}

void Canvas::OnDisable() {
    auto& all = Registry();
    std::erase_if(all, [this](const Handle<Canvas>& h) { return !h || h.Get() == this; });
}

void Canvas::ReadFields(FieldReader& reader) {
    reader.Read("referenceResolution", referenceResolution);
    reader.Read("matchWidthOrHeight", matchWidthOrHeight);
    reader.Read("matchByAspect", matchByAspect);
    reader.Read("widthMatchAspect", widthMatchAspect);
    reader.Read("narrowReferenceWidth", narrowReferenceWidth);
    reader.Read("narrowAspect", narrowAspect);
    reader.Read("fitSafeArea", fitSafeArea);
    reader.Read("sortOrder", sortOrder);
    reader.Read("raycastTarget", raycastTarget);
    reader.ReadRef("worldCamera", worldCamera);
}

}  // namespace engine::ui
