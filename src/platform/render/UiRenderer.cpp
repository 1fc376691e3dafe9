/*
 * Paints every canvas the EventSystem reports as screen quads, back to front. Draw keeps a flat
 * list of nodes and their parts, walks the object tree again only when that list is out of date,
 * and recomputes each node's frame on every call. The draw methods turn parts into sprites and
 * glyphs, and all of their quads leave through Emit. They read toRender_ and canvasScale_, which
 * Draw must set first. Text layouts are cached and checked against generation counters that change
 * when the font is replaced or the atlas is emptied.
 */
#include "platform/render/UiRenderer.h"

#include "platform/app/Log.h"
#include "platform/object/Transform.h"
#include "platform/ui/Navigation.h"
#include "platform/ui/UI.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace hp {

namespace {

// Infinity works as a clip edge without a special case: no finite coordinate passes it, so both
// clip tests in Emit come out false.
constexpr float kNoClip = std::numeric_limits<float>::infinity();

// The looks of the parts widgets draw themselves, before the widget's tint.
constexpr Color kPartInk{0.13f, 0.13f, 0.16f, 1.f}; ///< captions, arrows, check marks
// White leaves the tint it is multiplied by unchanged. The slider's handle and the toggle's box
// both use it.
constexpr Color kKnob{1.f, 1.f, 1.f, 1.f};
constexpr Color kListRow{0.97f, 0.97f, 0.97f, 1.f};
constexpr Color kListChosen{0.78f, 0.87f, 1.f, 1.f};
// The stick's two colours go out as they are, with no widget tint. Their alpha lets the scene show
// through.
constexpr Color kStickBase{1.f, 1.f, 1.f, 0.25f};
constexpr Color kStickHandle{1.f, 1.f, 1.f, 0.7f};
constexpr float kStickHandleShare = 0.4f; ///< the drawn handle's radius over handleRange

// Shrinks by the given amount on each side, so the size drops by twice that: a 30 pixel box inset
// by 4.5 leaves 21. Shrinking by more than half turns the rectangle inside out, and Emit drops it.
UiRect Inset(const UiRect& r, Vector2 by) { return {r.min + by, r.max - by}; }

UiRect Around(Vector2 centre, Vector2 half) { return {centre - half, centre + half}; }

} // namespace

// Both references are kept, so the world and the render system must outlive the renderer. The
// reserved capacities are no limit.
UiRenderer::UiRenderer(World& world, RenderSystem& render) : world_(world), render_(render) {
    canvases_.reserve(16);
    openLists_.reserve(4);
}

UiRenderer::~UiRenderer() = default;

// A null font also counts as chosen: Draw will not put the default in its place, and DrawString
// then draws nothing. Raising the generation makes cached layouts of the previous font fail their
// check in DrawString.
void UiRenderer::SetFont(std::shared_ptr<const Font> font) {
    font_ = std::move(font);
    fontChosen_ = true;
    faces_.clear(); // faces belong to their font; their bitmaps stay in the atlas unused
    ++fontGeneration_;
}

// One face is kept per pixel size until the font changes. The faces sit behind unique_ptr, so a
// returned reference stays good when the vector grows.
FontFace& UiRenderer::FaceFor(int pixelSize) {
    for (auto& face : faces_)
        if (face->pixelSize() == pixelSize) return *face;
    return *faces_.emplace_back(std::make_unique<FontFace>(font_, pixelSize));
}

// --- the pass ---

