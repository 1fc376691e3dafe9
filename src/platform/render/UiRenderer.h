#pragma once
// The UI pass: every frame, just before the screen quads go out, the render system has this draw the
// world's UI tree as screen quads. It reads the tree and never changes it.
//
// Order: active root canvases from the lowest sorting order up, and inside a canvas each object before
// its children and siblings in order: the order hit-testing walks backwards, so what is drawn on top is
// what takes the press. Open drop-down lists come last, over everything, as they take the next press
// wherever it lands.
//
// What each component draws:
// - Image: its colour times its widget tint, cut at fillAmount from the left. Sprite names: "" or
//   "Plain", "RoundedRect" (nine slices, corners kCornerRadius canvas units), "Circle", "Arrow" (points
//   up), "Check", or the name of a render texture (the minimap); any other name draws a plain rectangle,
//   with one warning per name.
// - Text: fontSize canvas units times the canvas's scale, wrapped and aligned in its rectangle.
// - Widgets draw the parts they have no object for: a slider without fillRect its fill, without
//   handleRect a round handle; a toggle without a check graphic its check mark while on (and a box when
//   its object has no graphic); a drop-down without captionText its caption and arrow; a held joystick
//   without background or handle a round base and handle. Their colours follow the widget's tint.
//
// The UI's screen pixels (EventSystem::screenSize) are mapped onto the render system's screen, so the
// two may differ (they agree in a window). Everything comes from one atlas texture, so a menu is one
// draw call; an image of a render texture splits the run. A steady frame allocates nothing.
//
// The tree is walked only when it changes (EventSystem::treeVersion, Transform::hierarchyChangeCount):
// the walk leaves a draw list of the active objects in drawing order with the UI components each draws,
// and a frame runs down that list, working out the frames and reading the components' looks. A text is
// laid out again only when its string, its pixel size, its box's size, its alignment or the atlas
// changes; otherwise its glyphs are placed where they were, in its box's new place.

#include "platform/object/Ref.h"
#include "platform/render/Font.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/UiAtlas.h"
#include "platform/ui/RectTransform.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace hp {

class Canvas;
class Component;
class Dropdown;
class EventSystem;
class GameObject;
class Graphic;
class Image;
class Slider;
class Text;
class Toggle;
class Transform;
class VirtualJoystick;

class UiRenderer {
public:
    static constexpr float kCornerRadius = 16.f; ///< of "RoundedRect", canvas units

    UiRenderer(World& world, RenderSystem& render);
    ~UiRenderer();
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;

    /// Adds this frame's UI quads to the render system.
    void Draw();

    /// The font text is drawn with: Font::Default() unless set; null draws no text.
    void SetFont(std::shared_ptr<const Font> font);
    const Font* font() const { return font_.get(); }

    /// Made on the first frame with a canvas; null before.
    const UiAtlas* atlas() const { return atlas_.get(); }
    /// Quads the last frame drew.
    int quadCount() const { return quads_; }
    /// Texts the last frame laid out anew (for tests and figures: a steady frame lays out none).
    int textLayouts() const { return layouts_; }
    /// How many times the tree was walked to make the draw list.
    std::uint64_t treeWalks() const { return walks_; }

private:
    struct OpenList {
        const Dropdown* dropdown;
        float canvasScale;
        UiFrame frame;
    };

    /// A text's glyphs as last laid out, and what they were laid out for.
    struct TextCache {
        struct Placed {
            Vector2 pen;     ///< origin on the baseline, pixels from the box's bottom-left, before `extra`
            Vector2 lo, hi;  ///< the bitmap's corners from the pen, pixels, y up
            AtlasRect texels; ///< where the bitmap is in the atlas
        };
        std::string text;
        int pixels = 0;
        Vector2 box{-1.f}; ///< the layout box, pixels
        TextAnchor alignment = TextAnchor::UpperLeft;
        std::uint64_t atlasGeneration = 0;
        std::uint64_t fontGeneration = 0;
        bool valid = false;
        std::vector<Placed> glyphs;
    };

