#include "player/PlayerStates.h"

#include "core/EventManager.h"
#include "evidence/PickUpBodyBag.h"
#include "npc/CharacterInterfaces.h"
#include "persistence/AudioManager.h"
#include "platform/anim/Animator.h"
#include "platform/app/Log.h"
#include "platform/object/GameObject.h"
#include "platform/object/Transform.h"
#include "player/ActionButtons.h"
#include "player/DisablePlayersController.h"
#include "player/PlayerController.h"
#include "player/WeaponManager.h"

namespace hp {

namespace {

void PlaySound(const char* name) {
    if (AudioManager* audio = AudioManager::Instance()) audio->Play(name);
}

/// Addresses `command` to the button singleton's object; nobody to address, or nobody listening, sends
/// nothing.
void Command(const Component* button, ButtonCommand command) {
    if (!button || !PlayerController::ButtonCommand.HasListeners()) return;
    PlayerController::ButtonCommand.Raise(&button->gameObject(), command);
}

float DistanceSqr(const Vector3& a, const Vector3& b) {
    const Vector3 d = a - b;
    return glm::dot(d, d);
}

/// The attack and the body pick-up put the player half a unit behind the other character, facing it.
void StandBehind(Transform& player, const Transform& other) {
    const Vector3 at = other.position();
    player.SetPosition(at - 0.5f * other.forward());
    player.LookAt(at);
}

/// A dropped bag or barrel lies where the player stood it down: its own x and z, the player's ground.
void DropAtPlayersFeet(GameObject& carried, const Transform& player) {
    Transform& t = carried.transform();
    t.SetParent(nullptr, true);
    Vector3 p = t.position();
    p.y = player.position().y;
    t.SetPosition(p);
}

void GlueTo(GameObject* carried, const GameObject* holder) {
    if (!carried || !holder) return;
    const Transform& h = holder->transform();
    carried->transform().SetPositionAndRotation(h.position(), h.rotation());
}

} // namespace

void EnterPlayerState(PlayerController& controller, PlayerState value) {
    controller.ChangeStateEnum(value);
    if (PlayerController::CheckButtons.HasListeners()) PlayerController::CheckButtons.Raise();
}

// --- idle ---

void PlayerIdleState::Enter() { EnterPlayerState(playerController, PlayerState::IDLE); }

void PlayerIdleState::Tick(float) {
    AttackCheck();
    BodyCheck();
}

void PlayerIdleState::AttackCheck() {
    playerController.GetClosestTarget();
    ButtonCommand command = ButtonCommand::NOTINTERACTABLE;
    if (const GameObject* target = playerController.Target()) {
        const float d2 = DistanceSqr(target->transform().position(), playerController.transform().position());
        if (d2 < kReachSqr && playerController.IsGotWeapon()) command = ButtonCommand::INTERACTABLE;
    }
    Command(AttackButton::Instance(), command);
}

void PlayerIdleState::BodyCheck() {
    // The button shows only while it can be used: beside a body still lying whole, with the tools or the
    // acid. A body that became bags or a barrel is switched off and offers nothing more.
    const GameObject* body = playerController.CurrentBody();
    const bool tool = playerController.IsGotTools() || playerController.IsGotAcid();
    const bool usable = body && body->activeInHierarchy() && tool &&
                        DistanceSqr(body->transform().position(), playerController.transform().position()) < kReachSqr;
    if (usable) {
        // Every carry switched the button's own object off; beside a body with the tools or the acid the
        // cut is offered again, whatever was carried before (a first body's bags).
        EventManager::ActivateDisposeButton.Raise(true);
        Command(DismemberBodyButton::Instance(), ButtonCommand::ENABLE);
    } else {
        Command(DismemberBodyButton::Instance(), ButtonCommand::DISABLE);
    }
}

// --- attack ---

PlayerAttackState::PlayerAttackState(PlayerController& controller, WeaponManager* weapons, GameObject* fx)
    : State(controller), weaponManager(weapons), noiseFX(fx) {}

void PlayerAttackState::Enter() {
    EnterPlayerState(playerController, PlayerState::ATTACK);
    PlaySound("AttackSound");
    timer = 1.f;
    // The victim dies at once, before the stab has played.
    if (GameObject* victim = playerController.Target()) {
        if (IDeath* death = victim->GetComponent<IDeath>())
            death->OnDieMurder(0);
        else
            Log::Warning("PlayerAttackState: " + victim->name + " cannot die");
    } else {
        Log::Warning("PlayerAttackState: attack without a target");
    }
    if (Animator* anim = playerController.Anim()) anim->Play("Stab");
    playerController.ProdueceNoise();
    if (weaponManager) weaponManager->StartEnableWeapon();
    if (noiseFX) noiseFX->SetActive(true);
    EventManager::EnableSpeedLineEffect.Raise(true);
}

void PlayerAttackState::Tick(float time) {
    // The victim is the target found by the last idle frame; it is not refreshed here.
    if (GameObject* victim = playerController.Target()) StandBehind(playerController.transform(), victim->transform());
    timer -= time;
    if (timer <= 0.f) playerController.SwitchState(std::make_unique<PlayerIdleState>(playerController));
}

void PlayerAttackState::Exit() {
    if (noiseFX) noiseFX->SetActive(false);
    EventManager::EnableSpeedLineEffect.Raise(false);
}

// --- suspicious action ---

void PlayerDoActionState::Enter() { EnterPlayerState(playerController, PlayerState::PERFORMSUSPICIOUSACTION); }

// --- picking up a body ---

PlayerPickUpBodyState::PlayerPickUpBodyState(PlayerController& controller, hp::DisablePlayersController* disable)
    : State(controller), DisablePlayersController(disable) {}

void PlayerPickUpBodyState::Enter() {
    EnterPlayerState(playerController, PlayerState::PICKUPBODY);
    if (Animator* anim = playerController.Anim()) {
        anim->Play("PickUpBody");
        anim->SetBool("CarryBody", true);
    }
    if (GameObject* body = playerController.CurrentBody()) {
        if (ICorpse* corpse = body->GetComponent<ICorpse>()) corpse->OnPickUp();
        StandBehind(playerController.transform(), body->transform());
    } else {
        Log::Warning("PlayerPickUpBodyState: no body to pick up");
    }
    timer = 4.f;
    if (DisablePlayersController) DisablePlayersController->DisablePlayerController();
    // No other body, bag or barrel can be taken up while a body is held.
    EventManager::ActivateAllPickUpLogic.Raise(false);
    if (playerController.IsGotSpade()) EventManager::ActivateGroundHole.Raise(true);
}

void PlayerPickUpBodyState::Tick(float time) {
    timer -= time;
    if (timer <= 0.f) playerController.PlayerCarryBodyState();
}

void PlayerPickUpBodyState::Exit() {
    if (DisablePlayersController) DisablePlayersController->EnablePlayerController();
}

// --- carrying a body ---

void PlayerCarryBodyState::Enter() {
    EnterPlayerState(playerController, PlayerState::CARRYBODY);
    playerController.SetPlayerSpeed(0.5f);
    EventManager::ActivateDisposeButton.Raise(false);
}

void PlayerCarryBodyState::Tick(float) {
    // Placed anew every frame, never parented: the body follows the holder wherever the player goes.
    GlueTo(playerController.CurrentBody(), playerController.bodyHolder.get());
}

void PlayerCarryBodyState::Exit() { playerController.SetPlayerSpeed(1.f); }

// --- putting a body down ---

PlayerPutDownBodyState::PlayerPutDownBodyState(PlayerController& controller, hp::DisablePlayersController* disable)
    : State(controller), DisablePlayersController(disable) {}

void PlayerPutDownBodyState::Enter() {
    timer = 4.f;
    EnterPlayerState(playerController, PlayerState::PUTDOWNBODY);
    if (Animator* anim = playerController.Anim()) {
        anim->SetBool("CarryBody", false);
        anim->Play("PutDownBody");
    }
    if (GameObject* body = playerController.CurrentBody())
        if (ICorpse* corpse = body->GetComponent<ICorpse>()) corpse->OnDropDown();
    if (DisablePlayersController) DisablePlayersController->DisablePlayerController();
}

void PlayerPutDownBodyState::Tick(float time) {
    timer -= time;
    if (timer <= 0.f) playerController.SwitchState(std::make_unique<PlayerIdleState>(playerController));
}

void PlayerPutDownBodyState::Exit() {
    PlaySound("PickUpSound");
    if (DisablePlayersController) DisablePlayersController->EnablePlayerController();
    EventManager::ActivateAllPickUpLogic.Raise(true);
    EventManager::ActivateGroundHole.Raise(false);
}

// --- carrying a body bag ---

PlayerCarryBodyBagState::PlayerCarryBodyBagState(PlayerController& controller, GameObject* bag, GameObject* holder)
    : State(controller), bodyBag(bag), bagHolder(holder) {}

void PlayerCarryBodyBagState::Enter() {
    EnterPlayerState(playerController, PlayerState::CARRYBODYBAG);
    playerController.SetPlayerSpeed(0.7f);
    if (Animator* anim = playerController.Anim()) {
        anim->Play("CarryBodybag");
        anim->SetBool("CarryBodyBag", true);
    }
    EventManager::ActivateDampster.Raise(true);
    EventManager::ActivateDisposeButton.Raise(false);
}

void PlayerCarryBodyBagState::Tick(float) { GlueTo(bodyBag.get(), bagHolder.get()); }

void PlayerCarryBodyBagState::Exit() {
    GameObject* bag = bodyBag.get();
    // 1. a bag the dumpster took is switched off already and stays unarmed
    if (bag && bag->activeInHierarchy())
        if (auto* pickUp = bag->GetComponent<PickUpBodyBag>()) pickUp->EnableLogic(true);
    // 2. full speed, and the carry pose ends
    playerController.SetPlayerSpeed(1.f);
    if (Animator* anim = playerController.Anim()) anim->SetBool("CarryBodyBag", false);
    // 3. and 4. the bag lets go and lies at the player's feet
    if (bag) DropAtPlayersFeet(*bag, playerController.transform());
    // 5. the dumpster is no longer offered
    EventManager::ActivateDampster.Raise(false);
}

// --- carrying an acid barrel ---

PlayerCarryAcidBarrelState::PlayerCarryAcidBarrelState(PlayerController& controller, GameObject* barrel,
                                                       GameObject* holder)
    : State(controller), acidBarrel(barrel), bagHolder(holder) {}

void PlayerCarryAcidBarrelState::Enter() {
    // Reported as carrying a bag: the put-down-bag button drops a barrel too.
    EnterPlayerState(playerController, PlayerState::CARRYBODYBAG);
    if (Animator* anim = playerController.Anim()) {
        anim->Play("CarryBodybag");
        anim->SetBool("CarryBodyBag", true);
    }
    playerController.SetPlayerSpeed(0.6f);
    EventManager::ActivateSewers.Raise(true);
    EventManager::ActivateDisposeButton.Raise(false);
}

void PlayerCarryAcidBarrelState::Tick(float) { GlueTo(acidBarrel.get(), bagHolder.get()); }

void PlayerCarryAcidBarrelState::Exit() {
    GameObject* barrel = acidBarrel.get();
    // 1. the carry pose ends
    if (Animator* anim = playerController.Anim()) anim->SetBool("CarryBodyBag", false);
    // 2. re-armed always; a barrel the sewer took is inactive, so its trigger waits for the pool
    if (barrel)
        if (auto* pickUp = barrel->GetComponent<PickUpAcidBarrel>()) pickUp->EnableLogic(true);
    // 3. full speed
    playerController.SetPlayerSpeed(1.f);
    // 4. the barrel lets go and stands at the player's feet
    if (barrel) DropAtPlayersFeet(*barrel, playerController.transform());
    // 5. the sewer is no longer offered
    EventManager::ActivateSewers.Raise(false);
}

} // namespace hp
