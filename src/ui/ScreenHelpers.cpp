/*
 * Holds small, independent components that share no state with one another. Some act each frame on
 * their own object (turning to the camera, spinning, scrolling a texture), others act once at the
 * start or after a timer, and the speed-line overlay follows an event. Where a component needs a
 * renderer of its own object, it looks it up once, keeps it in a Ref and logs a warning if there
 * is none.
 */
#include "ui/ScreenHelpers.h"

#include "core/EventManager.h"
#include "platform/app/Log.h"
#include "platform/object/World.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/Renderers.h"
#include "platform/time/Time.h"

#include <algorithm>
#include <cmath>

namespace hp {

// --- CanvasLookAtCamera ---

HP_REGISTER(CanvasLookAtCamera) { type.Field("invert", &CanvasLookAtCamera::invert); }

void CanvasLookAtCamera::LateUpdate() {
    const Camera* camera = Camera::main();
    if (!camera) return;
    const Vector3 away = transform().position() - camera->transform().position();
    const Vector3 facing = invert ? -away : away;
    // At the camera's own position there is no direction to look along, so within about a
    // millionth of a unit the rotation is left as it was.
    if (math::SqrMagnitude(facing) > 1e-12f) transform().SetRotation(math::LookRotation(facing));
}

// --- AnimeSpeedLineController ---

HP_REGISTER(AnimeSpeedLineController) {
    type.Field("effect", &AnimeSpeedLineController::effect);
    type.Method("EnableEffect", &AnimeSpeedLineController::EnableEffect);
}

void AnimeSpeedLineController::OnEnable() {
    EventManager::EnableSpeedLineEffect.Subscribe(this, &AnimeSpeedLineController::EnableEffect);
}

void AnimeSpeedLineController::OnDisable() {
    EventManager::EnableSpeedLineEffect.Unsubscribe(this, &AnimeSpeedLineController::EnableEffect);
}

void AnimeSpeedLineController::EnableEffect(bool enable) {
    // With no overlay set the event passes without effect.
    if (GameObject* overlay = effect.get()) overlay->SetActive(enable);
}

// --- DisableTimer ---

HP_REGISTER(DisableTimer) {
    type.Field("time", &DisableTimer::time);
    type.Method("DisableObject", &DisableTimer::DisableObject);
}

void DisableTimer::Start() { Invoke("DisableObject", time); }

void DisableTimer::DisableObject() { gameObject().SetActive(false); }

// --- ItemRotate ---

HP_REGISTER(ItemRotate) { type.Field("rotationSpeed", &ItemRotate::rotationSpeed); }

// Scaling by the frame's time keeps the speed the same at any frame rate: 90 degrees a second
// turns 1.8 degrees in a frame of 0.02 s.
void ItemRotate::Update() { transform().Rotate(Vector3(0.f, rotationSpeed * Time::deltaTime(), 0.f)); }

// --- DisableMeshRenderer ---

HP_REGISTER(DisableMeshRenderer) {}

void DisableMeshRenderer::Start() {
    mesh = GetComponent<MeshRenderer>();
    if (MeshRenderer* own = mesh.get())
        own->SetEnabled(false);
    else
        Log::Warning("DisableMeshRenderer on \"" + gameObject().name + "\" has no mesh renderer");
}

// --- LineController ---

HP_REGISTER(LineController) {}

void LineController::Awake() {
    lineRenderer = GetComponent<LineRenderer>();
    LineRenderer* line = lineRenderer.get();
    if (!line) {
        Log::Warning("LineController on \"" + gameObject().name + "\" has no line renderer");
        return;
    }
    // The line scrolls a material of its own, not one it shares with others.
    const std::shared_ptr<Material>& shared = line->sharedMaterial();
    // Update writes its offset through sharedMaterial(), which from here on is this copy.
    line->SetSharedMaterial(std::make_shared<Material>(*shared));
}

void LineController::Update() {
    LineRenderer* line = lineRenderer.get();
    // Awake has already warned about a missing renderer; the component then idles.
    if (!line) return;
    // Negative time makes the offset fall within each half second: at 0.2 s t is -0.4, its floor
    // is -1 and x is 0.6; at 0.4 s x is 0.2.
    const float t = Time::time() * -2.f;
    const float x = std::clamp(t - std::floor(t), 0.f, 1.f); // the fractional part, 0 up to 1
    line->sharedMaterial()->SetTextureOffset("_MainTex", Vector2(x, 1.f));
}

} // namespace hp