void UiRenderer::Draw() {
    // The counters are cleared before the early returns, so a frame without canvases reports zero
    // rather than the last frame's numbers.
    quads_ = 0;
    layouts_ = 0;
    EventSystem* events = EventSystem::Find(world_);
    if (!events) return;
    events->CanvasesInDrawOrder(canvases_);
    if (canvases_.empty()) return;
    if (!atlas_) {
        // A new atlas has had no failed allocation, so BeginFrame can wait for the next call. It
        // must run before the first quad, because it may change the texture size that uvs are
        // computed from.
        atlas_ = std::make_unique<UiAtlas>();
    } else if (atlas_->BeginFrame()) {
        // The emptied atlas will give the same texels to other glyphs, so rectangles remembered by
        // the faces would show the wrong shapes. Mere growth returns false and needs none of this,
        // since old texel positions stay valid.
        for (auto& face : faces_)
            face->ForgetBitmaps();
        ++atlasGeneration_; // every text is laid out (and its glyphs baked) again
    }
    if (!fontChosen_) SetFont(Font::Default());
    if (!ListIsCurrent(*events)) BuildList(*events);

    // Render pixels per screen unit on each axis. A 1920x1080 target with a 1280x720 screen gives
    // 1.5 on both.
    toRender_ =
        Vector2(static_cast<float>(render_.screenWidth()), static_cast<float>(render_.screenHeight())) /
        events->screenSize();
    openLists_.clear();
    for (const Canvas* canvas : canvases_) {
        // Ranges are looked up by canvas, not by position, so a change in canvas order alone needs
        // no new walk. A match always exists: ListIsCurrent has just found one for each canvas, or
        // BuildList has just added it.
        const CanvasRange* range = nullptr;
        for (const CanvasRange& r : ranges_)
            if (r.canvas == canvas) range = &r;
        const UiFrame root = canvas->rootFrame();
        // Sizes the glyphs of this canvas. It changes with each canvas, which is why an open
        // dropdown list stores its own copy.
        canvasScale_ = root.scale.x;
        // Each object after its parent: the same order as hit-testing walks, forwards.
        for (int i = range->first; i < range->end; ++i) {
            // A parent has a lower index than its children, so its frame for this call is already
            // in frames_. A node without a RectTransform takes its parent's frame unchanged.
            const Node& node = nodes_[i];
            UiFrame& frame = frames_[i];
            if (node.parent < 0)
                frame = root;
            else
                frame = node.rect ? node.rect->ChildFrame(frames_[node.parent]) : frames_[node.parent];
            DrawParts(node, frame);
        }
    }
    // The ring comes after all canvases so that nothing in them covers it. Open lists come later
    // still and lie over both.
    DrawFocusRing();
    for (const OpenList& list : openLists_)
        DrawOpenList(list);
}

void UiRenderer::DrawFocusRing() {
    // The keyboard's widget: a bright ring in a dark one, seen on light and dark menus alike.
    const UiNavigation* navigation = world_.GetSystem<UiNavigation>();
    const Selectable* focused = navigation ? navigation->focused() : nullptr;
    if (!focused || !focused->isActiveAndEnabled()) return;
    const auto* rect = focused->gameObject().GetComponent<RectTransform>();
    if (!rect) return;
    const UiRect r = ToRender(rect->screenRect());
    // Scales with the target height but never below 3 pixels: 1080 rows give 5.4, 480 rows give 3.
    const float t = std::max(3.f, static_cast<float>(render_.screenHeight()) / 200.f);
    // Four strips around the outside of a. The top and bottom ones include the corners and the
    // side ones fit between them, so no pixel is covered twice.
    auto ring = [&](const UiRect& a, float width, const Color& color) {
        DrawSprite(UiSprite::Plain, {{a.min.x - width, a.max.y}, {a.max.x + width, a.max.y + width}}, color, kNoClip);
        DrawSprite(UiSprite::Plain, {{a.min.x - width, a.min.y - width}, {a.max.x + width, a.min.y}}, color, kNoClip);
        DrawSprite(UiSprite::Plain, {{a.min.x - width, a.min.y}, {a.min.x, a.max.y}}, color, kNoClip);
        DrawSprite(UiSprite::Plain, {{a.max.x, a.min.y}, {a.max.x + width, a.max.y}}, color, kNoClip);
    };
    // A gap of t stays between widget and ring. The dark ring is 2t wide and the bright one then
    // covers its inner half; at t = 5.4 bright runs from 5.4 to 10.8 pixels outside the widget and
    // dark from there to 16.2.
    const UiRect inner{r.min - Vector2(t), r.max + Vector2(t)};
    ring(inner, t * 2.f, Color(0.05f, 0.05f, 0.1f, 1.f));
    ring(inner, t, Color(1.f, 0.84f, 0.1f, 1.f));
}

