#include "player/PlayerController.h"

#include "core/EventManager.h"
#include "perception/NPCHearing.h"
#include "platform/object/GameObject.h"

namespace hp {

HP_REGISTER(PlayerController) {
    type.Field("mask", &PlayerController::mask);
    type.Field("state", &PlayerController::state);
    type.Method("ChangeStateEnum", &PlayerController::ChangeStateEnum);
    type.Method("ProdueceNoise", &PlayerController::ProdueceNoise);
}

void PlayerController::ChangeStateEnum(PlayerState newState) {
    state = newState;
    EventManager::PlayerStateChanged.Raise(newState);
}

void PlayerController::ProdueceNoise() {
    // the attack is heard 4 units around the player
    const std::vector<Collider*> heard = Physics::OverlapSphere(transform().position(), 4.f, mask);
    EnemiesColliders.assign(heard.begin(), heard.end());
    // A character with two colliders in reach hears the noise twice.
    for (const Ref<Collider>& collider : EnemiesColliders)
        if (collider)
            if (auto* hearing = collider->GetComponent<NPCHearing>()) hearing->StartCotorine();
}

} // namespace hp
