/*
 * Keeps two things in step with the player: its entry in the shared target_list, from which
 * watchers pick what they see, and the box collider their sight rays hit. State changes and corpse
 * reports both end in CheckVisionStatus, which works out both from the stored flag and the
 * controller's current state. Dismemberment takes a shorter path that edits the registry and the
 * flag directly. The handlers are attached only between OnEnable and OnDisable.
 */
#include "perception/PlayerVisionTarget.h"

#include "core/EventManager.h"
#include "platform/app/Log.h"
#include "platform/object/GameObject.h"
#include "platform/physics/Physics.h"
#include "player/PlayerController.h"

namespace hp {

HP_REGISTER(PlayerVisionTarget) {
    type.Base<VisionTarget>();
    type.Field("isPlayerCloseToCorpse", &PlayerVisionTarget::isPlayerCloseToCorpse);
    type.Method("PlayerCloseToCorpse", &PlayerVisionTarget::PlayerCloseToCorpse);
    type.Method("CheckVisionStatus", &PlayerVisionTarget::CheckVisionStatus);
}

void PlayerVisionTarget::Awake() {
    playerController = GetComponentInParent<PlayerController>();
    boxCollider = GetComponent<BoxCollider>();
    if (!playerController)
        Log::Warning("PlayerVisionTarget: " + gameObject().name + " is not below a PlayerController");
    if (!boxCollider)
        Log::Warning("PlayerVisionTarget: " + gameObject().name + " has no BoxCollider for sight to hit");
}

void PlayerVisionTarget::OnEnable() {
    EventManager::PlayerStateChanged.Subscribe(this, &PlayerVisionTarget::PlayerStateChanged);
    EventManager::PlayerCloseToCorpse.Subscribe(this, &PlayerVisionTarget::PlayerCloseToCorpse);
    EventManager::BodyDismemberedWithTools.Subscribe(this, &PlayerVisionTarget::BodyDismembered);
    EventManager::BodyDismemberedWithAcid.Subscribe(this, &PlayerVisionTarget::BodyDismembered);
}

void PlayerVisionTarget::OnDisable() {
    EventManager::PlayerStateChanged.Unsubscribe(this, &PlayerVisionTarget::PlayerStateChanged);
    EventManager::PlayerCloseToCorpse.Unsubscribe(this, &PlayerVisionTarget::PlayerCloseToCorpse);
    EventManager::BodyDismemberedWithTools.Unsubscribe(this, &PlayerVisionTarget::BodyDismembered);
    EventManager::BodyDismemberedWithAcid.Unsubscribe(this, &PlayerVisionTarget::BodyDismembered);
}

// The state carried by the notification is ignored and the controller's own is read instead, so
// the controller has to store its new state before raising the channel.
void PlayerVisionTarget::PlayerStateChanged(PlayerState) { CheckVisionStatus(); }

void PlayerVisionTarget::PlayerCloseToCorpse(bool isClose) {
    isPlayerCloseToCorpse = isClose;
    CheckVisionStatus();
}

void PlayerVisionTarget::CheckVisionStatus() {
    if (!playerController) {
        Log::Warning("PlayerVisionTarget: " + gameObject().name + " has no PlayerController to read");
        return;
    }
    // 1. Idle next to a corpse: watchers look past the player at the corpse.
    if (playerController->state == PlayerState::IDLE && isPlayerCloseToCorpse) {
        Unregister(this);
        if (boxCollider) boxCollider->SetEnabled(false);
        return;
    }
    // 2. otherwise the player is there to be seen
    Join();
    if (boxCollider) boxCollider->SetEnabled(true);
}

void PlayerVisionTarget::BodyDismembered(GameObject* body) {
    if (!body)
        Log::Warning("PlayerVisionTarget: a body was dismembered without its object");
    else
        Unregister(body->GetComponent<VisionTarget>());
    // With the flag cleared, the next status check takes the visible branch even if the player is
    // still idle, unless a corpse is reported close again first.
    isPlayerCloseToCorpse = false;
    Join();
}

void PlayerVisionTarget::Join() {
    // Status checks repeat on every state change, so without this test the player would be listed
    // again each time.
    if (!IsRegistered(this)) target_list.emplace_back(this);
}

} // namespace hp
