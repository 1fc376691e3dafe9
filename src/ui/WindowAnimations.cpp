#include "ui/WindowAnimations.h"

#include "platform/object/World.h"
#include "platform/time/Tween.h"

namespace hp {

// --- AnimateUIOnStart ---

HP_REGISTER(AnimateUIOnStart) {
    type.Field("animationDuration", &AnimateUIOnStart::animationDuration);
    type.Field("animationDelay", &AnimateUIOnStart::animationDelay);
    type.Method("OpenWindow", &AnimateUIOnStart::OpenWindow);
    type.Method("CloseWindow", &AnimateUIOnStart::CloseWindow);
}

void AnimateUIOnStart::Start() {
    window = &gameObject();
    originalScale = transform().localScale();
    transform().SetLocalScale(Vector3(0.f));
    started_ = true;
}

void AnimateUIOnStart::OnEnable() {
    // The first enable comes before the first frame: the opening waits for the authored scale.
    StartCoroutine(OpenAfterDelay());
}

void AnimateUIOnStart::OnDisable() { CloseWindow(); }

Task AnimateUIOnStart::OpenAfterDelay() {
    co_await Wait::Realtime(animationDelay);
    if (!started_) co_await Wait::Until([this] { return started_; });
    OpenWindow();
}

void AnimateUIOnStart::OpenWindow() {
    Tween::Kill(transform());
    transform().SetLocalScale(Vector3(0.f));
    Tween::Scale(transform(), originalScale, animationDuration).SetEase(Ease::OutBack).SetUpdate(true);
}

void AnimateUIOnStart::CloseWindow() {
    Tween::Kill(transform());
    // Before the first frame the authored scale is not yet taken; it must not be lost.
    if (started_) transform().SetLocalScale(Vector3(0.f));
}

// --- TweeningScale ---

HP_REGISTER(TweeningScale) {
    type.Field("endValue", &TweeningScale::endValue);
    type.Field("duration", &TweeningScale::duration);
}

void TweeningScale::Start() {
    PulseTo(true);
    startValue = transform().localScale(); // the tween has not moved it yet
}

void TweeningScale::PulseTo(bool toEnd) {
    Tween::Scale(transform(), toEnd ? endValue : startValue, duration).SetEase(Ease::InOutSine).OnComplete([this, toEnd] {
        PulseTo(!toEnd);
    });
}

} // namespace hp
