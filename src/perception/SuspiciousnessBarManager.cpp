#include "perception/SuspiciousnessBarManager.h"

#include "core/EventManager.h"
#include "platform/app/Log.h"
#include "platform/object/GameObject.h"
#include "platform/time/Time.h"

namespace hp {

HP_REGISTER(SuspiciousnessBarManager) {
    type.Field("progressBar", &SuspiciousnessBarManager::progressBar);
    type.Field("playerActSuspicius", &SuspiciousnessBarManager::playerActSuspicius);
    type.Method("SetPlayerActSuspicius", &SuspiciousnessBarManager::SetPlayerActSuspicius);
}

namespace {
constexpr float kFillPerSecond = 0.03f;
} // namespace

void SuspiciousnessBarManager::OnEnable() {
    EventManager::PlayerActSuspicious.Subscribe(this, &SuspiciousnessBarManager::SetPlayerActSuspicius);
}

void SuspiciousnessBarManager::OnDisable() {
    EventManager::PlayerActSuspicious.Unsubscribe(this, &SuspiciousnessBarManager::SetPlayerActSuspicius);
}

void SuspiciousnessBarManager::Update() {
    Slider* bar = progressBar.get();
    if (!bar) return;
    // 1. Hidden, the bar keeps its value.
    if (!playerActSuspicius) {
        bar->gameObject().SetActive(false);
        return;
    }
    // 2. The slider keeps the value within its range.
    bar->gameObject().SetActive(true);
    bar->SetValue(bar->value() + kFillPerSecond * Time::deltaTime());
    // 3. Raised again every frame while full; game over acts on the first.
    if (bar->value() >= 1.f) EventManager::CallGameOver.Raise();
}

} // namespace hp
