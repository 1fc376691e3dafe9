#pragma once
// PlayerVisionTarget: the player as watchers see it, on a child of the player that carries the box
// collider the watchers' sight rays hit. It does not join the registry when created: it joins on its first
// status check, which the player's first state (idle) brings about.
//
// Standing idle near a corpse takes the player out of the registry and switches the collider off, so
// watchers look past the player at the corpse; any other state, or moving away, puts it back at the end,
// behind the targets registered meanwhile. Dismembering a body takes that body out and puts the player
// back.

#include "perception/VisionTarget.h"
#include "player/PlayerState.h"

namespace hp {

class BoxCollider;
class GameObject;
class PlayerController;

class PlayerVisionTarget : public VisionTarget {
    HP_COMPONENT(PlayerVisionTarget)
public:
    // Fields in declared order.
    Ref<PlayerController> playerController; ///< found among the parents at creation; its `state` is read
    Ref<BoxCollider> boxCollider;           ///< on the same object; on while the player is a target
    bool isPlayerCloseToCorpse = false;     ///< last value heard on PlayerCloseToCorpse

    /// Finds the controller and the collider; joins nothing yet.
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    /// Handler of the channel of the same name: stores the value and checks the status again.
    void PlayerCloseToCorpse(bool isClose);
    /// Idle next to a corpse: out of the registry, collider off. Otherwise: in it, collider on.
    void CheckVisionStatus();
    /// A body was cut up or dissolved: its target leaves the registry, the player is no longer near a
    /// corpse and joins the registry again if it was out (the collider is left as it is).
    void BodyDismembered(GameObject* body);

private:
    void PlayerStateChanged(PlayerState state);
    void Join();
};

} // namespace hp
