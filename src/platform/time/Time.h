#pragma once
// Frame time. Scaled time stops when the time scale is 0 (the game's pause); unscaled time does not.
// Read through the static accessors, which look at the current world's clock.

#include <cstdint>

namespace hp {

struct Clock {
    float timeScale = 1.f;          ///< global time scale, 0 or more; 0 freezes game time
    float fixedDeltaTime = 0.02f;   ///< fixed step, seconds of scaled time
    float maximumDeltaTime = 0.1f;  ///< a frame after a long stall counts as this long, seconds

    float deltaTime = 0.f;          ///< scaled length of this frame, seconds
    float unscaledDeltaTime = 0.f;  ///< real length of this frame (clamped), seconds
    double time = 0.0;              ///< scaled seconds since the world started
    double unscaledTime = 0.0;      ///< real seconds since the world started
    double fixedTime = 0.0;         ///< scaled time of the last fixed step
    double fixedAccumulator = 0.0;
    std::uint64_t frameCount = 0;   ///< frames begun so far; the first frame is 1
    bool inFixedStep = false;

    /// Starts a frame that lasted `realSeconds`.
    void BeginFrame(float realSeconds);
};

class Time {
public:
    /// Inside FixedUpdate this is the fixed step, as engines do.
    static float deltaTime();
    static float unscaledDeltaTime();
    static float time();
    static float unscaledTime();
    static float timeScale();
    static void SetTimeScale(float scale);
    static float fixedDeltaTime();
    static std::uint64_t frameCount();
};

} // namespace hp
