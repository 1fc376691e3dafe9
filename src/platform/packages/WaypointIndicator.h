#pragma once
// An off-screen waypoint indicator: while its target is off screen, an arrow at the screen edge points
// towards it. The HUD finds indicators by type and switches them on or off; the renderer draws the
// arrow where Place() puts it.

#include "platform/content/Registry.h"
#include "platform/object/Math.h"

#include <string>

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
    std::string label;               ///< the caption drawn with the arrow; may be empty
    Vector4 color{1.f, 1.f, 1.f, 1.f}; ///< the arrow's and the caption's colour

    /// Where the arrow goes for a camera with `viewProjection` on a screen of `screenSize` pixels.
    IndicatorPlacement Place(const Matrix4& viewProjection, const Vector2& screenSize) const;
    /// The same for any world point, kept `edgeMargin` pixels inside the screen when off it.
    static IndicatorPlacement PlacePoint(const Vector3& world, const Matrix4& viewProjection,
                                         const Vector2& screenSize, float edgeMargin);
};

} // namespace hp
