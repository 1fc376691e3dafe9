/*
 * Runs a chain of tweens in which each completion callback starts the next step: OnEnable finds
 * the image and calls FadeIn, which leads to FadeOut and then Finish. Disabling the component
 * kills the running tween and so breaks the chain.
 */
#include "evidence/FadeScreenDismemberment.h"

#include "platform/app/Log.h"
#include "platform/time/Tween.h"
#include "platform/ui/Graphic.h"
#include "ui/PanelManager.h"

namespace hp {

HP_REGISTER(FadeScreenDismemberment) {
    type.Method("FadeIn", &FadeScreenDismemberment::FadeIn);
    type.Method("FadeOut", &FadeScreenDismemberment::FadeOut);
    type.Method("Finish", &FadeScreenDismemberment::Finish);
}

void FadeScreenDismemberment::OnEnable() {
    bg = GetComponentInChildren<Image>();
    if (!bg) {
        Log::Warning("FadeScreenDismemberment: " + gameObject().name + " has no image to fade");
        return;
    }
    bg->SetEnabled(true);
    FadeIn();
}

void FadeScreenDismemberment::OnDisable() {
    if (bg) Tween::Kill(*bg);
}

void FadeScreenDismemberment::FadeIn() {
    if (!bg) return;
    Tween::Fade(*bg, 1.f, 1.f).OnComplete([this] { FadeOut(); });
}

// The event goes out before the image check, so a call without an image still raises it but
// schedules no Finish.
void FadeScreenDismemberment::FadeOut() {
    // The body is replaced now, under the black screen.
    if (DismemberBodyPressed.HasListeners()) DismemberBodyPressed.Raise();
    if (!bg) return;
    Tween::Fade(*bg, 0.f, 3.f).SetDelay(2.f).OnComplete([this] { Finish(); });
}

void FadeScreenDismemberment::Finish() {
    if (PanelManager* panels = PanelManager::Instance())
        panels->HideLastPanel();
    else
        Log::Warning("FadeScreenDismemberment: no PanelManager to hide the panel");
}

} // namespace hp
