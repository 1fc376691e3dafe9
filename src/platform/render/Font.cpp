/*
 * Turns UTF-8 text into placed glyphs and their bitmaps. Font wraps stb_truetype and answers in
 * the font's own units; FontFace fixes a pixel size, scales those answers and caches them per
 * character. TextLayout decodes a string, measures it through a face, breaks it into lines and
 * sets each pen position inside a box whose y grows upwards. Bitmaps are a separate, later step:
 * Baked draws a glyph into the shared atlas the first time it is asked for, so measuring text
 * needs no atlas room.
 */
#include "platform/render/Font.h"

#include "platform/app/Log.h"

#include <stb/stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

namespace hp {

// --- UTF-8 ---

void DecodeUtf8(std::string_view s, std::vector<char32_t>& out) {
    // Appends to out without clearing it. Malformed input gives U+FFFD and decoding goes on, so
    // bad text does not fail.
    constexpr char32_t kReplacement = 0xFFFD;
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char b = byte(i);
        int extra = 0;
        // least is the smallest code point that needs this sequence length; anything below it is
        // an overlong form, such as C0 80 for zero.
        char32_t cp = 0, least = 0;
        if (b < 0x80) {
            out.push_back(b);
            ++i;
            continue;
        } else if ((b & 0xE0) == 0xC0) {
            extra = 1, cp = b & 0x1F, least = 0x80;
        } else if ((b & 0xF0) == 0xE0) {
            extra = 2, cp = b & 0x0F, least = 0x800;
        } else if ((b & 0xF8) == 0xF0) {
            extra = 3, cp = b & 0x07, least = 0x10000;
        } else {
            out.push_back(kReplacement); // a stray continuation byte or an invalid lead
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        // Takes six bits from each continuation byte and stops early at one that is not: E2 82 AC
        // builds 0x2, 0x82, then 0x20AC, the euro sign.
        for (; j < s.size() && j <= i + extra && (byte(j) & 0xC0) == 0x80; ++j)
            cp = (cp << 6) | (byte(j) & 0x3F);
        // Rejects a sequence cut short, an overlong form, a value past Unicode's last code point,
        // and the surrogates, which belong to UTF-16 alone.
        if (j != i + 1 + extra || cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back(kReplacement);
            i = std::max(j, i + 1); // a cut-short sequence gives one replacement; what follows still reads
            continue;
        }
        out.push_back(cp);
        i = j;
    }
}

// --- Font ---

Font::~Font() = default;

std::shared_ptr<const Font> Font::Load(const std::string& path, std::string& error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "cannot read the font " + path;
        return nullptr;
    }
    std::shared_ptr<Font> font(new Font());
    // stb_truetype keeps a pointer into these bytes instead of a copy, so data_ must stay
    // unchanged for as long as info_ is used.
    font->data_.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    font->info_ = std::make_unique<stbtt_fontinfo>();
    // Index 0 picks the first font if the file is a collection; a negative offset means the data
    // is not a font.
    const int offset = stbtt_GetFontOffsetForIndex(font->data_.data(), 0);
    if (font->data_.empty() || offset < 0 || !stbtt_InitFont(font->info_.get(), font->data_.data(), offset)) {
        error = path + " is not a TrueType font";
        return nullptr;
    }
    return font;
}

const std::shared_ptr<const Font>& Font::Default() {
    // Loaded once, on first use. A failure is kept too: the warning appears once and later calls
    // go on returning null, which callers must expect.
    static const std::shared_ptr<const Font> font = [] {
        std::string error;
        auto loaded = Load(kDefaultPath, error);
        if (!loaded) Log::Warning(error + " (the package fonts-dejavu-core has it): the UI draws no text");
        return loaded;
    }();
    return font;
}

int Font::GlyphIndex(char32_t codepoint) const {
    // A character the font lacks gives index 0, its missing-glyph shape, so the result can still
    // be measured and drawn.
    return stbtt_FindGlyphIndex(info_.get(), static_cast<int>(codepoint));
}

float Font::EmScale(float pixelSize) const { return stbtt_ScaleForMappingEmToPixels(info_.get(), pixelSize); }

void Font::VerticalMetrics(int& ascent, int& descent, int& lineGap) const {
    stbtt_GetFontVMetrics(info_.get(), &ascent, &descent, &lineGap);
}

