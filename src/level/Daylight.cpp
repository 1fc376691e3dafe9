/*
 * Drives the sun's angles, colour and intensity, the ambient light and the main camera's
 * background from the clock, and puts the stored scene values back when it stops. Start stores
 * those values before Update first overwrites them; following_ records that they are overwritten,
 * so Restore runs once per spell of following. DaylightAt blends the two table keys around an hour
 * and touches no state.
 */
#include "level/Daylight.h"

#include "core/TimeManager.h"
#include "platform/object/GameObject.h"
#include "platform/object/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Renderers.h"

#include <algorithm>
#include <array>

namespace hp {

HP_REGISTER(Daylight) { type.Field("quality", &Daylight::quality); }

namespace {
// Hours must rise strictly, since DaylightAt searches upwards and divides by the gap between
// neighbours. The azimuths rise as well, so plain blending never has to wrap past 360.
const std::array<DaylightKey, 5> kDay{{
    {7.f, 14.f, 100.f, {1.f, 0.78f, 0.58f, 1.f}, {0.46f, 0.44f, 0.52f, 1.f}, {0.78f, 0.8f, 0.86f, 1.f}},
    {10.f, 45.f, 140.f, {1.05f, 1.f, 0.92f, 1.f}, {0.44f, 0.47f, 0.55f, 1.f}, {0.58f, 0.75f, 0.88f, 1.f}},
    {12.5f, 62.f, 185.f, {1.12f, 1.08f, 1.02f, 1.f}, {0.45f, 0.48f, 0.56f, 1.f}, {0.52f, 0.72f, 0.9f, 1.f}},
    {16.f, 38.f, 235.f, {1.08f, 0.96f, 0.82f, 1.f}, {0.45f, 0.44f, 0.5f, 1.f}, {0.62f, 0.72f, 0.84f, 1.f}},
    {19.f, 8.f, 268.f, {0.95f, 0.55f, 0.36f, 1.f}, {0.4f, 0.34f, 0.44f, 1.f}, {0.88f, 0.6f, 0.5f, 1.f}},
}};

float Lerp(float a, float b, float t) { return a + (b - a) * t; }
} // namespace

DaylightKey DaylightAt(float hour) {
    if (hour <= kDay.front().hour) return kDay.front();
    if (hour >= kDay.back().hour) return kDay.back();
    std::size_t i = 1;
    while (kDay[i].hour < hour) ++i;
    const DaylightKey &a = kDay[i - 1], &b = kDay[i];
    // For hour 7.75, a is the 7 key and b the 10 key: t is 0.25, smoothed to 0.15625, which gives
    // an elevation of 14 + 31 * 0.15625, about 18.8 degrees.
    float t = (hour - a.hour) / (b.hour - a.hour);
    t = t * t * (3.f - 2.f * t); // no kink at the keys
    DaylightKey out;
    out.hour = hour;
    out.elevation = Lerp(a.elevation, b.elevation, t);
    out.azimuth = Lerp(a.azimuth, b.azimuth, t);
    out.light = a.light + (b.light - a.light) * t;
    out.ambient = a.ambient + (b.ambient - a.ambient) * t;
    out.sky = a.sky + (b.sky - a.sky) * t;
    return out;
}

void Daylight::Start() {
    authoredAngles_ = transform().eulerAngles();
    if (const Light* sun = GetComponent<Light>()) {
        authoredColor_ = sun->color;
        authoredIntensity_ = sun->intensity;
    }
    const RenderSettings& settings = RenderSystem::Of(world()).settings;
    authoredAmbient_ = settings.ambientLight;
    authoredSky_ = Camera::main() ? Camera::main()->backgroundColor : settings.backgroundColor;
}

void Daylight::Update() {
    const TimeManager* clock = TimeManager::Instance();
    // Checked every frame, so lowering the quality in mid-game hands the scene back on the next
    // Update, and raising it resumes the travel.
    if (QualitySettings::GetQualityLevel() < quality || !clock || clock->CurrentTime() <= 0.f) {
        if (following_) Restore();
        return;
    }
    following_ = true;
    const DaylightKey key = DaylightAt(clock->CurrentTime() / 3600.f);
    // The light travels along the sun object's forward: pitched down by the elevation, turned from the
    // bearing it shines from to the one it shines towards.
    transform().SetEulerAngles({key.elevation, key.azimuth + 180.f, 0.f});
    if (Light* sun = GetComponent<Light>()) {
        sun->color = Color(Vector3(key.light), 1.f);
        // The key's colour already includes the intensity, so 1 here keeps it from being applied
        // twice.
        sun->intensity = 1.f;
    }
    RenderSystem::Of(world()).settings.ambientLight = key.ambient;
    if (Camera* main = Camera::main()) main->backgroundColor = key.sky;
}

void Daylight::OnDisable() {
    if (following_) Restore();
}

void Daylight::Restore() {
    following_ = false;
    transform().SetEulerAngles(authoredAngles_);
    if (Light* sun = GetComponent<Light>()) {
        sun->color = authoredColor_;
        sun->intensity = authoredIntensity_;
    }
    RenderSystem::Of(world()).settings.ambientLight = authoredAmbient_;
    if (Camera* main = Camera::main()) main->backgroundColor = authoredSky_;
}

} // namespace hp
