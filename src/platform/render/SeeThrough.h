#pragma once
// Seeing the player through the school: a follow camera looks down at an angle, so the wall on its side
// of a corridor would hide whoever walks along it. Each frame the camera's follow target (the player) and
// the characters nearest to her get a cut: geometry that stands between the camera and one of them, above
// a keep height over their feet, is left out inside a tube around the line of sight, with a dithered rim
// so the hole reads as a fade. Character bodies are never cut (one walking past the camera stays whole),
// and renderers marked seeThroughWalls (the vision cones on the floor) draw their hidden parts faintly
// over whatever hides them.

#include "platform/object/Math.h"

#include <vector>

namespace hp {

class Camera;
class Renderer;

struct SeeThroughCut {
    static constexpr int kMaxPoints = 8;
    Vector3 eye{0.f};
    /// xyz: the point kept in sight; w: the tube's radius, metres.
    Vector4 points[kMaxPoints]{};
    /// Height under which nothing is cut for each point (the floor she stands on and a skirting), metres.
    float keepBelow[kMaxPoints]{};
    int count = 0;
};

/// The cut for `camera`'s picture: none unless the camera follows a target with seeThrough on; else the
/// target and up to kMaxPoints - 1 character bodies (skinned renderers in `renderers`) within reach of it.
void CollectSeeThrough(const Camera& camera, const std::vector<Renderer*>& renderers, SeeThroughCut& cut);

/// Whether the cut leaves out a point of geometry at `world` (the tube's core, without the dithered rim):
/// the CPU twin of the surface shader's test, for tests and picking.
bool SeeThroughCuts(const SeeThroughCut& cut, const Vector3& world);

} // namespace hp
