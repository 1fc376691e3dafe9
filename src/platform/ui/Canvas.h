#pragma once
// Canvas: the root of a tree of UI elements drawn over the screen. It scales with the screen from its
// reference resolution: the scale factor blends the width ratio and the height ratio geometrically by
// matchWidthOrHeight (0: follow the width, 1: follow the height), so the same layout fits any window.
// Canvases with a higher sortingOrder are drawn, and hit by pointers, above those with a lower one; equal
// orders go by when the canvases were enabled, the later on top.
//
// The player's UI scale (EventSystem::uiScale) multiplies the factor, as far as the canvas keeps room for
// its minimumLayout: a HUD laid out for the reference size grows only while its corners stay apart. A
// window that would leave the screen carries FitInScreen.
//
// A canvas under another canvas is part of its parent's tree: it adds no scaling and no order of its own.

#include "platform/content/Registry.h"
#include "platform/object/Component.h"
#include "platform/ui/RectTransform.h"

#include <cstdint>

namespace hp {

class Canvas final : public Component {
    HP_COMPONENT(Canvas)
public:
    Vector2 referenceResolution{1920.f, 1080.f}; ///< layout size at scale 1, canvas units (pixels)
    float matchWidthOrHeight = 0.f;              ///< 0 follows the screen width, 1 its height; 0..1
    int sortingOrder = 0;                        ///< higher is drawn on top
    /// The least room, canvas units, the layout needs; the UI scale stops where less would be left. 0 on an
    /// axis: no limit.
    Vector2 minimumLayout{0.f};

    /// Screen pixels per canvas unit for the current screen size.
    float scaleFactor() const;
    /// The whole screen, as this canvas lays it out.
    UiFrame rootFrame() const;
    /// True when no ancestor carries a Canvas.
    bool isRootCanvas() const;

    /// The window's size in pixels, as the UI of the current world sees it (default 1920x1080).
    /// The window layer sets it at start-up and on every resize.
    static Vector2 screenSize();
    static void SetScreenSize(const Vector2& pixels);

    void OnEnable() override;
    void OnDisable() override;

    /// Order among canvases of equal sortingOrder: the count of canvas enables when this one was enabled.
    std::uint64_t enableSerial() const { return enableSerial_; }

private:
    std::uint64_t enableSerial_ = 0;
};

} // namespace hp
