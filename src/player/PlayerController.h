#pragma once
// PlayerController: the player's state machine. Every gameplay action of the player is one of its
// states; it publishes the current state on PlayerStateChanged, and every watcher's sight reads `state`.
//
// This is the part the watchers need; the states, the buttons' notifications and the carrying come
// with the player's own work.

#include "platform/content/Registry.h"
#include "player/PlayerState.h"
#include "player/StateMachine.h"

namespace hp {

class PlayerController : public StateMachine {
    HP_COMPONENT(PlayerController)
public:
    PlayerState state = PlayerState::IDLE; ///< the value of the current state

    /// `state` := the value, then PlayerStateChanged is raised with it.
    void ChangeStateEnum(PlayerState newState);
};

} // namespace hp
