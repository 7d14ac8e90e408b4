/*
 * Turns a styled UTF-8 string into positioned runs of text and, on demand, into a texture.
 * Tokenizer cuts the string into words, spaces, tabs and breaks, LineFiller places them on lines,
 * MergeRuns joins neighbours, and LayoutText then aligns the lines against the widest one.
 * TextLabel caches the layout and the texture behind separate flags, so asking for a size does not
 * rasterise. The measuring cache and the render total are shared by all labels and have no lock,
 * so use this code from one thread.
 */
#include "engine/render/TextLabel.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

namespace engine {

namespace {

long long gTotalRenders = 0;

// ---- UTF-8 -------------------------------------------------------------------------

// Decodes the code point at `i` and advances `i` past it; malformed bytes read as one
// U+FFFD each so a damaged string still lays out.
char32_t NextCodePoint(const std::string& s, std::size_t& i) {
    // The cast matters: a plain char may be signed, and bytes from 0x80 up would then compare and
    // shift as negative numbers.
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = byte(i++);
    if (c < 0x80) return c;
    // The top bits of the first byte tell how many bytes follow: 0xE4 >> 4 is 0xE, so two more. A
    // stray continuation byte matches no pattern and gives 0.
    int extra = (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : 0;
    // Only the first byte has been consumed here, so decoding resumes at the very next one. The
    // size test also keeps the loop below inside the string.
    if (extra == 0 || i + extra > s.size()) return U'\uFFFD';
    // Keeps the payload bits of the first byte, 0x0F for a three-byte form. E4 B8 AD goes 0x4,
    // 0x138, 0x4E2D.
    char32_t cp = c & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return U'\uFFFD';
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    i += extra;
    return cp;
}

bool IsCjk(char32_t c) {
    // These ranges also take in kana, Hangul syllables and full-width forms, so lines may break
    // between those characters too.
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
           (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x2FFFF);
}

// Punctuation that must not start a line (it stays with the character before it).
bool NoBreakBefore(char32_t c) {
    static constexpr char32_t list[] = {
        U'，', U'。', U'、', U'；', U'：', U'！', U'？', U'）', U'」', U'』', U'】', U'》', U'〉',
        U'…',  U'”',  U'’',  U'～', U'·',  U',',  U'.',  U'!',  U'?',  U';',  U':',  U')',  U'%'};
    return std::find(std::begin(list), std::end(list), c) != std::end(list);
}

// Punctuation that must not end a line (it stays with the character after it).
bool NoBreakAfter(char32_t c) {
    static constexpr char32_t list[] = {U'（', U'「', U'『', U'【', U'《',
                                        U'〈', U'“',  U'‘',  U'(',  U'￥'};
    return std::find(std::begin(list), std::end(list), c) != std::end(list);
}

// ---- measuring ---------------------------------------------------------------------

float Measure(const std::string& text, bool bold, int size) {
    if (text.empty()) return 0.0f;
    // Layouts are rebuilt whenever a label changes; the same words come back constantly.
    static std::unordered_map<std::string, float> cache;
    // Size and weight are part of the key, as in "32b:Play", because the same words measure
    // differently in each font.
    std::string key = std::to_string(size) + (bold ? "b:" : "r:") + text;
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    TTF_Font* font = Fonts::Get(bold ? FontWeight::Bold : FontWeight::Regular, size);
    int w = 0, h = 0;
    if (!font || TTF_SizeUTF8(font, text.c_str(), &w, &h) != 0) w = 0;
    // Dropping everything keeps the cache bounded without tracking age. Widths are returned by
    // value, so no caller is left with a dangling reference.
    if (cache.size() > 8192) cache.clear();
    cache.emplace(std::move(key), static_cast<float>(w));
    return static_cast<float>(w);
}

// ---- tokens ------------------------------------------------------------------------

struct Piece {
    std::string text;
    bool bold = false;
};

// An unbreakable unit (a Latin word, one CJK character with its clinging punctuation),
// a run of spaces, a tab or a line break.
struct Token {
    enum Kind { Word, Space, Tab, Break } kind = Word;
    // A word can change weight midway: "ab<b>cd</b>" is one token with two pieces, so it still
    // cannot be broken between b and c.
    std::vector<Piece> pieces;
};

// Meant for a single Run, which moves the tokens out. It keeps a reference to the style, which
// must outlive it.
class Tokenizer {
  public:
    explicit Tokenizer(const TextStyle& style) : _style(style) {}

    std::vector<Token> Run(const std::string& text) {
        std::size_t i = 0;
        while (i < text.size()) {
            // Only these two exact tags are consumed; any other "<" falls through and is drawn as
            // text. Tags change the depth alone, so they never split a word.
            if (_style.richText && text[i] == '<') {
                if (text.compare(i, 3, "<b>") == 0) {
                    ++_boldDepth;
                    i += 3;
                    continue;
                }
                if (text.compare(i, 4, "</b>") == 0) {
                    // A closing tag without an opening one is ignored, and would otherwise cancel
                    // the next <b>.
                    _boldDepth = std::max(0, _boldDepth - 1);
                    i += 4;
                    continue;
                }
            }
            std::size_t start = i;
            char32_t c = NextCodePoint(text, i);
            // A damaged sequence is drawn as the replacement character, never passed on.
            Add(c, c == U'\uFFFD' ? std::string("\xEF\xBF\xBD") : text.substr(start, i - start));
        }
        return std::move(_tokens);
    }

  private:
    bool Bold() const { return _style.bold || _boldDepth > 0; }

    void Add(char32_t c, std::string bytes) {
        // Dropped so that "\r\n" makes one break.
        if (c == U'\r') return;
        if (c == U'\n') return Push(Token::Break, {});
        if (c == U'\t') return Push(Token::Tab, {});
        // The ideographic space U+3000 must be caught here, as IsCjk would take it for a character
        // to draw at a line start.
        if (c == U' ' || c == U'\u3000') {
            if (_tokens.empty() || _tokens.back().kind != Token::Space) Push(Token::Space, {});
            return Append(std::move(bytes));
        }
        bool cjk = IsCjk(c);
        // Decides whether the character clings to the word before it. Latin after Latin joins, a
        // full stop joins whatever word precedes it, and anything joins after an opening bracket.
        // Two ideographs, or a Latin letter next to one, become separate tokens, which allows a
        // wrap between them.
        bool join = !_tokens.empty() && _tokens.back().kind == Token::Word &&
                    (NoBreakBefore(c) || _lastNoBreakAfter || (!cjk && !_lastCjk));
        if (!join) Push(Token::Word, {});
        Append(std::move(bytes));
        // Set after Push, which clears both flags.
        _lastCjk = cjk;
        _lastNoBreakAfter = NoBreakAfter(c);
    }

    void Push(Token::Kind kind, std::vector<Piece> pieces) {
        _tokens.push_back({kind, std::move(pieces)});
        // Clearing these keeps a bracket before a space, tab or break from pulling in the
        // character after it.
        _lastCjk = false;
        _lastNoBreakAfter = false;
    }

    void Append(std::string bytes) {
        // Needs a token to exist, so callers push first. A new piece starts only where the weight
        // changes.
        auto& pieces = _tokens.back().pieces;
        if (pieces.empty() || pieces.back().bold != Bold())
            pieces.push_back({std::move(bytes), Bold()});
        else
            pieces.back().text += bytes;
    }

    const TextStyle& _style;
    std::vector<Token> _tokens;
    int _boldDepth = 0;
    bool _lastCjk = false;
    bool _lastNoBreakAfter = false;
};

// ---- line filling ------------------------------------------------------------------

struct Placed {
    std::string text;
    bool bold;
    // Measured from the line's left edge, before alignment.
    float x;
    float width;
};

// Fills lines greedily from left to right. _x is the pen position, and _pending holds spaces whose
// fate depends on the next token. Like Tokenizer, it serves one Run.
class LineFiller {
  public:
    explicit LineFiller(const TextStyle& style) : _style(style) {
        _spaceWidth = Measure(" ", false, style.fontSize);
        // The lower limit of 1 keeps the tab arithmetic from dividing by zero when the space has
        // no width.
        _tabWidth = std::max(1.0f, _spaceWidth * static_cast<float>(std::max(style.tabSpaces, 1)));
    }

    std::vector<std::vector<Placed>> Run(const std::vector<Token>& tokens) {
        // Emit writes to the last line, so one must exist from the start. A text ending in "\n"
        // therefore ends with an empty line, which counts towards the height.
        _lines.emplace_back();
        for (const auto& t : tokens) {
            switch (t.kind) {
                case Token::Break:
                    NewLine();
                    break;
                case Token::Space:
                    // Spaces wait here until a word or tab follows, so those at the end of a line
                    // add nothing to its width.
                    _pending.insert(_pending.end(), t.pieces.begin(), t.pieces.end());
                    break;
                case Token::Tab:
                    FlushPendingAsGap();
                    // Moves to the next tab stop. With stops 32 apart, x = 40 goes to 64, and x =
                    // 64 goes on to 96. The small addend makes 63.999 count as being at 64
                    // already.
                    _x = (std::floor(_x / _tabWidth + 1e-4f) + 1.0f) * _tabWidth;
                    _lineHasContent = true;  // an indent counts: a word after it stays
                    break;
                case Token::Word:
                    PlaceWord(t.pieces);
                    break;
            }
        }
        return std::move(_lines);
    }

  private:
    bool Wraps() const { return _style.wrapWidth > 0.0f; }

    float PendingWidth() const {
        float w = 0.0f;
        for (const auto& p : _pending) w += Measure(p.text, p.bold, _style.fontSize);
        return w;
    }

    void FlushPendingAsGap() {
        _x += PendingWidth();
        _pending.clear();
    }

    void NewLine() {
        _lines.emplace_back();
        _x = 0.0f;
        _lineHasContent = false;
        _pending.clear();  // spaces at a wrap vanish; after "\n" they come in new tokens
    }

    void Emit(const Piece& p, float width) {
        _lines.back().push_back({p.text, p.bold, _x, width});
        _x += width;
        _lineHasContent = true;
    }

    void PlaceWord(const std::vector<Piece>& pieces) {
        float width = 0.0f;
        for (const auto& p : pieces) width += Measure(p.text, p.bold, _style.fontSize);
        float gap = PendingWidth();
        // With a width of 100, x = 60, a gap of 8 and a word of 40 reach 108, so the word moves
        // down. Without the content test, an overlong first word would leave an empty line above
        // it.
        if (Wraps() && _lineHasContent && _x + gap + width > _style.wrapWidth) {
            NewLine();
            gap = 0.0f;
        }
        // Still too wide after any new line, so the word has to be split.
        if (Wraps() && _x + gap + width > _style.wrapWidth) return PlaceByCharacter(pieces);
        // The kept spaces are placed as pieces of their own, which lets MergeRuns join them with
        // the words on either side. After a wrap the list is already empty.
        for (const auto& p : _pending) Emit(p, Measure(p.text, p.bold, _style.fontSize));
        _pending.clear();
        for (const auto& p : pieces) Emit(p, Measure(p.text, p.bold, _style.fontSize));
    }

    // A word wider than the whole width breaks wherever it must, one character at least
    // per line.
    void PlaceByCharacter(const std::vector<Piece>& pieces) {
        for (const auto& p : _pending) Emit(p, Measure(p.text, p.bold, _style.fontSize));
        _pending.clear();
        for (const auto& p : pieces) {
            std::size_t i = 0;
            while (i < p.text.size()) {
                std::size_t start = i;
                // Called only to advance i by one whole character, so a multi-byte sequence is
                // never cut.
                NextCodePoint(p.text, i);
                Piece one{p.text.substr(start, i - start), p.bold};
                float w = Measure(one.text, one.bold, _style.fontSize);
                if (_lineHasContent && _x + w > _style.wrapWidth) NewLine();
                Emit(one, w);
            }
        }
    }

    const TextStyle& _style;
    float _spaceWidth = 0.0f;
    float _tabWidth = 1.0f;
    float _x = 0.0f;
    bool _lineHasContent = false;
    std::vector<Piece> _pending;
    std::vector<std::vector<Placed>> _lines;
};

TextLine MergeRuns(const std::vector<Placed>& placed) {
    TextLine line;
    for (const auto& p : placed) {
        // Pieces join when weights match and edges touch: "Hello" at 0 to 40, a space to 48 and
        // "world" to 90 become one run, drawn in one call. A tab leaves a gap, which keeps the
        // runs on either side apart.
        bool contiguous = !line.runs.empty() && line.runs.back().bold == p.bold &&
                          std::abs(line.runs.back().x + line.runs.back().width - p.x) < 0.01f;
        if (contiguous) {
            line.runs.back().text += p.text;
            line.runs.back().width += p.width;
        } else {
            line.runs.push_back({p.text, p.bold, p.x, p.width});
        }
        line.width = std::max(line.width, p.x + p.width);
    }
    return line;
}

float LineHeight(const TextStyle& style) {
    // Uses the regular font even for bold text, so the line pitch does not depend on weight.
    // LayoutText treats 0 as "no layout".
    TTF_Font* font = Fonts::Get(FontWeight::Regular, style.fontSize);
    if (!font) return 0.0f;
    return static_cast<float>(TTF_FontLineSkip(font)) * style.lineSpacing;
}

// ---- rasterising -------------------------------------------------------------------

// White ink with coverage in alpha; the draw list tints it with the label's colour.
void DrawRun(Texture& target, const TextRun& run, int size, int top, int lineHeight) {
    TTF_Font* font = Fonts::Get(run.bold ? FontWeight::Bold : FontWeight::Regular, size);
    if (!font || run.text.empty()) return;
    SDL_Surface* glyphs =
        TTF_RenderUTF8_Blended(font, run.text.c_str(), SDL_Color{255, 255, 255, 255});
    if (!glyphs) return;
    // The alpha read below relies on this format, which on little-endian machines stores the bytes
    // as R, G, B, A.
    SDL_Surface* s = SDL_ConvertSurfaceFormat(glyphs, SDL_PIXELFORMAT_ABGR8888, 0);
    SDL_FreeSurface(glyphs);
    if (!s) return;
    int x0 = static_cast<int>(std::lround(run.x));
    // Centres the glyph box in the line: a line of 40 and a font height of 36 leave 2 rows above.
    int y0 = top + (lineHeight - TTF_FontHeight(font)) / 2;  // rows from the block's top
    const auto* src = static_cast<const std::uint8_t*>(s->pixels);
    std::uint8_t* dst = target.Data();
    int w = target.Width(), h = target.Height();
    for (int sy = 0; sy < s->h; ++sy) {
        // SDL rows run from the top down and texture rows from the bottom up: with h = 50, row 0
        // lands on 49. Ink outside the texture is skipped.
        int ty = h - 1 - (y0 + sy);
        if (ty < 0 || ty >= h) continue;
        for (int sx = 0; sx < s->w; ++sx) {
            int tx = x0 + sx;
            if (tx < 0 || tx >= w) continue;
            // Rows are stepped by pitch, since SDL may pad them beyond four bytes per pixel.
            std::uint8_t a = src[sy * s->pitch + sx * 4 + 3];
            std::uint8_t& d = dst[(static_cast<std::size_t>(ty) * w + tx) * 4 + 3];
            // Taking the larger value keeps the empty part of one run's box from erasing ink of a
            // neighbour that overlaps it.
            d = std::max(d, a);
        }
    }
    SDL_FreeSurface(s);
}

}  // namespace

TextLayout LayoutText(const std::string& text, const TextStyle& style) {
    TextLayout layout;
    // In these cases the layout has no lines and zero size, which Render turns into a null
    // texture.
    if (text.empty() || !Fonts::Available() || style.fontSize <= 0) return layout;
    layout.lineHeight = LineHeight(style);
    if (layout.lineHeight <= 0.0f) return layout;
    auto tokens = Tokenizer(style).Run(text);
    for (const auto& placed : LineFiller(style).Run(tokens))
        layout.lines.push_back(MergeRuns(placed));
    // The block width must be final before lines are shifted. In a block 100 wide, a line of 60
    // moves by 20 when centred and by 40 when right-aligned.
    for (const auto& line : layout.lines) layout.width = std::max(layout.width, line.width);
    for (auto& line : layout.lines) {
        float shift = style.alignH == TextAlignH::Center  ? (layout.width - line.width) * 0.5f
                      : style.alignH == TextAlignH::Right ? layout.width - line.width
                                                          : 0.0f;
        for (auto& run : line.runs) run.x += shift;
    }
    layout.height = layout.lineHeight * static_cast<float>(layout.lines.size());
    return layout;
}

glm::vec2 PreferredSize(const std::string& text, const TextStyle& style) {
    TextLayout layout = LayoutText(text, style);
    return {layout.width, layout.height};
}

void TextLabel::SetText(std::string text) {
    if (text == _text) return;
    _text = std::move(text);
    _layoutValid = false;
    _renderValid = false;
}

void TextLabel::SetStyle(const TextStyle& style) {
    if (style == _style) return;
    TextStyle a = style, b = _style;
    // Giving both copies the same colour makes the comparison below cover everything except
    // colour.
    a.color = b.color = glm::vec4(1.0f);
    // Stored before the early return, so a change of colour alone still takes effect.
    _style = style;
    // The colour is a tint at draw time: changing it alone costs no re-render.
    if (a == b) return;
    _layoutValid = false;
    _renderValid = false;
}

// The reference points at the label's own cache, and its contents are replaced by the next layout
// after a text or style change.
const TextLayout& TextLabel::Layout() {
    if (!_layoutValid) {
        _layout = LayoutText(_text, _style);
        _layoutValid = true;
    }
    return _layout;
}

std::shared_ptr<Texture> TextLabel::Render() {
    if (_renderValid) return _texture;
    const TextLayout& layout = Layout();
    // Set before the early return so that an empty result is remembered too and not worked out
    // again on each call.
    _renderValid = true;
    _texture.reset();
    if (layout.lines.empty() || layout.width <= 0.0f) return nullptr;
    int w = static_cast<int>(std::ceil(layout.width));
    int h = static_cast<int>(std::ceil(layout.height));
    // Starts as white with zero alpha, so DrawRun needs to write only the alpha byte. Each render
    // makes a new texture, so anyone still holding the previous one keeps its picture intact.
    auto tex = std::make_shared<Texture>(w, h, Texture::Rgba8{255, 255, 255, 0});
    int lineHeight = static_cast<int>(std::lround(layout.lineHeight));
    for (std::size_t i = 0; i < layout.lines.size(); ++i) {
        int top = static_cast<int>(std::lround(layout.lineHeight * static_cast<float>(i)));
        for (const auto& run : layout.lines[i].runs)
            DrawRun(*tex, run, _style.fontSize, top, lineHeight);
    }
    // DrawRun writes straight into the pixel data, so the whole block is reported as changed once
    // all the runs are in.
    tex->MarkChanged({0, 0, w, h});
    ++_renders;
    ++gTotalRenders;
    _texture = std::move(tex);
    return _texture;
}

long long TextLabel::TotalRenders() {
    return gTotalRenders;
}

}  // namespace engine
