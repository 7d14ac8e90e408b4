/*
 * Draws a sprite or a plain coloured quad and reports a preferred size taken from the sprite.
 * Populate gets its rect from DrawRect, adds one sprite or quad to the list, then sets the
 * material and canvas values on it for both cases. The layout side reads only the sprite, so that
 * is the one field watched for changes.
 */
#include "engine/ui/Image.h"

#include <algorithm>

#include "engine/assets/FieldReader.h"
#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

void Image::SetFillAmount(float amount) {
    _fillAmount = std::clamp(amount, 0.0f, 1.0f);
}

void Image::SetNativeSize() {
    RectTransform* rt = Rect();
    if (!sprite || !rt) return;
    // With both anchors at one point the parent's size no longer adds to the rect, so the size
    // delta is the whole size.
    rt->SetAnchorMax(rt->AnchorMin());
    rt->SetSizeDelta(sprite->NativeSize());
}

UiRect Image::DrawRect() const {
    UiRect r = ScreenRect();
    if (!preserveAspect || !sprite) return r;
    glm::vec2 native = sprite->NativeSize();
    if (native.x <= 0.0f || native.y <= 0.0f || r.w <= 0.0f || r.h <= 0.0f) return r;
    float aspect = native.x / native.y;
    // A rect wider than the sprite keeps its height and loses width: 200x100 with a square sprite
    // becomes 100x100, moved right by 50. Otherwise the height shrinks in the same way.
    if (r.w / r.h > aspect) {
        float w = r.h * aspect;
        r.x += (r.w - w) * 0.5f;
        r.w = w;
    } else {
        float h = r.w / aspect;
        r.y += (r.h - h) * 0.5f;
        r.h = h;
    }
    return r;
}

void Image::Populate(UiDrawList& list, const DrawContext& ctx) {
    glm::vec4 tint = DrawColor();
    // A fully transparent graphic is still drawn when it has a material, since that shader may not
    // depend on the tint's alpha.
    if (tint.a <= 0.0f && !material) return;
    UiRect rect = DrawRect();
    if (rect.w <= 0.0f || rect.h <= 0.0f) return;
    UiQuad* quad = nullptr;
    if (sprite && sprite->texture) {
        // A border texel is 1 / pixelsPerUnit canvas units, each as wide as our world scale.
        RectTransform* rt = Rect();
        float unit = rt ? rt->LossyScale().x : ctx.canvasScale;
        float ppu = sprite->pixelsPerUnit > 0.0f ? sprite->pixelsPerUnit : 1.0f;
        quad = &list.AddSprite(*sprite, rect, tint, _fillAmount, ctx.clip, unit / ppu);
    } else {
        UiQuad q;
        q.rect = rect;
        q.color = tint;
        q.fillAmount = _fillAmount;
        q.clip = ctx.clip;
        quad = &list.Add(q);
    }
    quad->material = material;
    quad->canvasOrigin = ctx.canvasOrigin;
    quad->canvasScale = ctx.canvasScale;
}

float Image::PreferredSize(Axis axis) const {
    // Zero is an opinion, unlike a negative value, so it still counts when the object's answers
    // are combined.
    if (!sprite) return 0.0f;
    int i = static_cast<int>(axis);
    // A nine-sliced sprite stretches: it only asks for room for its borders.
    if (sprite->HasBorder()) {
        float ppu = sprite->pixelsPerUnit > 0.0f ? sprite->pixelsPerUnit : 1.0f;
        return (i == 0 ? sprite->border.x + sprite->border.z
                       : sprite->border.y + sprite->border.w) /
               ppu;
    }
    return sprite->NativeSize()[i];
}

bool Image::TakeFieldChanges() {
    // The first call reports a change even without a sprite, when both pointers are null. The
    // remembered pointer is only compared, never followed.
    if (_seenAny && _seenSprite == sprite.get()) return false;
    _seenSprite = sprite.get();
    _seenAny = true;
    return true;
}

void* Image::Interface(const void* tag) {
    if (tag == &ILayoutElement::Tag) return static_cast<ILayoutElement*>(this);
    if (tag == &ILayoutFields::Tag) return static_cast<ILayoutFields*>(this);
    return Graphic::Interface(tag);
}

void Image::ReadFields(FieldReader& reader) {
    Graphic::ReadFields(reader);
    reader.ReadAsset("sprite", sprite);
    reader.Read("preserveAspect", preserveAspect);
    float fill = _fillAmount;
    // Goes through the setter so that loaded values are clamped too: 1.5 becomes 1.
    if (reader.Read("fillAmount", fill)) SetFillAmount(fill);
}

}  // namespace engine::ui
