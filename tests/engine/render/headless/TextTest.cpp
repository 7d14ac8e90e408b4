/*
 * Checks text measuring, line breaking, rich text, alignment and rendering against real fonts.
 * LayoutText splits a string into lines of runs, PreferredSize reports the size of such a block,
 * TextLabel caches the rendered texture, and UiDrawList places that texture in a rectangle.
 * Expected widths are themselves measured with PreferredSize instead of being written as pixel
 * constants. The fonts are process-wide state behind Fonts::Init and Fonts::Shutdown, so tests
 * that disturb them must leave them initialised again.
 */
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/render/Font.h"
#include "engine/render/TextLabel.h"
#include "engine/render/UiDrawList.h"

namespace engine {
namespace {

// The fonts come from fonts-noto-cjk, which scripts/setup installs; without them text has
// nothing to measure and these tests say so instead of passing.
class TextTest : public ::testing::Test {
  protected:
    // A skip raised in SetUp also keeps the test body from running. Init is called before each of
    // these tests, so it has to tolerate fonts that are already loaded.
    void SetUp() override {
        if (!Fonts::Init())
            GTEST_SKIP() << "Noto Sans CJK is not installed (package fonts-noto-cjk)";
    }

    // A wrap width of 0 means no wrapping, so only newlines split the text.
    static TextStyle Style(int size = 32, float wrap = 0.0f) {
        TextStyle s;
        s.fontSize = size;
        s.wrapWidth = wrap;
        return s;
    }

    // Joins the runs of a line, which drops weight and position; tests that care about those look
    // at the runs directly.
    static std::string LineText(const TextLine& line) {
        std::string out;
        for (const auto& r : line.runs) out += r.text;
        return out;
    }