// --- the draw list ---

bool UiRenderer::ListIsCurrent(const EventSystem& events) const {
    // Any one difference forces a new walk: another event system, a changed tree version, a
    // changed hierarchy count or another number of canvases.
    if (&events != listEvents_ || events.treeVersion() != listVersion_ ||
        Transform::hierarchyChangeCount() != listHierarchy_ || canvases_.size() != ranges_.size())
        return false;
    // Equal counts do not prove the same canvases, as one may have replaced another, so each is
    // looked for by address.
    for (const Canvas* canvas : canvases_)
        if (std::none_of(ranges_.begin(), ranges_.end(), [&](const CanvasRange& r) { return r.canvas == canvas; }))
            return false;
    return true;
}

void UiRenderer::BuildList(const EventSystem& events) {
    ++walks_;
    listEvents_ = &events;
    listVersion_ = events.treeVersion();
    listHierarchy_ = Transform::hierarchyChangeCount();
    // Texts keep what they laid out across the walk, and for a while when hidden (a cache checks what it
    // was laid out for anyway, so a component's address taken over by another costs one layout at most).
    std::vector<TextOwner> pool;
    // The caches must move out before parts_ and textCaches_ are cleared, because the part's index
    // is the only link between a component and its cache. Those in use go in ahead of the idle
    // ones, which matters when leftovers are kept below.
    for (const Part& part : parts_)
        if (part.textCache >= 0) pool.push_back({part.component, std::move(textCaches_[part.textCache])});
    for (TextOwner& idle : idleCaches_)
        pool.push_back(std::move(idle));
    idleCaches_.clear();
    textCaches_.clear();
    parts_.clear();

    nodes_.clear();
    ranges_.clear();
    // ListNode appends a canvas's whole subtree without a break, so a first and an end index are
    // enough to describe it.
    for (const Canvas* canvas : canvases_) {
        const int first = static_cast<int>(nodes_.size());
        ListNode(canvas->transform(), -1);
        ranges_.push_back({canvas, first, static_cast<int>(nodes_.size())});
    }
    // Runs parallel to nodes_, with the same index in both. Only the room is made here; Draw fills
    // in the frames.
    frames_.resize(nodes_.size());

    std::size_t cursor = 0; // the order mostly stays: each search goes on from the last match
    for (Part& part : parts_) {
        if (part.kind != PartKind::Text) continue;
        std::unique_ptr<TextCache> cache;
        // The search wraps around the pool once. With A, B, C pooled and B gone, A matches at 0
        // and C is looked for from 1, found at 2. A new text finds nothing after a full round. An
        // empty pool never enters the loop, so the modulo never divides by zero.
        for (std::size_t k = 0; k < pool.size() && !cache; ++k) {
            const std::size_t j = (cursor + k) % pool.size();
            if (pool[j].component == part.component && pool[j].cache) {
                cache = std::move(pool[j].cache);
                cursor = j + 1;
            }
        }
        part.textCache = static_cast<int>(textCaches_.size());
        textCaches_.push_back(cache ? std::move(cache) : std::make_unique<TextCache>());
    }
    // Takes unclaimed caches up to kIdleTexts. Texts that were listed until this walk come first
    // in the pool, so when room runs out the ones idle for longer are dropped.
    for (TextOwner& left : pool)
        if (left.cache && idleCaches_.size() < kIdleTexts) idleCaches_.push_back(std::move(left));
}

