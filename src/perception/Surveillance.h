#pragma once
// Surveillance: a switch in the level turns the surveillance cameras off for 15 seconds.
//
//   DisableSurveillanceEvent    on the switch; the level's interaction spot calls it when the player
//                               starts, finishes or breaks off working at it. Working at the switch is a
//                               suspicious action (DoImplicitlySuspiciousAction) while it lasts.
//   SurveillanceCameraManager   on the interface: every DisableSurveillance runs a countdown of its own
//                               in a label, "Surveillance disabled: 15 sec" down to 0, and then reports
//                               EnableSurveillance.
//   SurveillanceCamera          on a camera in the level: a watcher (its EnemyVision, with a bare
//                               Character to be a witness) whose sight and cone go off with
//                               DisableSurveillance and come back once every countdown has reported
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

class EnemyVision;

class SurveillanceCamera : public Component {
    HP_COMPONENT(SurveillanceCamera)
public:
    Ref<EnemyVision> vision; ///< the camera's sight; the one beside it when not set

    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

    /// A countdown began: the camera stops looking and its cone goes dark.
    void DisableSurveillance();
    /// A countdown ended: the camera looks again once none is left running.
    void EnableSurveillance();
    /// Looking, with no countdown running.
    bool Watching() const { return countdowns_ == 0; }

private:
    void Apply();
    int countdowns_ = 0; ///< countdowns begun and not yet ended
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