    static std::vector<std::string> Lines(const TextLayout& layout) {
        std::vector<std::string> out;
        for (const auto& l : layout.lines) out.push_back(LineText(l));
        return out;
    }
};

TEST_F(TextTest, PreferredWidthGrowsWithText) {
    const std::vector<std::vector<std::string>> series = {{"1", "12", "123"},
                                                          {"确定", "确定按钮", "确定按钮确定按钮"}};
    for (const auto& texts : series) {
        // Starting from 0 also makes the first string of each series prove that it has a positive
        // width.
        float last = 0.0f;
        for (const auto& t : texts) {
            glm::vec2 size = PreferredSize(t, Style());
            EXPECT_GT(size.x, last) << t;
            EXPECT_GT(size.y, 0.0f) << t;
            last = size.x;
        }
    }
    EXPECT_GT(PreferredSize("确定", Style(48)).x, PreferredSize("确定", Style(32)).x);
    // Empty text has no height either: it does not count as one blank line.
    EXPECT_EQ(PreferredSize("", Style()), glm::vec2(0.0f));
}

TEST_F(TextTest, ChineseWrapsAtAnyCharacter) {
    const std::string text = "今天天气很好我们去洗车吧";  // 12 characters, no spaces
    // Wrap widths are multiples of one measured character. At 4.5 characters four fit and a fifth
    // does not, so 12 characters make three lines of four.
    float one = PreferredSize("今", Style()).x;
    TextLayout layout = LayoutText(text, Style(32, one * 4.5f));
    ASSERT_EQ(layout.lines.size(), 3u);
    EXPECT_EQ(Lines(layout), (std::vector<std::string>{"今天天气", "很好我们", "去洗车吧"}));
    for (const auto& line : layout.lines) EXPECT_LE(line.width, one * 4.5f);
    EXPECT_FLOAT_EQ(layout.height, layout.lineHeight * 3);
    // The preferred size at that width reports the wrapped block.
    glm::vec2 wrapped = PreferredSize(text, Style(32, one * 4.5f));
    EXPECT_FLOAT_EQ(wrapped.y, layout.height);
    // Width is that of the widest wrapped line, so it falls below the width of the unbroken text.
    EXPECT_LT(wrapped.x, PreferredSize(text, Style()).x);
}

TEST_F(TextTest, PunctuationDoesNotStartALine) {
    float one = PreferredSize("好", Style()).x;
    // Four characters fit; the comma would open line two, so it stays with "界".
    TextLayout layout = LayoutText("你好世界，再见", Style(32, one * 4.2f));
    // Searching backwards from position 0 can match only at the very start, so a result of 0 means
    // the line begins with the comma.
    for (const auto& line : layout.lines)
        EXPECT_NE(LineText(line).rfind("，", 0), 0u) << LineText(line);
}

TEST_F(TextTest, LatinWrapsAtSpaces) {
    // The extra pixel gives the first two words room to fit despite rounding. The space at the
    // break belongs to neither line, so "wash the" comes back without a trailing blank.
    float fit = PreferredSize("wash the", Style()).x;
    TextLayout layout = LayoutText("wash the car now", Style(32, fit + 1.0f));
    EXPECT_EQ(Lines(layout), (std::vector<std::string>{"wash the", "car now"}));
    // A word longer than the width breaks inside it rather than overflowing.
    float narrow = PreferredSize("wash", Style()).x;
    TextLayout broken = LayoutText("pressurewashing", Style(32, narrow));
    EXPECT_GT(broken.lines.size(), 1u);
    for (const auto& line : broken.lines) EXPECT_LE(line.width, narrow);
    // Joining the pieces shows that breaking inside a word neither loses a letter nor adds a
    // hyphen.
    std::string joined;
    for (auto& l : Lines(broken)) joined += l;
    EXPECT_EQ(joined, "pressurewashing");
}

TEST_F(TextTest, NewlinesBreakAndCountTowardsHeight) {
    // Three newlines give four lines; the empty one between two newlines is kept and takes up a
    // full line of height.
    TextLayout layout = LayoutText("第一行\n第二行\n\n第四行", Style());
    EXPECT_EQ(Lines(layout), (std::vector<std::string>{"第一行", "第二行", "", "第四行"}));
    EXPECT_FLOAT_EQ(PreferredSize("a\nb", Style()).y, 2 * PreferredSize("a", Style()).y);
}

TEST_F(TextTest, TabIndents) {
    TextStyle s = Style();
    // The width of a space is taken as the difference between "a a" and "aa", because a string
    // made of a lone space need not measure the same way.
    float space = PreferredSize("a a", s).x - PreferredSize("aa", s).x;
    TextLayout layout = LayoutText("\t缩进", s);
    ASSERT_EQ(layout.lines.size(), 1u);
    // The tab produces no run of its own. It shows up as the starting x of the run that follows,
    // tabSpaces spaces to the right.
    ASSERT_EQ(layout.lines[0].runs.size(), 1u);
    EXPECT_NEAR(layout.lines[0].runs[0].x, space * s.tabSpaces, 1.0f);
}

TEST_F(TextTest, BoldRunsAreParsed) {
    TextLayout layout = LayoutText("获得<b>100金币</b>奖励", Style());
    ASSERT_EQ(layout.lines.size(), 1u);
    const auto& runs = layout.lines[0].runs;
    // Tags vanish from the text, and a new run starts wherever the weight changes: regular, bold,
    // regular.
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].text, "获得");
    EXPECT_FALSE(runs[0].bold);
    EXPECT_EQ(runs[1].text, "100金币");
    EXPECT_TRUE(runs[1].bold);
    EXPECT_EQ(runs[2].text, "奖励");
    EXPECT_FALSE(runs[2].bold);
    // Runs follow one another.
    EXPECT_FLOAT_EQ(runs[1].x, runs[0].x + runs[0].width);
    EXPECT_FLOAT_EQ(runs[2].x, runs[1].x + runs[1].width);

