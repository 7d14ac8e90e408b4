#include "engine/ui/RectTransform.h"

#include <nlohmann/json.hpp>

#include "engine/assets/FieldReader.h"
#include "engine/core/GameObject.h"
#include "engine/ui/LayoutDirty.h"

namespace engine::ui {

RectTransform* RectOf(const GameObject* go) {
    return go ? static_cast<RectTransform*>(go->GetTransform().Interface(&RectTransform::Tag))
              : nullptr;
}

void* RectTransform::Interface(const void* tag) {
    return tag == &Tag ? this : Transform::Interface(tag);
}

RectTransform* RectOf(const Component* c) {
    return c ? RectOf(c->GetGameObject()) : nullptr;
}

Rect RectTransform::ParentRect() const {
    GameObject* go = GetGameObject();
    RectTransform* parent = go ? RectOf(go->Parent()) : nullptr;
    return parent ? parent->GetRect() : Rect{};
}

glm::vec2 RectTransform::AnchorReference(const Rect& parent) const {
    return parent.Min() + parent.Size() * (_anchorMin + (_anchorMax - _anchorMin) * _pivot);
}

Rect RectTransform::GetRect() const {
    glm::vec2 size = ParentRect().Size() * (_anchorMax - _anchorMin) + _sizeDelta;
    return {-_pivot.x * size.x, -_pivot.y * size.y, size.x, size.y};
}

void RectTransform::SyncFromLocal(bool force) const {
    if (!force && _syncedVersion == _version) return;
    // Only when the local position really moved: re-deriving an unchanged one would add
    // rounding to the anchored position.
    glm::vec2 local(_localPosition);
    glm::vec2 reference = AnchorReference(ParentRect());
    if (reference + _anchoredPosition != local) {
        _anchoredPosition = local - reference;
        LayoutDirty::Mark();
    }
    _syncedVersion = _version;
}

glm::vec2 RectTransform::AnchoredPosition() const {
    SyncFromLocal();
    return _anchoredPosition;
}

void RectTransform::ApplyLocalPosition() {
    glm::vec2 want = AnchorReference(ParentRect()) + _anchoredPosition;
    if (want != glm::vec2(_localPosition)) {
        _localPosition.x = want.x;
        _localPosition.y = want.y;
        Changed();
        LayoutDirty::Mark();
    }
    _syncedVersion = _version;
}

void RectTransform::NotifyChildren() {
    GameObject* go = GetGameObject();
    if (!go) return;
    for (auto& child : go->Children()) {
        RectTransform* rt = RectOf(child.get());
        if (!rt) continue;
        rt->SyncFromLocal();
        rt->ApplyLocalPosition();
        // A stretched child changes size with us, and so does its own children's frame.
        if (rt->_anchorMin != rt->_anchorMax) rt->NotifyChildren();
    }
}

void RectTransform::Relayout(Rect before) {
    ApplyLocalPosition();
    if (GetRect() != before) NotifyChildren();
}

void RectTransform::SetAnchorMin(glm::vec2 v) {
    SetAnchors(v, _anchorMax);
}
void RectTransform::SetAnchorMax(glm::vec2 v) {
    SetAnchors(_anchorMin, v);
}

void RectTransform::SetAnchors(glm::vec2 min, glm::vec2 max) {
    if (min == _anchorMin && max == _anchorMax) return;
    SyncFromLocal();
    Rect before = GetRect();
    _anchorMin = min;
    _anchorMax = max;
    LayoutDirty::Mark();
    Relayout(before);
}

void RectTransform::SetPivot(glm::vec2 v) {
    if (v == _pivot) return;
    SyncFromLocal();
    Rect before = GetRect();
    _pivot = v;
    LayoutDirty::Mark();
    Relayout(before);
}

void RectTransform::SetAnchoredPosition(glm::vec2 v) {
    SyncFromLocal();
    if (v == _anchoredPosition) return;
    _anchoredPosition = v;
    LayoutDirty::Mark();
    ApplyLocalPosition();
}

void RectTransform::SetSizeDelta(glm::vec2 v) {
    if (v == _sizeDelta) return;
    SyncFromLocal();
    Rect before = GetRect();
    _sizeDelta = v;
    LayoutDirty::Mark();
    Relayout(before);
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    int i = static_cast<int>(axis);
    glm::vec2 delta = _sizeDelta;
    delta[i] = size - ParentRect().Size()[i] * (_anchorMax[i] - _anchorMin[i]);
    SetSizeDelta(delta);
}

void RectTransform::SetSize(glm::vec2 size) {
    glm::vec2 parent = ParentRect().Size();
    SetSizeDelta(size - parent * (_anchorMax - _anchorMin));
}

std::array<glm::vec3, 4> RectTransform::GetLocalCorners() const {
    Rect r = GetRect();
    return {glm::vec3(r.x, r.y, 0.0f), glm::vec3(r.x, r.y + r.height, 0.0f),
            glm::vec3(r.x + r.width, r.y + r.height, 0.0f), glm::vec3(r.x + r.width, r.y, 0.0f)};
}

std::array<glm::vec3, 4> RectTransform::GetWorldCorners() const {
    auto corners = GetLocalCorners();
    glm::mat4 m = LocalToWorld();
    for (auto& c : corners) c = glm::vec3(m * glm::vec4(c, 1.0f));
    return corners;
}

Rect RectTransform::WorldRect() const {
    auto c = GetWorldCorners();
    glm::vec2 min(c[0]), max(c[0]);
    for (auto& p : c) {
        min = glm::min(min, glm::vec2(p));
        max = glm::max(max, glm::vec2(p));
    }
    return Rect::MinMax(min, max);
}

void RectTransform::SetLocalPosition(glm::vec3 p) {
    // The base bumps the version and calls OnLocalChanged, which re-derives the
    // anchored position from the new local position.
    Transform::SetLocalPosition(p);
}

void RectTransform::OnLocalChanged() {
    SyncFromLocal(true);
}

void RectTransform::OnHierarchyChanged() {
    LayoutDirty::MarkShape();
}

void RectTransform::OnParentChanged() {
    LayoutDirty::MarkShape();
    // A new parent frame: keep the anchored placement (after a world-keeping move the
    // anchored position was already re-derived from the new local position).
    SyncFromLocal();
    ApplyLocalPosition();
    NotifyChildren();
}

void RectTransform::Awake() {
    SyncFromLocal();
}

void RectTransform::ReadFields(FieldReader& reader) {
    glm::vec2 anchorMin = _anchorMin, anchorMax = _anchorMax, pivot = _pivot;
    // The layout value as it stands, not one re-derived from the local position: while a
    // tree is being built a parent's fields may already have moved this (not yet laid out)
    // child, and deriving from that would pin the child where it happened to be.
    glm::vec2 anchored = _anchoredPosition, size = _sizeDelta;
    reader.Read("anchorMin", anchorMin);
    reader.Read("anchorMax", anchorMax);
    reader.Read("pivot", pivot);
    reader.Read("sizeDelta", size);
    reader.Read("anchoredPosition", anchored);
    SetAnchors(anchorMin, anchorMax);
    SetPivot(pivot);
    SetSizeDelta(size);
    if (_anchoredPosition != anchored) LayoutDirty::Mark();
    _anchoredPosition = anchored;
    ApplyLocalPosition();
    glm::vec3 euler(0.0f);
    if (reader.Read("rotation", euler)) SetLocalEulerAngles(euler);
    if (const nlohmann::json* scale = reader.Raw("scale")) {
        if (scale->is_number()) {
            float f = 1.0f;
            if (reader.Read("scale", f)) SetLocalScale(glm::vec3(f));
        } else {
            glm::vec3 s = _localScale;
            if (reader.Read("scale", s)) SetLocalScale(s);
        }
    }
}

}  // namespace engine::ui
