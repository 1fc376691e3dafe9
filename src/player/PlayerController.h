#pragma once
// PlayerController: the player's state machine. Every gameplay action of the player is one of its
// states; it publishes the current state on PlayerStateChanged, and every watcher's sight reads `state`.
//
// This is the part the watchers need; the states, the buttons' notifications and the carrying come
// with the player's own work.

#include "platform/content/Registry.h"
#include "platform/object/Ref.h"
#include "platform/physics/Physics.h"
#include "player/PlayerState.h"
#include "player/StateMachine.h"

#include <vector>

namespace hp {

class PlayerController : public StateMachine {
    HP_COMPONENT(PlayerController)
public:
    LayerMask mask;                              ///< layers whose colliders hear the noise; set in the level
    std::vector<Ref<Collider>> EnemiesColliders; ///< what the last noise reached
    PlayerState state = PlayerState::IDLE;       ///< the value of the current state

    /// `state` := the value, then PlayerStateChanged is raised with it.
    void ChangeStateEnum(PlayerState newState);

    /// The attack's noise: every collider on `mask` within 4 units of the player is noted, and each one's
    /// own object that has ears (NPCHearing) hears it, once per collider.
    void ProdueceNoise();
};

} // namespace hp
