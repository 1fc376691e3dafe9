#pragma once
// RectTransform: where a UI element sits inside its parent's rectangle. It lives beside the object's
// Transform; of the Transform, UI layout uses only the local scale (about the pivot), so that windows can
// grow from nothing with a scale tween. Position and rotation of the Transform do not move UI elements.
//
// Coordinates: screen points are pixels with the origin at the bottom-left corner of the screen, x to the
// right and y up (the window layer flips the y of its pointer events). Layout values (anchoredPosition,
// sizeDelta, offsets) are canvas units: reference pixels of the canvas's 1920x1080 reference resolution,
// turned into screen pixels by the canvas's scale factor.
//
// Within the parent's rectangle, the anchors are fractions (0,0 bottom-left, 1,1 top-right). The anchor
// corners are anchorMin and anchorMax; the element's size is the anchor span plus sizeDelta; its pivot
// (a fraction of its own size) sits at the anchors' pivot point plus anchoredPosition. An element with no
// RectTransform takes its parent's rectangle.

#include "platform/content/Registry.h"
#include "platform/object/Component.h"
#include "platform/object/Math.h"

namespace hp {

/// An axis-aligned rectangle, min corner inclusive, max corner exclusive.
struct UiRect {
    Vector2 min{0.f};
    Vector2 max{0.f};

    float width() const { return max.x - min.x; }
    float height() const { return max.y - min.y; }
    Vector2 size() const { return max - min; }
    Vector2 center() const { return (min + max) * 0.5f; }
    bool Contains(const Vector2& p) const {
        return p.x >= min.x && p.x < max.x && p.y >= min.y && p.y < max.y;
    }
};

/// How one element's local units map to screen pixels: screen = origin + scale * local, where local (0,0)
/// is the element's bottom-left corner and local `size` its top-right.
struct UiFrame {
    Vector2 origin{0.f}; ///< screen pixels
    Vector2 scale{1.f};  ///< screen pixels per local unit
    Vector2 size{0.f};   ///< local units (canvas units, before any local scale)

    UiRect screenRect() const;
    Vector2 ToScreen(const Vector2& local) const { return origin + scale * local; }
    /// The local point for a screen point; a zero scale maps everything to the origin.
    Vector2 ToLocal(const Vector2& screen) const;
};

class RectTransform final : public Component {
    HP_COMPONENT(RectTransform)
public:
    Vector2 anchorMin{0.5f};       ///< fraction of the parent's rectangle, 0..1 per axis
    Vector2 anchorMax{0.5f};       ///< fraction of the parent's rectangle, 0..1 per axis
    Vector2 pivot{0.5f};           ///< fraction of this element's size, 0..1 per axis
    Vector2 anchoredPosition{0.f}; ///< pivot's offset from the anchors' pivot point, canvas units
    Vector2 sizeDelta{100.f};      ///< size minus the anchor span, canvas units

    /// The lower-left corner's offset from the lower-left anchor, canvas units.
    Vector2 offsetMin() const { return anchoredPosition - sizeDelta * pivot; }
    /// The upper-right corner's offset from the upper-right anchor, canvas units.
    Vector2 offsetMax() const { return anchoredPosition + sizeDelta * (Vector2(1.f) - pivot); }
    /// Moves the lower-left corner; the upper-right corner stays.
    void SetOffsetMin(const Vector2& offset);
    /// Moves the upper-right corner; the lower-left corner stays.
    void SetOffsetMax(const Vector2& offset);
    /// Anchors at the parent's corners with zero offsets: the element fills its parent.
    void Stretch();

    /// The element's rectangle in its own units, relative to its pivot (as `rect` in common engines).
    UiRect rect() const;
    /// Where the element is on the screen, pixels.
    UiRect screenRect() const;
    /// The element's frame (its parent chain up to the canvas included).
    UiFrame frame() const;
    /// The pivot's screen point, pixels.
    Vector2 screenPosition() const;
    /// Moves the element (through anchoredPosition) so that its pivot is at `screenPoint`.
    void SetScreenPosition(const Vector2& screenPoint);

    /// This element's frame inside a parent frame (the machinery of the two above and of hit-testing).
    UiFrame ChildFrame(const UiFrame& parent) const;

    /// The frame of any object under a canvas: its RectTransform's, else its parent's; a root canvas
    /// covers the screen; an object under no canvas is measured against the screen at scale 1.
    static UiFrame FrameOf(const Transform& transform);

    // Frames come from an element's RectTransform whether it is enabled or not, so the UI pass hears of
    // its coming and going, a disabled one's destruction included.
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
};

} // namespace hp
