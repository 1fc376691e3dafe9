#pragma once
// Daylight: the sun of a level follows the school clock at the high quality level. Through the day it
// rises in the east low and golden at 7:00, stands high and white at noon and sinks west, orange, towards
// 19:00; the sky's ambient and the cameras' background colour follow it. At the lower levels the sun
// stays as the scene set it (their frames carry no shadow map, where the sun's travel would show most).
// It sits on the scene's sun, beside its Light, and reads the clock; it changes only what is drawn.

#include "platform/content/Registry.h"
#include "platform/object/Math.h"
#include "platform/render/Mesh.h"

namespace hp {

class Light;

/// The sun and sky at one clock time.
struct DaylightKey {
    float hour = 12.f;      ///< clock hour, 7..19
    float elevation = 45.f; ///< sun above the horizon, degrees
    float azimuth = 180.f;  ///< sun's compass bearing it shines from, degrees (90 east, 270 west)
    Color light{1.f};       ///< the sun's colour times its intensity
    Color ambient{0.42f, 0.45f, 0.52f, 1.f};
    Color sky{0.53f, 0.72f, 0.86f, 1.f};
};

/// The key of `hour` between the day's keys (clamped to the first and last).
DaylightKey DaylightAt(float hour);

class Daylight final : public Component {
    HP_COMPONENT(Daylight)
public:
    int quality = 2; ///< the quality level from which the sun follows the clock

    void Start() override;
    void Update() override;
    void OnDisable() override;

private:
    void Restore();

    bool following_ = false;
    Vector3 authoredAngles_{0.f};
    Color authoredColor_{1.f}, authoredAmbient_{1.f}, authoredSky_{1.f};
    float authoredIntensity_ = 1.f;
};

} // namespace hp
