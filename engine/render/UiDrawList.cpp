/*
 * Collects UI quads into a list and turns each quad into triangles on the CPU. The Add methods
 * fill the list in call order, and AddSprite and AddLabel both build a UiQuad and pass it to Add.
 * BuildQuadGeometry works on one quad without the list: it slices the quad into pieces, cuts each
 * piece to the fill edge and then to the clip rect, and emits six vertices for what remains.
 * Texture coordinates are cut in the same proportion as positions, so neither cut distorts the
 * image.
 */
#include "engine/render/UiDrawList.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace engine {

namespace {

// One axis-aligned piece of a quad: screen rect and the uv rect mapped onto it.
struct Piece {
    float x0, y0, x1, y1;
    float u0, v0, u1, v1;
};

// Cuts a piece to [lo, hi] on x (axis 0) or y (axis 1), keeping the texture mapping
// (the texture is cut, not squeezed). False when nothing is left.
bool Cut(Piece& p, int axis, float lo, float hi) {
    // References let one body serve both axes and write the result straight back into the piece.
    float& a = axis == 0 ? p.x0 : p.y0;
    float& b = axis == 0 ? p.x1 : p.y1;
    float& ta = axis == 0 ? p.u0 : p.v0;
    float& tb = axis == 0 ? p.u1 : p.v1;
    // Rejecting an empty piece here also keeps the division by span below from dividing by zero.
    if (b <= a) return false;
    float na = std::max(a, lo), nb = std::min(b, hi);
    if (nb <= na) return false;
    float span = b - a;
    // Both new coordinates are computed before a, b, ta or tb change, since each needs the old
    // values. Cutting x 0..100 with u 0..1 to [25, 50] gives u 0.25..0.5. A flipped range (tb <
    // ta) works too, because the difference is then negative.
    float nta = ta + (tb - ta) * (na - a) / span;
    float ntb = ta + (tb - ta) * (nb - a) / span;
    a = na;
    b = nb;
    ta = nta;
    tb = ntb;
    return true;
}

// Positions and texture coordinates of the slice lines along one axis: the border sizes
// shrink together when the quad is smaller than both borders.
void SliceAxis(float pos, float size, float t0, float t1, float borderLo, float borderHi,
               float texels, float scale, std::array<float, 4>& p, std::array<float, 4>& t) {
    float lo = borderLo * scale, hi = borderHi * scale;
    // Borders of 30 and 10 in a size of 20 give k = 0.5, so they become 15 and 5 and the middle
    // strip shrinks to about nothing.
    if (lo + hi > size && lo + hi > 0.0f) {
        float k = size / (lo + hi);
        lo *= k;
        hi *= k;
    }
    // A flipped uv range runs downward, so the border offsets have to point the other way.
    float sign = t1 >= t0 ? 1.0f : -1.0f;
    p = {pos, pos + lo, pos + size - hi, pos + size};
    // The texture lines use the unshrunk borders: a squeezed corner still shows its whole art. The
    // caller guarantees texels > 0.
    t = {t0, t0 + sign * borderLo / texels, t1 - sign * borderHi / texels, t1};
}

// Two triangles share the diagonal a-c. The vertices are repeated because the geometry is drawn
// without an index buffer.
void EmitPiece(const Piece& p, std::vector<UiVertex>& out) {
    UiVertex a{{p.x0, p.y0}, {p.u0, p.v0}};
    UiVertex b{{p.x1, p.y0}, {p.u1, p.v0}};
    UiVertex c{{p.x1, p.y1}, {p.u1, p.v1}};
    UiVertex d{{p.x0, p.y1}, {p.u0, p.v1}};
    out.insert(out.end(), {a, b, c, a, c, d});
}

}  // namespace

// Rects that merely touch along an edge count as not meeting.
UiRect UiRect::Intersect(const UiRect& o) const {
    float x0 = std::max(x, o.x), y0 = std::max(y, o.y);
    float x1 = std::min(x + w, o.x + o.w), y1 = std::min(y + h, o.y + o.h);
    if (x1 <= x0 || y1 <= y0) return {x0, y0, 0.0f, 0.0f};
    return {x0, y0, x1 - x0, y1 - y0};
}

// The reference points into the vector, so use it before the next Add or Clear; growth can move
// the quads.
UiQuad& UiDrawList::Add(const UiQuad& quad) {
    _quads.push_back(quad);
    return _quads.back();
}

