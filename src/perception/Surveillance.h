#pragma once
// Surveillance: a switch in the level turns the surveillance cameras off for 15 seconds.
//
//   DisableSurveillanceEvent    on the switch; the level's interaction spot calls it when the player
//                               starts, finishes or breaks off working at it. Working at the switch is a
//                               suspicious action (DoImplicitlySuspiciousAction) while it lasts.
//   SurveillanceCameraManager   on the interface: every DisableSurveillance runs a countdown of its own
//                               in a label, "Surveillance disabled: 15 sec" down to 0, and then reports
//                               EnableSurveillance.

#include "platform/content/Registry.h"
#include "platform/object/Component.h"
#include "platform/object/Ref.h"
#include "platform/time/Task.h"
#include "platform/ui/UI.h"

namespace hp {

class SurveillanceCameraManager : public Component {
    HP_COMPONENT(SurveillanceCameraManager)
public:
    Ref<Text>
        disableTimer; ///< shows the countdown; its object is shown only while one runs; set in the level

    void OnEnable() override;
    void OnDisable() override;

    /// Starts a countdown, also while another runs.
    void DisableSurveillance();

private:
    Task Countdown();
};

class DisableSurveillanceEvent : public Component {
    HP_COMPONENT(DisableSurveillanceEvent)
public:
    /// The player starts working at the switch: a suspicious action begins. Surveillance goes off only
    /// when the work is finished, so breaking off leaves it on.
    void StartDisableSurveillance();
    /// The work is done: surveillance off, and the suspicious action is over.
    void FinishDisableSurveillance();
    /// The player broke off: the suspicious action is over.
    void CancelDisableSurveillance();
};

} // namespace hp
