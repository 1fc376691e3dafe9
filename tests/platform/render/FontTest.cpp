// Text layout with the real font (DejaVu Sans): advances and kerning as the font gives them, wrapping,
// the nine alignments, and UTF-8 input with accented letters.

#include "platform/render/Font.h"

#include <gtest/gtest.h>
#include <stb/stb_truetype.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace hp {
namespace {

// Checks text handling against the real default font: UTF-8 decoding, glyph lookup and load
// failures first, then pen positions, line breaking and anchoring. The layout tests share one
// path: take the font, wrap it in a FontFace of some pixel size, call Layout, then read lines()
// and glyphs() back. A line names its glyphs by a first index and a count, so its text and its
// left edge are found through the glyph array. A null font is only recorded as a failure here, so
// the callers stop with ASSERT_NE before they use it.
const std::shared_ptr<const Font>& RealFont() {
    const auto& font = Font::Default();
    EXPECT_NE(font, nullptr) << Font::kDefaultPath << " is missing: scripts/install-deps.sh installs it";
    return font;
}

// Rebuilds a line's text from the codepoints kept with its glyphs, indices first to first + count
// - 1. A line with count 0 gives an empty string.
std::u32string LineText(const TextLayout& layout, const TextLine& line) {
    std::u32string s;
    for (int i = line.first; i < line.first + line.count; ++i)
        s += layout.glyphs()[i].codepoint;
    return s;
}

TEST(Utf8Test, DecodesLettersAndReplacesBrokenSequences) {
    struct Case {
        const char* input;
        std::u32string expected;
    };
    // The inputs are split before "A" because a hex escape takes every hex digit that follows:
    // "\x80A" would be read as one value, 0x80A. An ill-formed sequence counts once, so the four
    // bytes of the last case give one U+FFFD, not four.
    const Case cases[] = {
        {"Ab", U"Ab"},
        {"\xC3\xA9t\xC3\xA9", U"\u00E9t\u00E9"}, // été
        {"\xE2\x82\xAC", U"\u20AC"},             // €
        {"\xF0\x9F\x98\x80", U"\U0001F600"},     // four bytes
        {"\x80"
         "A",
         U"\uFFFD"
         "A"},                   // a stray continuation byte
        {"\xC0\xAF", U"\uFFFD"}, // overlong '/'
        {"\xE2\x82"
         "A",
         U"\uFFFD"
         "A"},                           // cut short: the next letter still reads
        {"\xED\xA0\x80", U"\uFFFD"},     // a surrogate
        {"\xF4\x90\x80\x80", U"\uFFFD"}, // past U+10FFFF
    };
    for (const Case& c : cases) {
        std::vector<char32_t> out;
        DecodeUtf8(c.input, out);
        EXPECT_EQ(std::u32string(out.begin(), out.end()), c.expected) << c.input;
    }
}

TEST(FontTest, TheFontHasTheAccentedLettersOfTheGamesTexts) {
    const auto& font = RealFont();
    ASSERT_NE(font, nullptr);
    // Index 0 is the font's missing-glyph entry, so each letter must map to something else. The
    // cast prints a failing letter as its code point number.
    for (char32_t c : std::u32string(U"éèêàçùÉÖÜñßœ€—…“”"))
        EXPECT_NE(font->GlyphIndex(c), 0) << static_cast<unsigned>(c);
    EXPECT_EQ(font->GlyphIndex(U'\u4E00'), 0); // no CJK: the missing-glyph box
}

TEST(FontTest, AFileThatIsNoFontIsRefusedWithItsName) {
    std::string error;
    EXPECT_EQ(Font::Load("/nonexistent/Missing.ttf", error), nullptr);
    EXPECT_NE(error.find("/nonexistent/Missing.ttf"), std::string::npos) << error;

    const std::string junk = ::testing::TempDir() + "not_a_font.ttf";
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before Load opens it.
    std::ofstream(junk) << "plain words, not a font";
    error.clear();
    EXPECT_EQ(Font::Load(junk, error), nullptr);
    EXPECT_NE(error.find("not a TrueType font"), std::string::npos) << error;
}

TEST(TextLayoutTest, PensAdvanceByTheFontsAdvancesAndKerning) {
    const auto& font = RealFont();
    ASSERT_NE(font, nullptr);
    // The oracle: stb_truetype on the font file, read separately.
    std::ifstream file(Font::kDefaultPath, std::ios::binary);
    // stb_truetype keeps a pointer into this buffer, so it has to outlive info. The extra
    // parentheses stop the line from being parsed as a function declaration.
    const std::vector<unsigned char> data((std::istreambuf_iterator<char>(file)),
                                          std::istreambuf_iterator<char>());
    stbtt_fontinfo info;
    ASSERT_TRUE(stbtt_InitFont(&info, data.data(), 0));
    // Font units to pixels with one em as 32 pixels, the size given to FontFace below, so both
    // sides measure in the same unit.
    const float scale = stbtt_ScaleForMappingEmToPixels(&info, 32.f);

    FontFace face(font, 32);
    TextLayout layout;
    // The same text as the UTF-8 literal below: 9 code points from 11 bytes, so the glyph count
    // also shows that an accented letter makes one glyph.
    const std::u32string text = U"AVé Wörld";
    layout.Layout(face, "AV\xC3\xA9 W\xC3\xB6rld", {0.f, 100.f}, TextAnchor::UpperLeft);
    ASSERT_EQ(layout.lines().size(), 1u);
    ASSERT_EQ(layout.glyphs().size(), text.size());
    float pen = 0.f;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Kerning belongs to a pair, so the first glyph has none, and it must be added before the
        // comparison. The glyph's own advance goes on afterwards, for the next one.
        if (i > 0) pen += stbtt_GetCodepointKernAdvance(&info, text[i - 1], text[i]) * scale;
        EXPECT_NEAR(layout.glyphs()[i].pen.x, pen, 1e-3f) << i;
        EXPECT_EQ(layout.glyphs()[i].codepoint, text[i]);
        int advance = 0, bearing = 0;
        stbtt_GetCodepointHMetrics(&info, text[i], &advance, &bearing);
        pen += advance * scale;
    }
    // "AV" is a kerned pair: V sits closer than A's advance.
    EXPECT_LT(layout.glyphs()[1].pen.x, face.Get(U'A').advance);
}

