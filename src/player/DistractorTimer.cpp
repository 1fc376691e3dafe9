#include "player/DistractorTimer.h"

#include "platform/object/GameObject.h"

namespace hp {

HP_REGISTER(DistractorTimer) {}

void DistractorTimer::OnEnable() { timer_ = StartCoroutine(DisableAfterDelay()); }

// Deactivating the object ends the wait by itself; switching off only this component must end it too,
// or an old wait would cut the next activation short.
void DistractorTimer::OnDisable() { StopCoroutine(timer_); }

Task DistractorTimer::DisableAfterDelay() {
    co_await Wait::Seconds(10.f); // a distraction lasts 10 s
    gameObject().SetActive(false);
}

} // namespace hp
