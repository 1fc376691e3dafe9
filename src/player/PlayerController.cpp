#include "player/PlayerController.h"

#include "core/EventManager.h"

namespace hp {

HP_REGISTER(PlayerController) {
    type.Field("state", &PlayerController::state);
    type.Method("ChangeStateEnum", &PlayerController::ChangeStateEnum);
}

void PlayerController::ChangeStateEnum(PlayerState newState) {
    state = newState;
    EventManager::PlayerStateChanged.Raise(newState);
}

} // namespace hp
