#pragma once
// An off-screen waypoint indicator: while its target is off screen, an arrow at the screen edge points
// towards it. The HUD finds indicators by type and switches them on or off; the renderer draws the
// arrow where Place() puts it.

#include "platform/content/Registry.h"
#include "platform/object/Math.h"

namespace hp {

struct IndicatorPlacement {
    bool onScreen = false;  ///< the target is in view (no arrow is drawn)
    Vector2 position{0.f};  ///< arrow position, pixels from the bottom-left corner
    float angle = 0.f;      ///< arrow direction, degrees counter-clockwise from +X on screen
};

class WaypointIndicator : public Component {
    HP_COMPONENT(WaypointIndicator)
public:
    Ref<Transform> target;   ///< what the arrow points at; this object's own transform when empty
    float edgeMargin = 60.f; ///< distance kept from the screen edge, pixels
    bool offScreenOnly = true;

    /// Where the arrow goes for a camera with `viewProjection` on a screen of `screenSize` pixels.
    IndicatorPlacement Place(const Matrix4& viewProjection, const Vector2& screenSize) const;
};

} // namespace hp