    // With richText off the markup is ordinary text and must come through character for character.
    TextStyle plain = Style();
    plain.richText = false;
    EXPECT_EQ(Lines(LayoutText("<b>x</b>", plain))[0], "<b>x</b>");
    // A stray closing tag is dropped; an unknown tag stays text.
    EXPECT_EQ(Lines(LayoutText("a</b><i>b", Style()))[0], "a<i>b");
}

TEST_F(TextTest, AlignmentPositionsLinesInTheBlock) {
    TextStyle s = Style();
    s.alignH = TextAlignH::Center;
    TextLayout layout = LayoutText("长长长长\n短", s);
    ASSERT_EQ(layout.lines.size(), 2u);
    const TextLine& shortLine = layout.lines[1];
    // No wrap width is set, so the block is as wide as its longest line, and the short line is
    // inset by half of the difference.
    EXPECT_NEAR(shortLine.runs[0].x, (layout.width - shortLine.width) / 2, 0.01f);
    s.alignH = TextAlignH::Right;
    // Assigning the new layout replaces the lines that shortLine refers to, so shortLine must not
    // be read from here on.
    layout = LayoutText("长长长长\n短", s);
    const TextRun& last = layout.lines[1].runs.back();
    EXPECT_NEAR(last.x + last.width, layout.width, 0.01f);
    EXPECT_GT(last.x, 0.0f);
}

TEST_F(TextTest, DamagedUtf8StillLaysOut) {
    // The bytes ff and fe never occur in valid UTF-8, and e4 opens a three-byte sequence that the
    // end of the string cuts off. Layout has to get past both kinds of damage and still measure
    // the readable characters.
    TextLayout layout = LayoutText(std::string("ok\xff\xfe") + "好\xe4", Style());
    ASSERT_EQ(layout.lines.size(), 1u);
    EXPECT_GT(layout.width, 0.0f);
}

TEST_F(TextTest, LabelRendersOnlyWhenSomethingChanged) {
    TextLabel label("清洗完成", Style());
    // The total is shared by all labels in the process, so the test works with the difference from
    // this starting value.
    long long total = TextLabel::TotalRenders();
    auto first = label.Render();
    ASSERT_TRUE(first);
    EXPECT_EQ(label.RenderCount(), 1);
    EXPECT_EQ(label.Render(), first);
    // Setting equal text again must not invalidate the cache; the same texture comes back.
    label.SetText("清洗完成");
    EXPECT_EQ(label.Render(), first);
    EXPECT_EQ(label.RenderCount(), 1);

    TextStyle recoloured = label.Style();
    recoloured.color = {1, 0, 0, 0.5f};
    label.SetStyle(recoloured);  // a tint: no new rendering
    label.Render();
    EXPECT_EQ(label.RenderCount(), 1);

    // The changes pile up on one label, and each must cost exactly one new rendering.
    struct Change {
        const char* what;
        std::function<void(TextLabel&)> apply;
    } changes[] = {
        {"text", [](TextLabel& l) { l.SetText("清洗"); }},
        {"size",
         [](TextLabel& l) {
             // The current style is copied and one field altered, so nothing else can be the cause
             // of the new rendering.
             auto s = l.Style();
             s.fontSize = 40;
             l.SetStyle(s);
         }},
        {"width",
         [](TextLabel& l) {
             auto s = l.Style();
             s.wrapWidth = 50;
             l.SetStyle(s);
         }},
    };
    // One rendering has happened so far, and the three changes below bring it to four, for the
    // label and for the shared total alike.
    long long expected = 1;
    for (auto& c : changes) {
        c.apply(label);
        label.Render();
        EXPECT_EQ(label.RenderCount(), ++expected) << c.what;
    }
    EXPECT_EQ(TextLabel::TotalRenders() - total, expected);
}

