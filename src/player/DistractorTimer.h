#pragma once
// DistractorTimer: a distraction object lasts 10 s. Each activation starts a fresh 10-s wait, after
// which the object switches itself off; switching it off sooner ends the wait.

#include "platform/content/Registry.h"
#include "platform/time/Task.h"

namespace hp {

class DistractorTimer : public Component {
    HP_COMPONENT(DistractorTimer)
public:
    void OnEnable() override;
    void OnDisable() override;

private:
    Task DisableAfterDelay();
    Coroutine timer_;
};

} // namespace hp