int Font::Advance(int glyph) const {
    int advance = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(info_.get(), glyph, &advance, &bearing);
    return advance;
}

int Font::Kerning(int left, int right) const { return stbtt_GetGlyphKernAdvance(info_.get(), left, right); }

void Font::BitmapBox(int glyph, float scale, int& x0, int& y0, int& x1, int& y1) const {
    // The box is in whole pixels around the pen position on the baseline, with y growing
    // downwards, so y0 is negative for a glyph that rises above it.
    stbtt_GetGlyphBitmapBox(info_.get(), glyph, scale, scale, &x0, &y0, &x1, &y1);
}

void Font::Rasterise(int glyph, float scale, unsigned char* out, int w, int h, int stride) const {
    stbtt_MakeGlyphBitmap(info_.get(), out, w, h, stride, scale, scale, glyph);
}

// --- FontFace ---

namespace {
constexpr char32_t kDirect = 0x250; ///< Basic Latin to Latin Extended-B: looked up by index
} // namespace

FontFace::FontFace(std::shared_ptr<const Font> font, int pixelSize)
    : font_(std::move(font)), pixelSize_(std::max(pixelSize, 1)), direct_(kDirect) {
    scale_ = font_->EmScale(static_cast<float>(pixelSize_));
    int ascent = 0, descent = 0, gap = 0;
    font_->VerticalMetrics(ascent, descent, gap);
    ascent_ = ascent * scale_;
    descent_ = descent * scale_;
    // descent is negative below the baseline, hence the subtraction. With 2048 units to the em at
    // 16 pixels, 1900, -500 and a gap of 0 give 2400 / 128 = 18.75.
    lineHeight_ = (ascent - descent + gap) * scale_;
}

// Finds the character's cache entry, adding a blank one for a newcomer. Characters from kDirect up
// are searched one by one, which suits text that uses few of them.
Glyph& FontFace::Slot(char32_t codepoint) {
    if (codepoint < kDirect) return direct_[codepoint];
    for (auto& [cp, glyph] : rest_)
        if (cp == codepoint) return glyph;
    return rest_.emplace_back(codepoint, Glyph{}).second;
}

const Glyph& FontFace::Get(char32_t codepoint) {
    Glyph& g = Slot(codepoint);
    // Metrics are read from the font once per character; only the bitmap waits for Baked.
    if (!g.known) {
        g.known = true;
        g.index = font_->GlyphIndex(codepoint);
        g.advance = font_->Advance(g.index) * scale_;
        font_->BitmapBox(g.index, scale_, g.x0, g.y0, g.x1, g.y1);
    }
    return g;
}

float FontFace::Kerning(const Glyph& left, const Glyph& right) const {
    return font_->Kerning(left.index, right.index) * scale_;
}

const Glyph* FontFace::Baked(char32_t codepoint, UiAtlas& atlas) {
    // Get fills in the metrics but returns a const glyph; Slot then gives the same entry for
    // writing.
    Get(codepoint);
    Glyph& g = Slot(codepoint);
    // An empty glyph, such as a space, is returned without taking atlas room.
    if (g.baked || g.empty()) return &g;
    const int w = g.x1 - g.x0, h = g.y1 - g.y0;
    // Null means the atlas had no room. baked stays false, so a later call tries again.
    if (!atlas.Allocate(w, h, g.rect)) return nullptr;
    scratch_.resize(std::max(scratch_.size(), static_cast<std::size_t>(w) * h));
    // scratch_ still holds pixels of earlier glyphs, so the part used now is cleared first.
    std::fill_n(scratch_.begin(), static_cast<std::size_t>(w) * h, 0);
    font_->Rasterise(g.index, scale_, scratch_.data(), w, h, w);
    atlas.Blit(g.rect, scratch_.data(), w);
    g.baked = true;
    return &g;
}

// Metrics stay valid and only the atlas copies are given up: the next Baked call allocates and
// draws each glyph again.
void FontFace::ForgetBitmaps() {
    for (Glyph& g : direct_)
        g.baked = false;
    for (auto& entry : rest_)
        entry.second.baked = false;
}

// --- TextLayout ---

TextLayout::TextLayout() {
    // Layout clears these buffers but keeps their memory, so short texts can be laid out
    // repeatedly without growing them.
    text_.reserve(256);
    advance_.reserve(256);
    kern_.reserve(256);
    glyphs_.reserve(256);
    lines_.reserve(16);
}