TEST_F(TextTest, RenderedBlockHasInkAndLayoutSize) {
    TextLabel label("洗<b>车</b>", Style(40));
    auto tex = label.Render();
    ASSERT_TRUE(tex);
    // Layout sizes are fractional while textures are whole texels. Rounding up keeps the last
    // column and row from being cut off.
    EXPECT_EQ(tex->Width(), static_cast<int>(std::ceil(label.Layout().width)));
    EXPECT_EQ(tex->Height(), static_cast<int>(std::ceil(label.Layout().height)));
    // Counts the texels that are more than half opaque, which tells drawn glyphs from an empty
    // texture of the right size.
    int ink = 0;
    for (int y = 0; y < tex->Height(); ++y)
        for (int x = 0; x < tex->Width(); ++x) ink += tex->GetPixel8(x, y)[3] > 128;
    EXPECT_GT(ink, 100);
    // Ink is white (tinted at draw time); transparent texels are white too, so edges
    // never darken under filtering.
    EXPECT_EQ(tex->GetPixel8(0, 0)[0], 255);

    // An empty label has no texture at all, so users of Render have to accept null.
    TextLabel empty("", Style());
    EXPECT_EQ(empty.Render(), nullptr);
}

TEST_F(TextTest, AddLabelPlacesTheBlockAndTints) {
    TextStyle s = Style();
    s.alignH = TextAlignH::Right;
    s.alignV = TextAlignV::Bottom;
    s.color = {0, 1, 0, 1};
    TextLabel label("好", s);
    UiDrawList list;
    // The rectangle spans x 100 to 400 and y 100 to 200. Right alignment puts the block's right
    // edge at 400, and bottom alignment puts its y at 100, since y grows upwards here.
    list.AddLabel(label, {100, 100, 300, 100}, glm::vec4(1, 1, 1, 0.5f));
    ASSERT_EQ(list.Quads().size(), 1u);
    const UiQuad& q = list.Quads()[0];
    EXPECT_FLOAT_EQ(q.rect.x + q.rect.w, 400.0f);
    EXPECT_FLOAT_EQ(q.rect.y, 100.0f);
    // The style colour and the tint multiply per component: alpha 1 times 0.5 gives 0.5, and green
    // stays 1.
    EXPECT_EQ(q.color, glm::vec4(0, 1, 0, 0.5f));
    TextLabel none("", s);
    // A label without a texture adds no quad, so the count stays at one.
    list.AddLabel(none, {0, 0, 10, 10});
    EXPECT_EQ(list.Quads().size(), 1u);
}