UiQuad& UiDrawList::AddSprite(const Sprite& sprite, UiRect rect, glm::vec4 tint, float fillAmount,
                              std::optional<UiRect> clip, float borderScale) {
    UiQuad q;
    q.rect = rect;
    q.texture = sprite.texture;
    q.uv = sprite.Uv();
    q.color = tint;
    q.border = sprite.border;
    // Borders are texels; at pixelsPerUnit texels per canvas unit, times the canvas scale.
    q.borderScale = borderScale / std::max(sprite.pixelsPerUnit, 1e-6f);
    q.fillAmount = fillAmount;
    q.clip = clip;
    return Add(q);
}

void UiDrawList::AddLabel(TextLabel& label, UiRect rect, glm::vec4 tint, std::optional<UiRect> clip,
                          float scale) {
    std::shared_ptr<Texture> tex = label.Render();
    // Without a texture there is nothing to place, so the list stays unchanged.
    if (!tex) return;
    glm::vec2 size = glm::vec2(tex->Width(), tex->Height()) * scale;
    const TextStyle& style = label.Style();
    UiRect r = PlaceTextBlock(size, rect, style.alignH, style.alignV);
    if (std::abs(scale - 1.0f) < 1e-6f) {
        // Whole pixels keep one texel per pixel: no blur.
        r.x = std::round(r.x);
        r.y = std::round(r.y);
    }
    UiQuad q;
    q.rect = r;
    q.texture = std::move(tex);
    q.color = tint * style.color;
    q.clip = clip;
    Add(q);
}

UiRect PlaceTextBlock(glm::vec2 blockSize, UiRect rect, TextAlignH h, TextAlignV v) {
    UiRect r{rect.x, rect.y, blockSize.x, blockSize.y};
    // Left and Bottom need no case: they are the starting position. With y up, Top is the high
    // end: a block 40 high in a rect 100 high starts 60 above rect.y, or 30 for Middle. A block
    // larger than rect is not clipped here.
    if (h == TextAlignH::Center) r.x = rect.x + (rect.w - blockSize.x) * 0.5f;
    if (h == TextAlignH::Right) r.x = rect.x + rect.w - blockSize.x;
    if (v == TextAlignV::Top) r.y = rect.y + rect.h - blockSize.y;
    if (v == TextAlignV::Middle) r.y = rect.y + (rect.h - blockSize.y) * 0.5f;
    return r;
}

std::vector<UiVertex> BuildQuadGeometry(const UiQuad& quad) {
    std::vector<UiVertex> out;
    const UiRect& r = quad.rect;
    if (r.w <= 0.0f || r.h <= 0.0f || quad.fillAmount <= 0.0f) return out;

    std::vector<Piece> pieces;
    // A zero-sized texture falls back to one stretched piece, because SliceAxis divides by the
    // texture size.
    bool sliced = quad.texture && quad.border != glm::vec4(0.0f) && quad.texture->Width() > 0 &&
                  quad.texture->Height() > 0;
    if (sliced) {
        std::array<float, 4> xs, us, ys, vs;
        SliceAxis(r.x, r.w, quad.uv.x, quad.uv.z, quad.border.x, quad.border.z,
                  static_cast<float>(quad.texture->Width()), quad.borderScale, xs, us);
        SliceAxis(r.y, r.h, quad.uv.y, quad.uv.w, quad.border.y, quad.border.w,
                  static_cast<float>(quad.texture->Height()), quad.borderScale, ys, vs);
        // Strips without width or height are skipped, for instance where a border is zero.
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i)
                if (xs[i + 1] > xs[i] && ys[j + 1] > ys[j])
                    pieces.push_back(
                        {xs[i], ys[j], xs[i + 1], ys[j + 1], us[i], vs[j], us[i + 1], vs[j + 1]});
    } else {
        pieces.push_back(
            {r.x, r.y, r.x + r.w, r.y + r.h, quad.uv.x, quad.uv.y, quad.uv.z, quad.uv.w});
    }

    // The edge is measured on the whole quad, before clipping: x = 100, w = 200 and a fill of 0.25
    // end at 150, whatever the clip rect is. Slicing comes first, so a partial fill cuts through
    // the corners instead of resizing them.
    float fillEdge = r.x + r.w * std::min(quad.fillAmount, 1.0f);
    for (Piece p : pieces) {
        if (!Cut(p, 0, r.x, fillEdge)) continue;
        if (quad.clip) {
            const UiRect& c = *quad.clip;
            if (!Cut(p, 0, c.x, c.x + c.w) || !Cut(p, 1, c.y, c.y + c.h)) continue;
        }
        EmitPiece(p, out);
    }
    return out;
}

}  // namespace engine
