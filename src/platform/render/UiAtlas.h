#pragma once
// The one texture the UI draws from: a white texel for plain colour, the procedural sprites (rounded
// rectangle, circle, arrow, check mark) and every glyph of every font size. Keeping them all in one
// texture lets a whole menu go out in one draw call.
//
// Space is handed out on shelves. An allocation that does not fit fails and asks for more room: the
// next BeginFrame doubles the texture (texel positions stay valid, only uvs change), or, at the largest
// size, empties it and draws the sprites anew, so glyphs are baked again as they are drawn. Growing
// waits for the next frame because this frame's quads already hold uvs of the current size.

#include "platform/render/Material.h"

#include <memory>

namespace hp {

/// A rectangle of the atlas, texels from its top-left corner.
struct AtlasRect {
    int x = 0, y = 0, w = 0, h = 0;
};

enum class UiSprite {
    Plain,       ///< a white texel block: flat colour
    RoundedRect, ///< drawn in nine slices, so the corners keep their radius at any size
    Circle,
    Arrow, ///< pointing up
    Check,
};
inline constexpr int kUiSpriteCount = 5;

class UiAtlas {
public:
    static constexpr int kStartSize = 1024; ///< texels a side
    static constexpr int kMaxSize = 2048;
    /// The rounded rectangle's corner radius in the texture, texels.
    static constexpr int kCornerTexels = 32;

    UiAtlas();

    const std::shared_ptr<Texture>& texture() const { return texture_; }
    int size() const { return size_; }

    /// Room for a w x h bitmap (a gutter of one texel is kept around it); false when the atlas is full.
    bool Allocate(int w, int h, AtlasRect& out);
    /// Whether an allocation failed since the last BeginFrame.
    bool full() const { return full_; }
    /// Makes room after a failed allocation. Returns true when the atlas was emptied, so that whatever
    /// was placed in it besides the sprites (glyphs) must be placed again.
    bool BeginFrame();

    const AtlasRect& sprite(UiSprite s) const { return sprites_[static_cast<int>(s)]; }
    /// The uv of a texel position (x right, y down from the top-left), for ScreenQuad (bottom-left origin).
    Vector2 Uv(float x, float y) const;

    /// Writes a coverage bitmap (one byte a texel, rows top-down) as white with that alpha.
    void Blit(const AtlasRect& at, const unsigned char* coverage, int stride);

private:
    void Reset(int size);
    void DrawSprites();

    std::shared_ptr<Texture> texture_;
    int size_ = 0;
    int shelfX_ = 0, shelfY_ = 0, shelfHeight_ = 0;
    bool full_ = false;
    AtlasRect sprites_[kUiSpriteCount];
};

} // namespace hp
