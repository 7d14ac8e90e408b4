#pragma once

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Font.h"
#include "engine/render/Texture.h"

namespace engine {

enum class TextAlignH { Left, Center, Right };
enum class TextAlignV { Top, Middle, Bottom };

// How a label looks. Sizes are pixels.
struct TextStyle {
    int fontSize = 32;
    glm::vec4 color{1.0f};
    TextAlignH alignH = TextAlignH::Left;
    TextAlignV alignV = TextAlignV::Top;
    float wrapWidth = 0.0f;    // 0: no wrapping
    bool bold = false;         // the whole label bold (rich <b> runs are bold anyway)
    bool richText = true;      // <b>...</b> recognised
    float lineSpacing = 1.0f;  // multiple of the font's line height
    int tabSpaces = 4;         // a tab indents by this many spaces' width

    bool operator==(const TextStyle&) const = default;
};

// One line of laid-out text: runs of one weight, positioned from the block's left edge.
struct TextRun {
    std::string text;  // UTF-8
    bool bold = false;
    float x = 0.0f;  // from the block's left, after alignment
    float width = 0.0f;
};
struct TextLine {
    std::vector<TextRun> runs;
    float width = 0.0f;
};
struct TextLayout {
    std::vector<TextLine> lines;
    float width = 0.0f;   // widest line
    float height = 0.0f;  // lines * line height
    float lineHeight = 0.0f;
};

// Breaks text into lines: "\n" breaks, a tab indents, Latin words wrap at spaces where
// they fit, CJK (and any word wider than the width) wraps at any character.
TextLayout LayoutText(const std::string& text, const TextStyle& style);
// The unconstrained size (wrapWidth honoured when set): what a button sizes itself to.
glm::vec2 PreferredSize(const std::string& text, const TextStyle& style);

// A text with a style, rendered to a texture only when the text, the style or the wrap
// width changed since the last render. The texture holds the laid-out block (its size is
// Layout().width x Layout().height, rounded up), white ink over transparent, lines aligned
// inside the block; the draw list places the block in a rect and tints it with the
// style's colour, so a colour change (a fade) costs no re-render.
class TextLabel {
  public:
    TextLabel() = default;
    TextLabel(std::string text, TextStyle style) : _text(std::move(text)), _style(style) {}

    const std::string& Text() const { return _text; }
    void SetText(std::string text);
    const TextStyle& Style() const { return _style; }
    void SetStyle(const TextStyle& style);

    const TextLayout& Layout();
    glm::vec2 PreferredSize() { return {Layout().width, Layout().height}; }

    // The rendered block; nullptr for empty text or without fonts. Renders only when
    // something changed since the last call.
    std::shared_ptr<Texture> Render();

    // How many times this label (or any label) actually rasterised text.
    long long RenderCount() const { return _renders; }
    static long long TotalRenders();

  private:
    std::string _text;
    TextStyle _style;
    TextLayout _layout;
    bool _layoutValid = false;
    bool _renderValid = false;
    std::shared_ptr<Texture> _texture;
    long long _renders = 0;
};

}  // namespace engine