    /// What one component of a listed object draws.
    enum class PartKind { Image, Text, Slider, Toggle, Dropdown, Joystick };
    struct Part {
        PartKind kind = PartKind::Image;
        const Component* component = nullptr;
        int textCache = -1;   ///< Text: its entry in textCaches_
        Ref<Graphic> graphic; ///< Toggle: the graphic on its own object, if any
    };
    /// An active object under a canvas, in drawing order.
    struct Node {
        const RectTransform* rect; ///< null: the parent's frame (and for the canvas itself, the screen)
        int parent;                ///< index in nodes_, -1 for a canvas
        int firstPart, partCount;  ///< in parts_
    };
    struct CanvasRange {
        const Canvas* canvas;
        int first, end; ///< its nodes
    };

    bool ListIsCurrent(const EventSystem& events) const;
    void BuildList(const EventSystem& events);
    void ListNode(const Transform& node, int parent);
    void DrawParts(const Node& node, const UiFrame& frame);
    void DrawImage(const Image& image, const UiFrame& frame);
    void DrawText(const Text& text, const UiFrame& frame, TextCache& cache);
    void DrawSliderParts(const Slider& slider, const UiFrame& frame);
    void DrawToggleParts(const Toggle& toggle, const Graphic* own, const UiFrame& frame);
    void DrawDropdownParts(const Dropdown& dropdown, const UiFrame& frame);
    void DrawJoystickParts(const VirtualJoystick& stick, const UiFrame& frame);
    void DrawOpenList(const OpenList& list);
    void DrawFocusRing();

    /// A string in a box of render pixels; `extra` scales it beyond the canvas (local scale tweens). Laid
    /// out again unless `cache` holds it laid out for the same string, size, box and atlas.
    void DrawString(std::string_view text, float fontSizeUnits, TextAnchor alignment, const Color& color,
                    const UiRect& box, Vector2 extra, TextCache& cache);
    void LayOut(FontFace& face, std::string_view text, Vector2 box, TextAnchor alignment, TextCache& cache);
    void DrawSprite(UiSprite sprite, const UiRect& rect, const Color& color, float clipX, bool flipY = false);
    void DrawRounded(const UiRect& rect, const Color& color, float radius, float clipX);
    /// One quad in render pixels, cut at clipX; uvs follow the cut.
    void Emit(Vector2 min, Vector2 max, Vector2 uvMin, Vector2 uvMax, const Color& color,
              const std::shared_ptr<Texture>& texture, float clipX);

    UiRect ToRender(const UiRect& r) const { return {r.min * toRender_, r.max * toRender_}; }
    FontFace& FaceFor(int pixelSize);
    bool Known(std::string_view sprite, UiSprite& out);

    World& world_;
    RenderSystem& render_;
    std::unique_ptr<UiAtlas> atlas_;
    std::shared_ptr<const Font> font_;
    bool fontChosen_ = false;
    std::vector<std::unique_ptr<FontFace>> faces_;
    TextLayout layout_;
    std::vector<Canvas*> canvases_;
    // --- the draw list, made again when the tree changes ---
    const EventSystem* listEvents_ = nullptr;
    std::uint64_t listVersion_ = 0, listHierarchy_ = 0;
    std::vector<Node> nodes_;
    std::vector<Part> parts_;
    std::vector<CanvasRange> ranges_;
    std::vector<UiFrame> frames_; ///< this frame's, one per node
    std::vector<std::unique_ptr<TextCache>> textCaches_; ///< of the listed texts, by Part::textCache
    struct TextOwner {
        const Component* component;
        std::unique_ptr<TextCache> cache;
    };
    static constexpr std::size_t kIdleTexts = 64;
    std::vector<TextOwner> idleCaches_; ///< of texts hidden at the last walk, the most recent first
    TextCache scratchText_; ///< texts without a Text of their own (drop-down captions and rows)
    std::uint64_t atlasGeneration_ = 1, fontGeneration_ = 1;
    std::uint64_t walks_ = 0;
    int layouts_ = 0;
    std::vector<OpenList> openLists_;
    std::vector<std::string> warnedSprites_;
    Vector2 toRender_{1.f}; ///< render pixels per UI screen pixel
    float canvasScale_ = 1.f;
    int quads_ = 0;
};

} // namespace hp