// Adds this object's parts, then its node, then its children. Children append their parts after
// the node is complete, so each node's parts stay in one unbroken run.
void UiRenderer::ListNode(const Transform& node, int parent) {
    const int index = static_cast<int>(nodes_.size());
    const GameObject& go = node.gameObject();
    const int firstPart = static_cast<int>(parts_.size());
    // What the object draws: its graphics, then the parts its widgets have no object for.
    auto add = [&](PartKind kind, const Component& c, Graphic* graphic = nullptr) {
        Part& part = parts_.emplace_back();
        part.kind = kind;
        part.component = &c;
        part.graphic = graphic;
    };
    // The enabled state is read here, during the walk; DrawParts does not ask the listed component
    // again.
    for (const auto& c : go.components()) {
        if (!c->isActiveAndEnabled()) continue;
        if (dynamic_cast<const Image*>(c.get()))
            add(PartKind::Image, *c);
        else if (dynamic_cast<const Text*>(c.get()))
            add(PartKind::Text, *c);
    }
    // A second pass puts widget parts over the object's own graphics, whatever order the
    // components were added in.
    for (const auto& c : go.components()) {
        if (!c->isActiveAndEnabled()) continue;
        if (dynamic_cast<const Slider*>(c.get()))
            add(PartKind::Slider, *c);
        else if (dynamic_cast<const Toggle*>(c.get()))
            add(PartKind::Toggle, *c, go.GetComponent<Graphic>());
        else if (dynamic_cast<const Dropdown*>(c.get()))
            add(PartKind::Dropdown, *c);
        else if (dynamic_cast<const VirtualJoystick*>(c.get()))
            add(PartKind::Joystick, *c);
    }
    // A canvas root gets no rect because Draw gives it the canvas's root frame instead of a frame
    // computed from a parent.
    nodes_.push_back({parent < 0 ? nullptr : go.GetComponent<RectTransform>(), parent, firstPart,
                      static_cast<int>(parts_.size()) - firstPart});
    // An inactive child is left out together with everything below it.
    for (const Transform* child : node.children())
        if (child->gameObject().activeInHierarchy()) ListNode(*child, index);
}

// The static casts rely on ListNode having set each kind from a matching dynamic_cast. A new kind
// needs a case here and a branch there.
void UiRenderer::DrawParts(const Node& node, const UiFrame& frame) {
    for (int i = node.firstPart; i < node.firstPart + node.partCount; ++i) {
        const Part& part = parts_[i];
        switch (part.kind) {
        case PartKind::Image:
            DrawImage(static_cast<const Image&>(*part.component), frame);
            break;
        case PartKind::Text:
            if (const auto& text = static_cast<const Text&>(*part.component); text.IsShowing())
                DrawText(text, frame, *textCaches_[part.textCache]);
            break;
        case PartKind::Slider:
            DrawSliderParts(static_cast<const Slider&>(*part.component), frame);
            break;
        case PartKind::Toggle:
            DrawToggleParts(static_cast<const Toggle&>(*part.component), part.graphic.get(), frame);
            break;
        case PartKind::Dropdown:
            DrawDropdownParts(static_cast<const Dropdown&>(*part.component), frame);
            break;
        case PartKind::Joystick:
            DrawJoystickParts(static_cast<const VirtualJoystick&>(*part.component), frame);
            break;
        }
    }
}

// --- graphics ---

bool UiRenderer::Known(std::string_view sprite, UiSprite& out) {
    // Names must match exactly. Without a match out is left alone, so DrawImage's starting value
    // of Plain remains in force.
    struct Name {
        std::string_view name;
        UiSprite sprite;
    };
    static constexpr Name kNames[] = {{"Plain", UiSprite::Plain},
                                      {"RoundedRect", UiSprite::RoundedRect},
                                      {"Circle", UiSprite::Circle},
                                      {"Arrow", UiSprite::Arrow},
                                      {"Check", UiSprite::Check}};
    for (const Name& n : kNames)
        if (n.name == sprite) {
            out = n.sprite;
            return true;
        }
    return false;
}

