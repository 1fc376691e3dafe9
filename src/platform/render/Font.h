#pragma once
// Text for the UI: a TrueType font read with stb_truetype, one FontFace per pixel size (glyph metrics,
// and each glyph's bitmap in the UI atlas from the first time it is drawn), and TextLayout, which places
// the glyphs of a UTF-8 string in a box: lines broken at '\n' and wrapped at spaces (a word longer than
// the line is broken between letters), each line aligned left, centre or right, the block aligned top,
// middle or bottom. Lines that do not fit the box's height still show, below (or above) it.
//
// Sizes are em sizes: a 40 px face draws an em square of 40 pixels, as font sizes mean elsewhere.

#include "platform/render/UiAtlas.h"
#include "platform/ui/Graphic.h"

#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct stbtt_fontinfo;

namespace hp {

/// Decodes UTF-8 into code points, appending to `out`. Malformed, overlong and surrogate sequences each
/// become U+FFFD, so broken text shows where it is broken and the rest still reads.
void DecodeUtf8(std::string_view utf8, std::vector<char32_t>& out);

class Font {
public:
    /// DejaVu Sans, from Debian's fonts-dejavu-core.
    static constexpr const char* kDefaultPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

    /// Reads a TrueType file; null, with `error` set, when it cannot be read or is no font.
    static std::shared_ptr<const Font> Load(const std::string& path, std::string& error);
    /// The UI's font, read once per process; null, after one warning, when it is missing.
    static const std::shared_ptr<const Font>& Default();

    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    /// The font's glyph for a code point; 0, its missing-glyph box, when it has none.
    int GlyphIndex(char32_t codepoint) const;
    /// Pixels per font unit for an em of `pixelSize` pixels.
    float EmScale(float pixelSize) const;
    /// Font units: ascent above the baseline (positive), descent below it (negative), gap between lines.
    void VerticalMetrics(int& ascent, int& descent, int& lineGap) const;
    /// Font units from one pen position to the next.
    int Advance(int glyph) const;
    /// Font units added between two glyphs that follow each other (negative draws them closer).
    int Kerning(int left, int right) const;
    /// The glyph's bitmap box at `scale`, pixels from the pen on the baseline, y down.
    void BitmapBox(int glyph, float scale, int& x0, int& y0, int& x1, int& y1) const;
    /// Rasterises the glyph's coverage into `out` (w x h bytes, rows `stride` apart).
    void Rasterise(int glyph, float scale, unsigned char* out, int w, int h, int stride) const;

private:
    Font() = default;
    std::vector<unsigned char> data_;
    std::unique_ptr<stbtt_fontinfo> info_;
};

/// One glyph of a face.
struct Glyph {
    int index = 0;                      ///< the font's glyph index
    float advance = 0.f;                ///< pen movement, pixels
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0; ///< bitmap box from the pen on the baseline, pixels, y down
    AtlasRect rect;                     ///< where its bitmap is in the atlas, once baked
    bool baked = false;
    bool known = false; ///< metrics looked up

    bool empty() const { return x1 <= x0 || y1 <= y0; }
};

/// A font at one pixel size.
class FontFace {
public:
    FontFace(std::shared_ptr<const Font> font, int pixelSize);

    int pixelSize() const { return pixelSize_; }
    float ascent() const { return ascent_; }         ///< above the baseline, pixels, positive
    float descent() const { return descent_; }       ///< below the baseline, pixels, negative
    float lineHeight() const { return lineHeight_; } ///< from one baseline to the next, pixels

    /// The glyph's metrics (looked up once per code point).
    const Glyph& Get(char32_t codepoint);
    /// Pixels between two glyphs that follow each other.
    float Kerning(const Glyph& left, const Glyph& right) const;
    /// The glyph with its bitmap in `atlas` (baked now if it is not there yet); null when the atlas
    /// has no room left this frame.
    const Glyph* Baked(char32_t codepoint, UiAtlas& atlas);
    /// Forgets where bitmaps were (the atlas was emptied); they are baked again when drawn.
    void ForgetBitmaps();

private:
    Glyph& Slot(char32_t codepoint);

    std::shared_ptr<const Font> font_;
    int pixelSize_;
    float scale_;
    float ascent_ = 0.f, descent_ = 0.f, lineHeight_ = 0.f;
    std::vector<Glyph> direct_;                   ///< code points below kDirect, by code point
    std::deque<std::pair<char32_t, Glyph>> rest_; ///< the others, in the order first met
    std::vector<unsigned char> scratch_;          ///< rasteriser output, grown to the largest glyph
};

/// One glyph placed by TextLayout.
struct PlacedGlyph {
    char32_t codepoint = 0;
    Vector2 pen{0.f}; ///< the glyph's origin on its baseline, pixels from the box's bottom-left corner
};

struct TextLine {
    int first = 0, count = 0; ///< its glyphs in TextLayout::glyphs()
    float width = 0.f;        ///< pixels, trailing spaces left out
    float baseline = 0.f;     ///< pixels above the box's bottom edge
};

class TextLayout {
public:
    TextLayout();

    /// Places `utf8` in a box of `box` pixels; a box width of 0 or less never wraps. The results are
    /// kept, in reused buffers, until the next call.
    void Layout(FontFace& face, std::string_view utf8, Vector2 box, TextAnchor alignment);

    const std::vector<PlacedGlyph>& glyphs() const { return glyphs_; }
    const std::vector<TextLine>& lines() const { return lines_; }

private:
    void AddLine(int begin, int end);

    std::vector<char32_t> text_;
    std::vector<float> advance_; ///< per code point, pixels
    std::vector<float> kern_;    ///< per code point, with the one before it, pixels
    std::vector<PlacedGlyph> glyphs_;
    std::vector<TextLine> lines_;
};

} // namespace hp
