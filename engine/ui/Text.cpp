/*
 * Turns a string and its style fields into sizes for the layout and a label for drawing. The
 * setters store a value and mark the layout dirty only when it differs. Layout then asks for
 * preferred sizes, measured in canvas units on two cached labels, while Populate fills a third
 * label in pixels. All three start from MeasureStyle, so measured and drawn text share alignment,
 * weight, markup and spacing.
 */
#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/FieldReader.h"
#include "engine/ui/LayoutDirty.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiFields.h"

namespace engine::ui {

namespace {

// The enum runs row by row, three to a row, so the remainder is the column: MiddleRight is 5, and
// 5 % 3 = 2 gives Right.
TextAlignH AlignH(TextAnchor a) {
    switch (static_cast<int>(a) % 3) {
        case 0:
            return TextAlignH::Left;
        case 1:
            return TextAlignH::Center;
        default:
            return TextAlignH::Right;
    }
}

// The quotient is the row: LowerLeft is 6, and 6 / 3 = 2 gives Bottom.
TextAlignV AlignV(TextAnchor a) {
    switch (static_cast<int>(a) / 3) {
        case 0:
            return TextAlignV::Top;
        case 1:
            return TextAlignV::Middle;
        default:
            return TextAlignV::Bottom;
    }
}

// Touches the label only on a real change, so its cached layout and texture survive.
void Apply(TextLabel& label, const std::string& text, const TextStyle& style) {
    if (label.Text() != text) label.SetText(text);
    if (!(label.Style() == style)) label.SetStyle(style);
}

}  // namespace

// Every setter that can change the measured size lays the canvas out again.
template <class T>
void Text::Change(T& field, T value) {
    if (field == value) return;
    field = std::move(value);
    LayoutDirty::Mark();
}

void Text::SetText(std::string text) {
    Change(_text, std::move(text));
}
void Text::SetFontSize(int size) {
    // Clamped before the comparison: sizes 0 and -5 both store 1, and the second call marks
    // nothing.
    Change(_fontSize, std::max(1, size));
}
void Text::SetAlignment(TextAnchor a) {
    Change(_alignment, a);
}
void Text::SetBold(bool bold) {
    Change(_bold, bold);
}
void Text::SetRichText(bool rich) {
    Change(_richText, rich);
}
void Text::SetWrap(bool wrap) {
    Change(_wrap, wrap);
}
void Text::SetLineSpacing(float spacing) {
    Change(_lineSpacing, spacing);
}

// A wrapWidth of 0 stands for no wrapping. Width and font size must be in the same unit, so a
// caller that scales one scales the other.
TextStyle Text::MeasureStyle(float wrapWidth) const {
    TextStyle s;
    s.fontSize = _fontSize;
    // Ink is white: the colour is a tint at draw time, so colour changes (fades) never
    // rasterise the text again.
    s.color = glm::vec4(1.0f);
    s.alignH = AlignH(_alignment);
    s.alignV = AlignV(_alignment);
    s.wrapWidth = wrapWidth;
    s.bold = _bold;
    s.richText = _richText;
    s.lineSpacing = _lineSpacing;
    return s;
}

float Text::PreferredWidth() const {
    Apply(_measureLine, _text, MeasureStyle(0.0f));
    return _measureLine.Layout().width;
}

float Text::PreferredHeight() const {
    float width = 0.0f;
    if (_wrap) {
        RectTransform* rt = Rect();
        // The height depends on the width the rect has now, so widths must be settled before
        // heights are asked for. With no rect or no width the text is measured unwrapped.
        width = rt ? std::max(rt->Width(), 0.0f) : 0.0f;
    }
    // Separate labels keep alternating width and height queries from replacing each other's style
    // and losing the cached layout.
    TextLabel& label = width > 0.0f ? _measureWrapped : _measureLine;
    Apply(label, _text, MeasureStyle(width));
    return label.Layout().height;
}

float Text::PreferredSize(Axis axis) const {
    return axis == Axis::Horizontal ? PreferredWidth() : PreferredHeight();
}

void Text::Populate(UiDrawList& list, const DrawContext& ctx) {
    glm::vec4 tint = DrawColor();
    if (_text.empty() || tint.a <= 0.0f) return;
    RectTransform* rt = Rect();
    if (!rt) return;
    UiRect rect = ScreenRect();
    // A rect collapsed in only one direction still draws.
    if (rect.w <= 0.0f && rect.h <= 0.0f) return;
    // Rasterised at the canvas scale; scale animations of the object (pop-ins) scale the
    // finished block instead of rasterising it again every frame.
    float canvasScale = ctx.canvasScale > 0.0f ? ctx.canvasScale : 1.0f;
    // Width and font grow together, so lines break as measured: at scale 1.5 a 300 unit rect wraps
    // at 450 pixels and size 32 becomes 48.
    TextStyle style = MeasureStyle(_wrap ? rt->Width() * canvasScale : 0.0f);
    style.fontSize = std::max(1, static_cast<int>(std::lround(_fontSize * canvasScale)));
    Apply(_draw, _text, style);
    // Takes out the canvas scale already in the glyphs: a lossy scale of 3 on a canvas at 1.5
    // leaves 2.
    float extra = rt->LossyScale().x / canvasScale;
    list.AddLabel(_draw, rect, tint, ctx.clip, extra);
}

void* Text::Interface(const void* tag) {
    // The cast comes before the conversion to void*, because the ILayoutElement base can sit at
    // another address than the Text itself.
    if (tag == &ILayoutElement::Tag) return static_cast<ILayoutElement*>(this);
    return Graphic::Interface(tag);
}

void Text::ReadFields(FieldReader& reader) {
    Graphic::ReadFields(reader);
    reader.Read("text", _text);
    int size = _fontSize;
    // Goes through the setter for its lower limit of 1; the other fields are written directly,
    // which is why the layout is marked at the end.
    if (reader.Read("fontSize", size)) SetFontSize(size);
    fields::ReadAnchor(reader, "alignment", _alignment);
    reader.Read("bold", _bold);
    reader.Read("richText", _richText);
    reader.Read("wrap", _wrap);
    reader.Read("lineSpacing", _lineSpacing);
    LayoutDirty::Mark();
}

}  // namespace engine::ui