void UiRenderer::DrawImage(const Image& image, const UiFrame& frame) {
    const Color color = image.color * image.tint();
    const float fill = image.fillAmount();
    if (color.a <= 0.f || fill <= 0.f) return; // invisible, though it may still catch pointers
    const UiRect r = ToRender(frame.screenRect());
    // Fill cuts the image from the right. An image starting at 100, 200 pixels wide and filled to
    // 0.25, ends at 150.
    const float clipX = fill >= 1.f ? kNoClip : r.min.x + r.width() * fill;

    UiSprite sprite = UiSprite::Plain;
    // Atlas names win over render textures of the same name. An empty name is a plain rectangle
    // and gives no warning.
    if (!image.sprite.empty() && !Known(image.sprite, sprite)) {
        if (auto texture = RenderTexture::Find(image.sprite)) {
            Emit(r.min, r.max, Vector2(0.f), Vector2(1.f), color, texture, clipX);
            return;
        }
        // One warning per sprite name: this code runs on every draw, and without the list it would
        // log each time.
        if (std::find(warnedSprites_.begin(), warnedSprites_.end(), image.sprite) == warnedSprites_.end()) {
            warnedSprites_.push_back(image.sprite);
            Log::Warning("the UI has no sprite \"" + image.sprite + "\" (on " + image.gameObject().name +
                         "): drawn as a plain rectangle");
        }
    }
    if (sprite == UiSprite::RoundedRect) {
        // The smaller of the two axis scales sets the radius, so corners stay round under an
        // uneven scale.
        const Vector2 unit = glm::abs(frame.scale) * toRender_; // render pixels per canvas unit
        DrawRounded(r, color, kCornerRadius * std::min(unit.x, unit.y), clipX);
    } else {
        DrawSprite(sprite, r, color, clipX);
    }
}

void UiRenderer::DrawText(const Text& text, const UiFrame& frame, TextCache& cache) {
    const Color color = text.color * text.tint();
    if (color.a <= 0.f || text.text.empty()) return;
    // The frame's scale divided by the canvas's leaves only the local scale. A window at half size
    // on a canvas of scale 1.5 has frame scale 0.75, which gives 0.5.
    DrawString(text.text, static_cast<float>(std::max(text.fontSize, 1)), text.alignment, color,
               ToRender(frame.screenRect()), glm::abs(frame.scale) / canvasScale_, cache);
}

// Stores the inputs of the layout beside its result, so DrawString can tell whether the result
// still holds. The values here and the comparison there must cover the same fields.
void UiRenderer::LayOut(FontFace& face, std::string_view text, Vector2 box, TextAnchor alignment,
                        TextCache& cache) {
    ++layouts_;
    layout_.Layout(face, text, box, alignment);
    cache.text.assign(text);
    cache.pixels = face.pixelSize();
    cache.box = box;
    cache.alignment = alignment;
    cache.atlasGeneration = atlasGeneration_;
    cache.fontGeneration = fontGeneration_;
    cache.valid = true;
    cache.glyphs.clear();
    for (const PlacedGlyph& placed : layout_.glyphs()) {
        const Glyph* g = face.Baked(placed.codepoint, *atlas_);
        if (!g) {
            // The glyphs that did get room are still kept and drawn this frame; only the missing
            // ones leave gaps.
            cache.valid = false; // no room until the atlas grows next frame: laid out again then
            continue;
        }
        if (g->empty()) continue; // spaces
        // Glyph boxes count y downwards and the screen upwards, so y is negated and the ends swap:
        // y0 = -12, y1 = 3 becomes -3 to 12. The rectangle is kept in texels, not uvs, so it
        // survives a doubling of the atlas.
        cache.glyphs.push_back({placed.pen, Vector2(static_cast<float>(g->x0), static_cast<float>(-g->y1)),
                                Vector2(static_cast<float>(g->x1), static_cast<float>(-g->y0)), g->rect});
    }
}