// Places the characters from begin up to, not including, end, with pens measured from the line's
// own start. Layout adds the line's position later.
void TextLayout::AddLine(int begin, int end) {
    TextLine line;
    line.first = static_cast<int>(glyphs_.size());
    float x = 0.f;
    for (int i = begin; i < end; ++i) {
        // The first character's kerning belongs to a neighbour that is not on this line.
        if (i > begin) x += kern_[i];
        if (text_[i] < 0x20) continue; // a carriage return takes no room and shows nothing
        glyphs_.push_back({text_[i], Vector2(x, 0.f)});
        x += advance_[i];
        if (text_[i] != U' ') line.width = x; // trailing spaces do not count for alignment
    }
    line.count = static_cast<int>(glyphs_.size()) - line.first;
    lines_.push_back(line);
}

void TextLayout::Layout(FontFace& face, std::string_view utf8, Vector2 box, TextAnchor alignment) {
    text_.clear();
    advance_.clear();
    kern_.clear();
    glyphs_.clear();
    lines_.clear();
    DecodeUtf8(utf8, text_);
    const Glyph* previous = nullptr;
    for (char32_t& c : text_) {
        if (c == U'\t') c = U' ';
        const bool control = c < 0x20;
        const Glyph& g = face.Get(control ? U' ' : c);
        advance_.push_back(control ? 0.f : g.advance);
        kern_.push_back(previous && !control ? face.Kerning(*previous, g) : 0.f);
        // A control character breaks the kerning chain, so the letters on either side of it are
        // not drawn together.
        previous = control ? nullptr : &g;
    }

    // Line breaks: at '\n', else where the next letter would pass the box's right edge.
    const bool wrap = box.x > 0.f;
    const int n = static_cast<int>(text_.size());
    int start = 0, lastSpace = -1;
    float x = 0.f;
    for (int i = 0; i < n;) {
        const char32_t c = text_[i];
        if (c == U'\n') {
            AddLine(start, i);
            start = ++i;
            x = 0.f;
            lastSpace = -1;
            continue;
        }
        // Leaves out the first character's kerning just as AddLine does, so the measured width
        // agrees with the placed one.
        const float step = advance_[i] + (i > start ? kern_[i] : 0.f);
        // Spaces may hang past the edge. Requiring i > start puts at least one letter on a line,
        // so a box narrower than a letter cannot stall the loop; the small slack absorbs rounding
        // when text fits exactly.
        if (wrap && c != U' ' && i > start && x + step > box.x + 1e-3f) {
            // Breaks at the last space, else in mid-word. With letters and spaces 10 wide and a
            // box of 50, "abc defg" overflows at "e", ends the line after "abc" and measures again
            // from "d".
            const int end = lastSpace >= start ? lastSpace : i;
            AddLine(start, end);
            start = end;
            while (start < n && text_[start] == U' ') // a wrapped line does not start with spaces
                ++start;
            i = start;
            x = 0.f;
            lastSpace = -1;
            continue;
        }
        if (c == U' ') lastSpace = i;
        x += step;
        ++i;
    }
    // Runs even for empty text, so there is at least one line and the size() - 1 below cannot wrap
    // round. A final '\n' leaves an empty last line.
    AddLine(start, n);

    // Placement: each line across, then the block up or down.
    const int column = static_cast<int>(alignment) % 3; // left, centre, right
    const int row = static_cast<int>(alignment) / 3;    // upper, middle, lower
    const float lineHeight = face.lineHeight();
    const float blockHeight =
        face.ascent() - face.descent() + lineHeight * static_cast<float>(lines_.size() - 1);
    float top = box.y; // where the first line's ascent reaches
    // Centres the block: height 40 in a box of 100 puts the top at 70 and the bottom at 30.
    if (row == 1) top = (box.y + blockHeight) * 0.5f;
    if (row == 2) top = blockHeight;
    for (std::size_t l = 0; l < lines_.size(); ++l) {
        TextLine& line = lines_[l];
        line.baseline = top - face.ascent() - lineHeight * static_cast<float>(l);
        const float shift = column == 0 ? 0.f : (box.x - line.width) * (column == 1 ? 0.5f : 1.f);
        for (int g = line.first; g < line.first + line.count; ++g)
            glyphs_[g].pen += Vector2(shift, line.baseline);
    }
}

} // namespace hp
