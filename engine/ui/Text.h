#pragma once

#include <string>

#include "engine/render/TextLabel.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/UiTypes.h"

namespace engine::ui {

// A label on the canvas. Sizes are canvas units; the label is rasterised at the
// canvas's scale so it stays crisp at any window size. Rich text marks bold runs with
// <b>...</b>. With wrap on, lines break at the rect's width (Chinese at any character).
class Text : public Graphic, public ILayoutElement {
  public:
    const std::string& GetText() const { return _text; }
    void SetText(std::string text);
    int FontSize() const { return _fontSize; }
    void SetFontSize(int size);
    TextAnchor Alignment() const { return _alignment; }
    void SetAlignment(TextAnchor a);
    bool Bold() const { return _bold; }
    void SetBold(bool bold);
    bool RichText() const { return _richText; }
    void SetRichText(bool rich);
    bool Wrap() const { return _wrap; }
    void SetWrap(bool wrap);
    float LineSpacing() const { return _lineSpacing; }
    void SetLineSpacing(float spacing);

    // Unwrapped width of the widest line; height when wrapped at the rect's width (or
    // unwrapped with wrap off).
    float PreferredWidth() const;
    float PreferredHeight() const;

    void Populate(UiDrawList& list, const DrawContext& ctx) override;
    float PreferredSize(Axis axis) const override;

    void ReadFields(FieldReader& reader) override;
    void* Interface(const void* tag) override;

  private:
    template <class T>
    void Change(T& field, T value);
    TextStyle MeasureStyle(float wrapWidth) const;

    std::string _text;
    int _fontSize = 32;
    TextAnchor _alignment = TextAnchor::UpperLeft;
    bool _bold = false;
    bool _richText = true;
    bool _wrap = true;
    float _lineSpacing = 1.0f;
    // Layout caches: unwrapped and wrapped measures in canvas units, and the drawn label
    // in screen pixels.
    mutable TextLabel _measureLine;
    mutable TextLabel _measureWrapped;
    TextLabel _draw;
};

}  // namespace engine::ui