void UiRenderer::DrawString(std::string_view text, float fontSizeUnits, TextAnchor alignment,
                            const Color& color, const UiRect& box, Vector2 extra, TextCache& cache) {
    if (!font_ || text.empty() || extra.x <= 0.f || extra.y <= 0.f) return;
    // Glyphs are baked at the canvas's scale; a local scale (a window growing in) stretches the quads, so
    // a tween does not bake a new size every frame.
    const int pixels = std::max(1, static_cast<int>(std::lround(fontSizeUnits * canvasScale_ * toRender_.y)));
    // Takes the local scale out of the box, so line breaks do not shift while a window grows: 150
    // pixels at scale 0.5 and 300 at scale 1 both lay out in 300.
    const Vector2 layoutBox = box.size() / extra;
    if (!cache.valid || cache.pixels != pixels || cache.box != layoutBox || cache.alignment != alignment ||
        cache.atlasGeneration != atlasGeneration_ || cache.fontGeneration != fontGeneration_ || cache.text != text)
        LayOut(FaceFor(pixels), text, layoutBox, alignment, cache);
    // Stretched text keeps fractional positions. Rounding those would make letters jump by whole
    // pixels while the scale moves.
    const bool snap = std::abs(extra.x - 1.f) < 1e-4f && std::abs(extra.y - 1.f) < 1e-4f;
    const std::shared_ptr<Texture>& texture = atlas_->texture();
    for (const TextCache::Placed& placed : cache.glyphs) {
        Vector2 pen = box.min + extra * placed.pen;
        if (snap) pen = glm::round(pen); // whole pixels keep the bitmap's texels on the screen's
        const AtlasRect& a = placed.texels;
        // The glyph's offsets are stretched like its pen position. The lower screen corner takes
        // the bitmap's bottom row, a.y + a.h, because texels count down from the top.
        Emit(pen + extra * placed.lo, pen + extra * placed.hi,
             atlas_->Uv(static_cast<float>(a.x), static_cast<float>(a.y + a.h)),
             atlas_->Uv(static_cast<float>(a.x + a.w), static_cast<float>(a.y)), color, texture, kNoClip);
    }
}

void UiRenderer::DrawSprite(UiSprite sprite, const UiRect& rect, const Color& color, float clipX,
                            bool flipY) {
    const AtlasRect& a = atlas_->sprite(sprite);
    Vector2 uvMin, uvMax;
    // Both uvs are one point, so the whole quad samples the same white and its colour comes from
    // the vertex colour alone. Flipping has no effect here.
    if (sprite == UiSprite::Plain) {
        uvMin = uvMax = atlas_->Uv(a.x + a.w * 0.5f, a.y + a.h * 0.5f); // the middle of the white block
    } else {
        uvMin = atlas_->Uv(static_cast<float>(a.x), static_cast<float>(a.y + a.h));
        uvMax = atlas_->Uv(static_cast<float>(a.x + a.w), static_cast<float>(a.y));
        if (flipY) std::swap(uvMin.y, uvMax.y);
    }
    Emit(rect.min, rect.max, uvMin, uvMax, color, atlas_->texture(), clipX);
}

