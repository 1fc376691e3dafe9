#pragma once
// Windows that open with a little bounce, and decorations that pulse.
//
// AnimateUIOnStart: a window grows from nothing to its authored scale each time it is shown (after a
// short delay, with an ease-out-back overshoot) and is at scale zero while hidden. The delay and the
// growth run on real time, so windows open over a paused game too.
//
// TweeningScale: pulses for ever between its authored scale and `endValue`, `duration` each way, on game
// time.

#include "platform/content/Registry.h"
#include "platform/object/Component.h"
#include "platform/object/Math.h"
#include "platform/object/Ref.h"
#include "platform/time/Task.h"

namespace hp {

class AnimateUIOnStart : public Component {
    HP_COMPONENT(AnimateUIOnStart)
public:
    Ref<GameObject> window;          ///< its own object, taken on the first frame
    float animationDuration = 0.5f;  ///< seconds of real time
    float animationDelay = 0.1f;     ///< seconds of real time before the window opens
    Vector3 originalScale{1.f};      ///< the authored scale, taken on the first frame

    /// Grows the window from zero to its authored scale.
    void OpenWindow();
    /// Scale zero at once.
    void CloseWindow();

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    Task OpenAfterDelay();
    bool started_ = false;
};

class TweeningScale : public Component {
    HP_COMPONENT(TweeningScale)
public:
    Vector3 startValue{1.f}; ///< the scale before the first pulse, taken on the first frame
    Vector3 endValue{1.1f};
    float duration = 0.5f;   ///< seconds of game time each way

    void Start() override;

private:
    void PulseTo(bool toEnd);
};

} // namespace hp