TEST(TextLayoutTest, WrapsAtSpacesInsideTheBoxAndBreaksWordsLongerThanALine) {
    const auto& font = RealFont();
    ASSERT_NE(font, nullptr);
    FontFace face(font, 20);
    TextLayout layout;
    const float width = 150.f;
    layout.Layout(face, "the quick brown fox jumps over the lazy dog", {width, 400.f}, TextAnchor::UpperLeft);
    ASSERT_GT(layout.lines().size(), 2u);
    std::u32string joined;
    for (const TextLine& line : layout.lines()) {
        EXPECT_LE(line.width, width + 1e-3f);
        const std::u32string s = LineText(layout, line);
        ASSERT_FALSE(s.empty());
        EXPECT_NE(s.front(), U' ');
        EXPECT_NE(s.back(), U' ') << "a wrapped line ends at the end of its last word";
        // The space at a wrap belongs to neither line, so putting one back between lines must give
        // the input again. A lost or doubled letter would show here.
        joined += (joined.empty() ? U"" : U" ") + s;
    }
    EXPECT_EQ(joined, U"the quick brown fox jumps over the lazy dog");
    // Each line is as full as it can be: its first word would not have fitted on the line before.
    for (std::size_t l = 1; l < layout.lines().size(); ++l) {
        const std::u32string next = LineText(layout, layout.lines()[l]);
        float word = 0.f;
        for (char32_t c : next.substr(0, next.find(U' ')))
            word += face.Get(c).advance;
        // This sum leaves kerning out, hence the pixel of slack: with a box of 150 it only has to
        // exceed 149.
        EXPECT_GT(layout.lines()[l - 1].width + face.Get(U' ').advance + word, width - 1.f) << l;
    }

    // One word with no space to break at, too long for 60 pixels, so it has to be cut between
    // letters without losing any of its 24.
    layout.Layout(face, "Pneumonoultramicroscopic", {60.f, 400.f}, TextAnchor::UpperLeft);
    ASSERT_GT(layout.lines().size(), 1u);
    int letters = 0;
    for (const TextLine& line : layout.lines()) {
        EXPECT_LE(line.width, 60.f + 1e-3f);
        EXPECT_GT(line.count, 0);
        letters += line.count;
    }
    EXPECT_EQ(letters, 24);

    layout.Layout(face, "one\ntwo\n\nfour", {0.f, 400.f}, TextAnchor::UpperLeft); // width 0: never wraps
    ASSERT_EQ(layout.lines().size(), 4u);
    EXPECT_EQ(LineText(layout, layout.lines()[3]), U"four");
    EXPECT_EQ(layout.lines()[2].count, 0);
    // Baselines count upwards, so later lines have smaller values. From the first line to the
    // fourth there are three steps, and the empty line takes a full one.
    EXPECT_NEAR(layout.lines()[0].baseline - layout.lines()[3].baseline, 3.f * face.lineHeight(), 1e-3f);
}

TEST(TextLayoutTest, EachAnchorPlacesTheLinesAndTheBlockInTheBox) {
    const auto& font = RealFont();
    ASSERT_NE(font, nullptr);
    FontFace face(font, 24);
    TextLayout layout;
    const Vector2 box{300.f, 200.f};
    const float top = box.y - face.ascent();                  // first baseline, upper
    // descent() is negative, so -descent() is the last baseline of a block resting on y = 0, and
    // the first of two lines is one line height above it.
    const float bottom = -face.descent() + face.lineHeight(); // first baseline, lower (two lines)
    // Relies on TextAnchor running row by row: a / 3 is the row, a % 3 the column. For a = 5, row
    // 1 and column 2, the first baseline is midway between top and bottom and each line ends at x
    // = 300.
    for (int a = 0; a < 9; ++a) {
        const auto anchor = static_cast<TextAnchor>(a);
        layout.Layout(face, "Hall pass\nlong second line", box, anchor);
        ASSERT_EQ(layout.lines().size(), 2u);
        const float firstBaseline = a / 3 == 0 ? top : a / 3 == 2 ? bottom : (top + bottom) * 0.5f;
        EXPECT_NEAR(layout.lines()[0].baseline, firstBaseline, 1e-3f) << a;
        EXPECT_NEAR(layout.lines()[0].baseline - layout.lines()[1].baseline, face.lineHeight(), 1e-3f) << a;
        for (const TextLine& line : layout.lines()) {
            const PlacedGlyph& first = layout.glyphs()[line.first];
            const float left = a % 3 == 0   ? 0.f
                               : a % 3 == 1 ? (box.x - line.width) * 0.5f
                                            : box.x - line.width;
            EXPECT_NEAR(first.pen.x, left, 1e-3f) << a;
            EXPECT_NEAR(first.pen.y, line.baseline, 1e-3f) << a;
        }
    }
}

} // namespace
} // namespace hp
