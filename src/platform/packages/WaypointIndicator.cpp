#include "platform/packages/WaypointIndicator.h"

#include <algorithm>
#include <cmath>

namespace hp {

HP_REGISTER(WaypointIndicator) {
    type.Field("target", &WaypointIndicator::target);
    type.Field("edgeMargin", &WaypointIndicator::edgeMargin);
    type.Field("offScreenOnly", &WaypointIndicator::offScreenOnly);
    type.Field("label", &WaypointIndicator::label);
    type.Field("color", &WaypointIndicator::color);
}

IndicatorPlacement WaypointIndicator::Place(const Matrix4& viewProjection, const Vector2& screenSize) const {
    const Transform& t = target ? *target : transform();
    return PlacePoint(t.position(), viewProjection, screenSize, edgeMargin);
}

IndicatorPlacement WaypointIndicator::PlacePoint(const Vector3& world, const Matrix4& viewProjection,
                                                 const Vector2& screenSize, float edgeMargin) {
    const Vector4 clip = viewProjection * Vector4(world, 1.f);
    IndicatorPlacement placement;
    const Vector2 centre = screenSize * 0.5f;

    // Divided by |w|, a point behind the camera keeps its side: one behind and to the left is pointed
    // at on the left (dividing by w itself would mirror it).
    const bool behind = clip.w <= 0.f;
    const Vector2 ndc = std::abs(clip.w) > 1e-6f ? Vector2(clip.x, clip.y) / std::abs(clip.w) : Vector2(clip.x, clip.y);

    placement.onScreen = !behind && std::abs(ndc.x) <= 1.f && std::abs(ndc.y) <= 1.f;
    const Vector2 screen = centre + ndc * centre;
    if (placement.onScreen) {
        placement.position = screen;
        placement.angle = 90.f;
        return placement;
    }

    // Push the point from the centre out to the margin rectangle, keeping its direction.
    Vector2 dir = screen - centre;
    if (glm::length(dir) < 1e-3f) dir = {0.f, -1.f};
    const Vector2 half = glm::max(centre - Vector2(edgeMargin), Vector2(1.f));
    const float scale = std::min(half.x / std::max(std::abs(dir.x), 1e-6f), half.y / std::max(std::abs(dir.y), 1e-6f));
    placement.position = centre + dir * scale;
    placement.angle = glm::degrees(std::atan2(dir.y, dir.x));
    return placement;
}

} // namespace hp
