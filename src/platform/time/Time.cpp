/*
 * Advances a world's clock once per frame and answers time queries from the current world's clock.
 * BeginFrame clamps the real frame length before scaling it, so both running times grow by limited
 * steps.
 */
#include "platform/time/Time.h"

#include "platform/object/World.h"

#include <algorithm>

namespace hp {

void Clock::BeginFrame(float realSeconds) {
    // A 0.5 s stall under the default maximum counts as 0.1 s, and at time scale 0.5 adds 0.05 s
    // of scaled time. Negative lengths become 0, so time can't run backwards.
    unscaledDeltaTime = std::clamp(realSeconds, 0.f, maximumDeltaTime);
    deltaTime = unscaledDeltaTime * timeScale;
    unscaledTime += unscaledDeltaTime;
    time += deltaTime;
    ++frameCount;
}

namespace {
Clock& C() { return World::Current().clock(); }
} // namespace

float Time::deltaTime() {
    const Clock& c = C();
    return c.inFixedStep ? c.fixedDeltaTime : c.deltaTime;
}
float Time::unscaledDeltaTime() { return C().unscaledDeltaTime; }
float Time::time() { return static_cast<float>(C().time); }
float Time::unscaledTime() { return static_cast<float>(C().unscaledTime); }
float Time::timeScale() { return C().timeScale; }
void Time::SetTimeScale(float scale) { C().timeScale = std::max(0.f, scale); }
float Time::fixedDeltaTime() { return C().fixedDeltaTime; }
std::uint64_t Time::frameCount() { return C().frameCount; }

} // namespace hp