void UiRenderer::DrawRounded(const UiRect& rect, const Color& color, float radius, float clipX) {
    // The radius is limited to half of each side so that opposite corners cannot overlap: a 100x20
    // rectangle asked for 16 gets 10. Below one pixel a single plain quad does the work of nine.
    const float r = std::min({radius, rect.width() * 0.5f, rect.height() * 0.5f});
    if (r < 1.f) {
        DrawSprite(UiSprite::Plain, rect, color, clipX);
        return;
    }
    // Nine slices: the corners keep their texels, the edges and the middle stretch the centre strip.
    const AtlasRect& a = atlas_->sprite(UiSprite::RoundedRect);
    const float c = static_cast<float>(UiAtlas::kCornerTexels);
    const float xs[4] = {rect.min.x, rect.min.x + r, rect.max.x - r, rect.max.x};
    const float ys[4] = {rect.min.y, rect.min.y + r, rect.max.y - r, rect.max.y};
    // The texel columns are 32, 2 and 32 wide, and the 32 texel corners are scaled to r pixels.
    const float tx[4] = {static_cast<float>(a.x), a.x + c, a.x + a.w - c, static_cast<float>(a.x + a.w)};
    // Runs from the sprite's bottom row up to its top, to match ys, which grows upwards.
    const float ty[4] = {static_cast<float>(a.y + a.h), a.y + a.h - c, a.y + c, static_cast<float>(a.y)};
    // Each slice is clipped on its own. A slice with no width or height, such as the middle row
    // when r is half the height, is dropped in Emit.
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            Emit({xs[i], ys[j]}, {xs[i + 1], ys[j + 1]}, atlas_->Uv(tx[i], ty[j]),
                 atlas_->Uv(tx[i + 1], ty[j + 1]), color, atlas_->texture(), clipX);
}

void UiRenderer::Emit(Vector2 min, Vector2 max, Vector2 uvMin, Vector2 uvMax, const Color& color,
                      const std::shared_ptr<Texture>& texture, float clipX) {
    // Empty or inverted rectangles and those wholly past the clip edge end here and are not
    // counted.
    if (max.x <= min.x || max.y <= min.y || min.x >= clipX) return;
    if (max.x > clipX) {
        // The uv is cut in the same proportion as the quad, so the picture is cropped and not
        // squeezed. From 100 to 300 with clipX 150 and u from 0 to 1, the new end is 0.25. It must
        // be computed before max.x changes.
        uvMax.x = uvMin.x + (uvMax.x - uvMin.x) * (clipX - min.x) / (max.x - min.x);
        max.x = clipX;
    }
    render_.DrawScreenQuad({min, max, color, texture, uvMin, uvMax});
    ++quads_;
}

// --- widget parts ---

void UiRenderer::DrawSliderParts(const Slider& slider, const UiFrame& frame) {
    const Color& tint = slider.currentColor();
    const UiRect r = ToRender(frame.screenRect());
    // The fill ends at this x and the handle is centred on it.
    const float x = r.min.x + r.width() * slider.normalizedValue();
    if (!slider.fillRect) {
        // A quarter off the top and bottom leaves a bar half as high as the slider. At value 0 it
        // has no width and Emit drops it.
        const float inset = r.height() * 0.25f;
        DrawSprite(UiSprite::Plain, {{r.min.x, r.min.y + inset}, {x, r.max.y - inset}}, slider.fillColor * tint,
                   kNoClip);
    }
    if (!slider.handleRect) {
        // The handle is as wide as the slider is high, so at either end half of it reaches past
        // the rectangle: 10 pixels for a height of 20.
        const float half = r.height() * 0.5f;
        DrawSprite(UiSprite::Circle, Around({x, r.center().y}, Vector2(half)), kKnob * tint, kNoClip);
    }
}

void UiRenderer::DrawToggleParts(const Toggle& toggle, const Graphic* own, const UiFrame& frame) {
    const Color& tint = toggle.currentColor();
    const UiRect r = ToRender(frame.screenRect());
    // The box is the square at the left of the toggle's rectangle (a label may take the rest).
    const float side = std::min(r.width(), r.height());
    // A 200x30 toggle gets a 30x30 box at its left edge, centred vertically.
    const UiRect box{{r.min.x, r.center().y - side * 0.5f}, {r.min.x + side, r.center().y + side * 0.5f}};
    // An enabled graphic on the same object takes the place of the box; a disabled one does not.
    if (!own || !own->isActiveAndEnabled()) DrawRounded(box, kKnob * tint, side * 0.2f, kNoClip);
    // With its own graphic assigned, the toggle gets no check mark from here, whether it is on or
    // off.
    if (!toggle.graphic && toggle.isOn())
        DrawSprite(UiSprite::Check, Inset(box, Vector2(side * 0.15f)), kPartInk * tint, kNoClip);
}

