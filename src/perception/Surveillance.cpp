/*
 * Switches cameras off for a while through two events. Finished work at the switch raises
 * DisableSurveillance, which the manager answers with a countdown and each subscribed camera by
 * adding one to its count. When a countdown runs out it raises EnableSurveillance, and the cameras
 * take one off. Manager and cameras share nothing but these events, so every start needs exactly
 * one end.
 */
#include "perception/Surveillance.h"

#include "core/EventManager.h"
#include "perception/EnemyVision.h"
#include "perception/VisionCone.h"
#include "platform/render/Renderers.h"
#include "platform/app/Log.h"
#include "platform/object/GameObject.h"
#include "platform/time/Time.h"

#include <cmath>
#include <string>

namespace hp {

HP_REGISTER(SurveillanceCameraManager) {
    type.Field("disableTimer", &SurveillanceCameraManager::disableTimer);
    type.Method("DisableSurveillance", &SurveillanceCameraManager::DisableSurveillance);
}

HP_REGISTER(SurveillanceCamera) {
    type.Field("vision", &SurveillanceCamera::vision);
    type.Method("DisableSurveillance", &SurveillanceCamera::DisableSurveillance);
    type.Method("EnableSurveillance", &SurveillanceCamera::EnableSurveillance);
}

HP_REGISTER(DisableSurveillanceEvent) {
    type.Method("StartDisableSurveillance", &DisableSurveillanceEvent::StartDisableSurveillance);
    type.Method("FinishDisableSurveillance", &DisableSurveillanceEvent::FinishDisableSurveillance);
    type.Method("CancelDisableSurveillance", &DisableSurveillanceEvent::CancelDisableSurveillance);
}

namespace {
constexpr float kDisabledSeconds = 15.f;
} // namespace

// --- SurveillanceCameraManager ---

void SurveillanceCameraManager::OnEnable() {
    EventManager::DisableSurveillance.Subscribe(this, &SurveillanceCameraManager::DisableSurveillance);
}

void SurveillanceCameraManager::OnDisable() {
    EventManager::DisableSurveillance.Unsubscribe(this, &SurveillanceCameraManager::DisableSurveillance);
}

void SurveillanceCameraManager::DisableSurveillance() {
    // A missing label costs only the display: the countdown still runs and raises
    // EnableSurveillance, without which the cameras would stay off.
    if (!disableTimer)
        Log::Warning("SurveillanceCameraManager: " + gameObject().name + " has no disableTimer to count in");
    StartCoroutine(Countdown());
}

Task SurveillanceCameraManager::Countdown() {
    // 1. the countdown label shows
    float remaining = kDisabledSeconds;
    // Fetched anew at each use, since the text may be destroyed while the coroutine waits between
    // frames.
    if (Text* label = disableTimer.get()) label->gameObject().SetActive(true);
    // 2. Every frame, until the time is below 0: 15 s and one frame, the last shown value 0.
    while (true) {
        // Tested before the subtraction: 0.1 s left less a 0.5 s frame gives -0.4, shown for one
        // frame before the next pass ends the countdown.
        if (remaining < 0.f) {
            if (Text* label = disableTimer.get()) label->gameObject().SetActive(false);
            EventManager::EnableSurveillance.Raise();
            co_return;
        }
        remaining -= Time::deltaTime();
        // Halves go to the even neighbour; -0.4 shows as 0.
        const int shown = static_cast<int>(std::nearbyint(remaining));
        if (Text* label = disableTimer.get())
            label->text = "Surveillance disabled: " + std::to_string(shown) + " sec";
        co_await Wait::NextFrame();
    }
}

// --- SurveillanceCamera ---

void SurveillanceCamera::OnEnable() {
    EventManager::DisableSurveillance.Subscribe(this, &SurveillanceCamera::DisableSurveillance);
    EventManager::EnableSurveillance.Subscribe(this, &SurveillanceCamera::EnableSurveillance);
}

void SurveillanceCamera::OnDisable() {
    EventManager::DisableSurveillance.Unsubscribe(this, &SurveillanceCamera::DisableSurveillance);
    EventManager::EnableSurveillance.Unsubscribe(this, &SurveillanceCamera::EnableSurveillance);
}

void SurveillanceCamera::Start() {
    if (!vision) vision = GetComponent<EnemyVision>();
    if (!vision) Log::Warning("SurveillanceCamera: " + gameObject().name + " has no EnemyVision to switch");
    // Events can arrive from OnEnable on, before the sight is known, so the count gathered so far
    // is applied here.
    Apply();
}

void SurveillanceCamera::DisableSurveillance() {
    // A count lets countdowns overlap: a second begun 5 s after the first makes it 2, the first
    // end leaves 1, and sight returns at 0.
    ++countdowns_;
    Apply();
}

void SurveillanceCamera::EnableSurveillance() {
    // Every countdown reports its end once; one that began before this camera woke has nothing to undo.
    if (countdowns_ > 0) --countdowns_;
    Apply();
}

void SurveillanceCamera::Apply() {
    EnemyVision* sight = vision.get();
    if (!sight) return;
    // Only the cone's renderers are switched below; its object stays active, so the fan keeps
    // refreshing while dark. Children are searched because the far level draws on one.
    sight->SetEnabled(Watching());
    // The cone is made on the sight's first frame; until then there is nothing to darken.
    if (VisionCone* cone = sight->vision.get())
        for (MeshRenderer* r : cone->gameObject().GetComponentsInChildren<MeshRenderer>(true)) r->SetEnabled(Watching());
}

// --- DisableSurveillanceEvent ---

void DisableSurveillanceEvent::StartDisableSurveillance() {
    // Needs a Finish or Cancel after it, since those raise the matching false.
    EventManager::DoImplicitlySuspiciousAction.Raise(true);
}

void DisableSurveillanceEvent::FinishDisableSurveillance() {
    // Raised first, so surveillance is told to go off before the suspicious action is declared
    // over.
    EventManager::DisableSurveillance.Raise();
    EventManager::DoImplicitlySuspiciousAction.Raise(false);
}

void DisableSurveillanceEvent::CancelDisableSurveillance() {
    EventManager::DoImplicitlySuspiciousAction.Raise(false);
}

} // namespace hp