// Each weight keeps one face for every size; a size reached after others must measure and
// draw exactly as a face opened at that size does.
TEST_F(TextTest, SizesShareOneFaceAndDrawAsAFaceOfTheirOwn) {
    const char* text = "洗车 Wash 98% 完成！";
    // Everything that could differ between two faces of the same size. The fields are filled by
    // position in look, so their order matters there.
    struct Look {
        int height, ascent, skip, width, w, h;
        std::vector<std::uint8_t> pixels;
    };
    auto look = [&](TTF_Font* font) {
        Look l{TTF_FontHeight(font), TTF_FontAscent(font), TTF_FontLineSkip(font), 0, 0, 0, {}};
        int ignored = 0;
        EXPECT_EQ(TTF_SizeUTF8(font, text, &l.width, &ignored), 0);
        SDL_Surface* s = TTF_RenderUTF8_Blended(font, text, SDL_Color{255, 255, 255, 255});
        EXPECT_NE(s, nullptr);
        // The lambda returns a value, so a fatal assertion cannot be used in it; this check keeps
        // a failed rendering from being dereferenced.
        if (!s) return l;
        l.w = s->w;
        l.h = s->h;
        const auto* rows = static_cast<const std::uint8_t*>(s->pixels);
        // Rows may be padded to the surface pitch, so the w * 4 meaningful bytes of each row are
        // copied one row at a time and the padding never enters the comparison.
        for (int y = 0; y < s->h; ++y)
            l.pixels.insert(l.pixels.end(), rows + y * s->pitch, rows + y * s->pitch + s->w * 4);
        SDL_FreeSurface(s);
        return l;
    };
    // The sizes go up and down and come back to 27 and 18, so anything a previous size leaves
    // behind in the shared face would show.
    const int order[] = {27, 64, 18, 35, 27, 18};
    for (FontWeight weight : {FontWeight::Regular, FontWeight::Bold}) {
        // Restarting the fonts gives each weight a new face. It is first opened at 40, a size not
        // in the list, so each size under test is reached by resizing.
        Fonts::Shutdown();
        ASSERT_TRUE(Fonts::Init());
        TTF_Font* shared = Fonts::Get(weight, 40);
        ASSERT_NE(shared, nullptr);
        const char* file = weight == FontWeight::Bold ? Fonts::DefaultBold : Fonts::DefaultRegular;
        for (int size : order) {
            SCOPED_TRACE(std::string(weight == FontWeight::Bold ? "bold " : "regular ") +
                         std::to_string(size) + " px");
            TTF_Font* font = Fonts::Get(weight, size);
            // Since the handle is shared, a later Get for the same weight changes the size of a
            // handle obtained earlier. Get has to be called again before each use at a given size.
            EXPECT_EQ(font, shared);  // the same face, not one per size
            Look got = look(font);
            TTF_Font* own = TTF_OpenFontIndex(file, size, Fonts::SimplifiedChineseFace);
            ASSERT_NE(own, nullptr);
            // Hinting alters glyph shapes and advances, so the reference face needs this setting
            // before it is measured.
            TTF_SetFontHinting(own, TTF_HINTING_LIGHT);
            Look want = look(own);
            TTF_CloseFont(own);
            EXPECT_EQ(got.height, want.height);
            EXPECT_EQ(got.ascent, want.ascent);
            EXPECT_EQ(got.skip, want.skip);
            EXPECT_EQ(got.width, want.width);
            EXPECT_EQ(got.w, want.w);
            EXPECT_EQ(got.h, want.h);
            // The comparison sits inside EXPECT_TRUE, so a mismatch reports just a failure and
            // does not print both pixel buffers.
            EXPECT_TRUE(got.pixels == want.pixels);
        }
    }
    EXPECT_EQ(Fonts::Get(FontWeight::Regular, 0), nullptr);
    EXPECT_NE(Fonts::Get(FontWeight::Regular, 20), Fonts::Get(FontWeight::Bold, 20));
}

// This does not use the fixture, so it runs even where the fonts are not installed.
TEST(FontsMissing, OneErrorNamingFileAndPackage) {
    std::vector<std::string> errors;
    // The listener writes into a local vector and must be removed before that vector goes out of
    // scope. Quiet mode does not keep messages from listeners.
    int id = Log::AddListener([&](LogLevel level, std::string_view text) {
        if (level == LogLevel::Error) errors.emplace_back(text);
    });
    Log::SetQuiet(true);
    EXPECT_FALSE(Fonts::Init("/nonexistent/Regular.ttc", "/nonexistent/Regular.ttc"));
    EXPECT_FALSE(Fonts::Init("/nonexistent/Regular.ttc", "/nonexistent/Regular.ttc"));  // no repeat
    // Without fonts a layout has no lines, and Get returns null.
    EXPECT_EQ(LayoutText("好", TextStyle{}).lines.size(), 0u);
    EXPECT_EQ(Fonts::Get(FontWeight::Regular, 20), nullptr);
    Log::SetQuiet(false);
    Log::RemoveListener(id);
    ASSERT_EQ(errors.size(), 2u);  // the regular and the bold path, once each
    EXPECT_NE(errors[0].find("/nonexistent/Regular.ttc"), std::string::npos);
    EXPECT_NE(errors[0].find("fonts-noto-cjk"), std::string::npos);
    Fonts::Init();  // back to the real fonts for the other tests
}

}  // namespace
}  // namespace engine