void UiRenderer::DrawDropdownParts(const Dropdown& dropdown, const UiFrame& frame) {
    // Must come before the caption test, or dropdowns with their own caption would never show
    // their list. Drawing is put off so that later objects cannot cover the list; the scale is
    // saved because canvasScale_ will have moved on by then.
    if (dropdown.expanded()) openLists_.push_back({&dropdown, canvasScale_, frame});
    if (dropdown.captionText) return; // the content draws its own caption (and arrow, if it wants one)
    const Color ink = kPartInk * dropdown.currentColor();
    const UiRect r = ToRender(frame.screenRect());
    // At a height of 40 the arrow is 14 pixels across and stands 10 from the right edge.
    const float pad = r.height() * 0.25f, arrow = r.height() * 0.35f;
    const UiRect arrowRect{{r.max.x - pad - arrow, r.center().y - arrow * 0.5f},
                           {r.max.x - pad, r.center().y + arrow * 0.5f}};
    DrawSprite(UiSprite::Arrow, arrowRect, ink, kNoClip, true); // points down
    const int value = dropdown.value();
    // A value outside the options leaves the arrow without a caption. This also covers an empty
    // list.
    if (value < 0 || value >= static_cast<int>(dropdown.options.size())) return;
    // The font size is in canvas units, since DrawString applies the scales itself. scratchText_
    // is shared by captions and list rows; its checks catch a different string, so sharing can
    // cost a new layout but not show wrong text.
    DrawString(dropdown.options[value], frame.size.y * 0.5f, TextAnchor::MiddleLeft, ink,
               {{r.min.x + pad, r.min.y}, {arrowRect.min.x - pad * 0.5f, r.max.y}},
               glm::abs(frame.scale) / canvasScale_, scratchText_);
}

void UiRenderer::DrawOpenList(const OpenList& list) {
    const Dropdown& dropdown = *list.dropdown;
    // Draw has left the last canvas's scale here, so this list's own is put back before any text
    // is measured.
    canvasScale_ = list.canvasScale;
    const Vector2 extra = glm::abs(list.frame.scale) / canvasScale_;
    const Text* caption = dropdown.captionText.get();
    // Rows use the caption's font size if there is a caption, otherwise half the dropdown's
    // height, as its built-in caption does.
    const float fontSize = caption ? static_cast<float>(caption->fontSize) : list.frame.size.y * 0.5f;
    for (int i = 0; i < static_cast<int>(dropdown.options.size()); ++i) {
        const UiRect row = ToRender(dropdown.OptionScreenRect(i));
        DrawSprite(UiSprite::Plain, row, i == dropdown.value() ? kListChosen : kListRow, kNoClip);
        const float pad = row.height() * 0.25f;
        DrawString(dropdown.options[i], fontSize, TextAnchor::MiddleLeft, kPartInk,
                   {{row.min.x + pad, row.min.y}, {row.max.x - pad, row.max.y}}, extra, scratchText_);
    }
}

void UiRenderer::DrawJoystickParts(const VirtualJoystick& stick, const UiFrame& frame) {
    // The base and handle exist on screen only while the stick is held.
    if (!stick.held()) return;
    // handleRange is in canvas units, measured on the joystick's own frame, as the stick measures it.
    const Vector2 radius = stick.handleRange * std::abs(frame.scale.x) * toRender_;
    const Vector2 centre = stick.baseCenter() * toRender_;
    if (!stick.background) DrawSprite(UiSprite::Circle, Around(centre, radius), kStickBase, kNoClip);
    // The handle moves by value times radius, so a value of (1, 0) puts its centre on the right
    // edge of the base. Each of the two pieces is left out if the stick has its own object for it.
    if (!stick.handle)
        DrawSprite(UiSprite::Circle, Around(centre + stick.value() * radius, radius * kStickHandleShare),
                   kStickHandle, kNoClip);
}

} // namespace hp
