#include "engine/ui/Graphic.h"

#include "engine/assets/FieldReader.h"
#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiConvert.h"

namespace engine::ui {

RectTransform* Graphic::Rect() const {
    return RectOf(this);
}

UiRect Graphic::ScreenRect() const {
    RectTransform* rt = Rect();
    if (!rt) return {};
    auto r = rt->WorldRect();
    return {r.x, r.y, r.width, r.height};
}

bool Graphic::Raycast(glm::vec2 screenPoint) const {
    RectTransform* rt = Rect();
    if (!rt || !RectangleContainsScreenPoint(*rt, screenPoint)) return false;
    if (hitTestFilter && !hitTestFilter(screenPoint)) return false;
    return IsRaycastLocationValid(screenPoint);
}

void Graphic::Awake() {
    if (!RectOf(GetGameObject())) GetGameObject()->AddComponent<RectTransform>();
}

void Graphic::ReadFields(FieldReader& reader) {
    reader.ReadColor("color", color);
    reader.Read("raycastTarget", raycastTarget);
    // Each graphic owns its copy: shader parameters set on one (a guide mask's hole) must
    // not show on every other user of the asset.
    std::shared_ptr<Material> shared;
    if (reader.ReadAsset("material", shared) && shared)
        material = std::make_shared<Material>(*shared);
}

}  // namespace engine::ui
