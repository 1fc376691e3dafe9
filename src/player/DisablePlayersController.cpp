/*
 * Locks and unlocks the player by switching a list of scene objects and the movement controller
 * together. Direct calls and the EnablePlayerControllers channel lead to the same two methods,
 * DisablePlayerController and EnablePlayerController. The gameover flag, set by
 * DiscoveredCrimeObject, blocks only the unlocking half. The second component lets level objects
 * raise the channel without a reference to the player.
 */
#include "player/DisablePlayersController.h"

#include "core/EventManager.h"
#include "platform/anim/Animator.h"
#include "platform/object/GameObject.h"
#include "platform/packages/ThirdPersonController.h"
#include "platform/physics/Physics.h"
#include "player/PlayerController.h"

namespace hp {

HP_REGISTER(DisablePlayersController) {
    type.Field("elementsToDisable", &DisablePlayersController::elementsToDisable);
    type.Field("gameover", &DisablePlayersController::gameover);
    type.Method("DisablePlayerController", &DisablePlayersController::DisablePlayerController);
    type.Method("EnablePlayerController", &DisablePlayersController::EnablePlayerController);
    type.Method("PlayerControllers", &DisablePlayersController::PlayerControllers);
    type.Method("SetGameOverBolean", &DisablePlayersController::SetGameOverBolean);
    type.Method("PlaySitAnimation", &DisablePlayersController::PlaySitAnimation);
}

HP_REGISTER(DisablePlayerControllersEvent) {
    type.Method("EnableControllers", &DisablePlayerControllersEvent::EnableControllers);
    type.Method("DisableControllers", &DisablePlayerControllersEvent::DisableControllers);
}

void DisablePlayersController::Start() { FetchPartners(); }

// Fetches only what is still null, so repeated calls are cheap and each operation can begin with
// one, whether or not Start has run.
void DisablePlayersController::FetchPartners() {
    if (!anim) anim = GetComponent<Animator>();
    if (!controller) controller = GetComponent<PlayerController>();
    if (!movementController) movementController = GetComponent<ThirdPersonController>();
}

void DisablePlayersController::OnEnable() {
    EventManager::EnablePlayerControllers.Subscribe(this, &DisablePlayersController::PlayerControllers);
    EventManager::DiscoveredCrimeObject.Subscribe(this, &DisablePlayersController::SetGameOverBolean);
}

void DisablePlayersController::OnDisable() {
    EventManager::EnablePlayerControllers.Unsubscribe(this, &DisablePlayersController::PlayerControllers);
    EventManager::DiscoveredCrimeObject.Unsubscribe(this, &DisablePlayersController::SetGameOverBolean);
}

void DisablePlayersController::DisablePlayerController() {
    FetchPartners();
    for (const Ref<GameObject>& element : elementsToDisable)
        if (element) element->SetActive(false);
    // Clears the speed the body already has; the movement lock below is a separate matter.
    if (auto* body = GetComponent<Rigidbody>()) body->velocity = Vector3{0.f};
    if (movementController) {
        // First ends the motion under way, then refuses new motion.
        movementController->StopImmediately();
        movementController->SetLockMovement(true);
    }
}

void DisablePlayersController::EnablePlayerController() {
    FetchPartners();
    // Nothing here sets gameover back to false, so from then on the elements and the lock stay as
    // they are.
    if (!gameover) {
        for (const Ref<GameObject>& element : elementsToDisable)
            if (element) element->SetActive(true);
        if (movementController) movementController->SetLockMovement(false);
    }
    // Outside the gameover test, so a seated player stands up even when the controls stay locked.
    if (anim && anim->GetBool("Sit")) anim->SetBool("Sit", false);
}

void DisablePlayersController::PlayerControllers(bool isEnabled) {
    if (isEnabled)
        EnablePlayerController();
    else
        DisablePlayerController();
}

// Sets the flag only. It does not lock the player itself; a lock already in force, or made later,
// can no longer be lifted by EnablePlayerController.
void DisablePlayersController::SetGameOverBolean(GameObject*) { gameover = true; }

void DisablePlayersController::PlaySitAnimation() {
    FetchPartners();
    if (!anim) return;
    // The bool is what EnablePlayerController later tests and clears; Play starts the state
    // directly.
    anim->SetBool("Sit", true);
    anim->Play("Sit");
}

void DisablePlayerControllersEvent::EnableControllers() { EventManager::EnablePlayerControllers.Raise(true); }

void DisablePlayerControllersEvent::DisableControllers() { EventManager::EnablePlayerControllers.Raise(false); }

} // namespace hp
