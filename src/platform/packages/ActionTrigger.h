#pragma once
// Action triggers: places in the level where the player can do something (pick up a weapon, a key or a
// body, work at a switch, use a dumpster). While the player stands in the volume, the trigger offers its
// action on the on-screen action button (ActionButton.h); the press starts the action, which takes
// `duration` seconds of game time, and the trigger raises its level-bound events on the way:
//
//   onEnter           the player stepped in
//   onActionStart     the action began (the button was pressed)
//   onActionFinished  `duration` seconds of game time later; at once for a duration of 0
//   onActionCancel    the action was broken off while it ran: the player left, the trigger or its
//                     object was switched off, or Cancel() was called
//   onExit            the player left; also when the trigger is switched off with the player inside,
//                     so that whatever onEnter showed is taken down again
//
// A cancel comes before the exit that caused it. A running action is not offered again until it ends;
// afterwards it is offered again if the player is still inside and the trigger still on. When several
// triggers offer at once, the button shows the one the player entered last; leaving it brings back the
// one before.
//
// The volume is a trigger collider on the trigger's own object. The player is recognised by `playerTag`
// on the collider's object or on the object holding its Rigidbody (trigger volumes only notice colliders
// that have one).

#include "platform/content/LevelEvent.h"
#include "platform/content/Registry.h"
#include "platform/object/World.h"
#include "platform/time/Task.h"

#include <string>
#include <vector>

namespace hp {

class ActionTrigger : public Component {
    HP_COMPONENT(ActionTrigger)
public:
    std::string actionName = "Action"; ///< the label on the action button, e.g. "Pick up"
    float duration = 0.f;              ///< game time the action takes, seconds (>= 0; 0 is instant)
    std::string playerTag = "Player";
    LevelEvent onEnter;
    LevelEvent onExit;
    LevelEvent onActionStart;
    LevelEvent onActionFinished;
    LevelEvent onActionCancel;

    /// What the action button's press does. Only while the trigger is on, the player is inside and no
    /// action of this trigger runs; otherwise nothing happens.
    void StartAction();
    /// Breaks off a running action (onActionCancel); nothing when none runs.
    void Cancel();

    bool isRunning() const { return isRunning_; }
    bool playerInside() const;
    /// Shown on the action button now (or waiting behind a later offer).
    bool isOffered() const { return offered_; }

    void Awake() override;
    void Start() override;
    void OnDisable() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerStay(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

private:
    Task RunAction();
    void Finish();
    /// Offers the action when it can be started now, withdraws it otherwise.
    void RefreshOffer();
    bool IsPlayer(const Collider& collider) const;
    bool Holds(const Collider& collider) const;
    void PlayerEntered(Collider& collider);

    std::vector<Ref<Collider>> inside_; ///< the player's colliders in the volume (a player may have several)
    Coroutine timer_;
    bool isRunning_ = false;
    bool offered_ = false;
};

/// The world's offered actions, in the order they were offered; the action button shows the last.
class ActionOffers final : public WorldSystem {
public:
    /// The world's offers, made on first use.
    static ActionOffers& Of(World& world);

    /// The action a press of the button starts, or null when none is offered.
    ActionTrigger* current() const { return offers_.empty() ? nullptr : offers_.back(); }
    const std::vector<ActionTrigger*>& offers() const { return offers_; }

private:
    friend class ActionTrigger;
    void Offer(ActionTrigger& trigger);
    void Withdraw(ActionTrigger& trigger);

    std::vector<ActionTrigger*> offers_; ///< triggers withdraw themselves when switched off
};

} // namespace hp
