/*
 * Turns button presses, pick-ups and disposals, which arrive through channels, into switches of
 * the player's state object. Handlers first note what the event concerns, such as the current
 * body, bag, barrel or tool, and many then enter a new state; DismemberBody and the disposal
 * methods act on those notes later. Start must gather the sibling components before the first
 * state is entered. The state field is separate from the state object: ChangeStateEnum sets and
 * announces it, and no handler here calls it.
 */
#include "player/PlayerController.h"

#include "core/EventManager.h"
#include "evidence/BodyDismemberment.h"
#include "evidence/FadeScreenDismemberment.h"
#include "npc/CharacterInterfaces.h"
#include "perception/NPCHearing.h"
#include "persistence/AudioManager.h"
#include "persistence/GameData.h"
#include "platform/anim/Animator.h"
#include "platform/app/Log.h"
#include "platform/object/GameObject.h"
#include "platform/object/Transform.h"
#include "platform/packages/ThirdPersonController.h"
#include "player/ActionButtons.h"
#include "player/DisablePlayersController.h"
#include "player/PickUpWeaponEvent.h"
#include "player/PlayerStates.h"
#include "player/Targeter.h"
#include "player/WeaponManager.h"

#include <string>

namespace hp {

// Target, carried objects and tool flags are left out, as they are filled in at run time by the
// handlers.
HP_REGISTER(PlayerController) {
    type.Field("mask", &PlayerController::mask);
    type.Field("bodyHolder", &PlayerController::bodyHolder);
    type.Field("bodyHolderPos", &PlayerController::bodyHolderPos);
    type.Field("bodybagHolder", &PlayerController::bodybagHolder);
    type.Field("bodybagHolderPos", &PlayerController::bodybagHolderPos);
    type.Field("state", &PlayerController::state);
    type.Field("noiseFX", &PlayerController::noiseFX);
    type.Method("GetClosestTarget", &PlayerController::GetClosestTarget);
    type.Method("SetClosestBody", &PlayerController::SetClosestBody);
    type.Method("Attack", &PlayerController::Attack);
    type.Method("PlayerCarryBodyState", &PlayerController::PlayerCarryBodyState);
    type.Method("PutDownBody", &PlayerController::PutDownBody);
    type.Method("WeaponPickedUp", &PlayerController::WeaponPickedUp);
    type.Method("GetTools", &PlayerController::GetTools);
    type.Method("GetAcid", &PlayerController::GetAcid);
    type.Method("GetSpade", &PlayerController::GetSpade);
    type.Method("ChangeStateEnum", &PlayerController::ChangeStateEnum);
    type.Method("PutDownBodyBag", &PlayerController::PutDownBodyBag);
    type.Method("PickUpAcidBarrel", &PlayerController::PickUpAcidBarrel);
    type.Method("PickUpBodyBag", &PlayerController::PickUpBodyBag);
    type.Method("PickUpBody", &PlayerController::PickUpBody);
    type.Method("DismemberBody", &PlayerController::DismemberBody);
    type.Method("ImplicitlySuspiciousAction", &PlayerController::ImplicitlySuspiciousAction);
    type.Method("SetPlayerSpeed", &PlayerController::SetPlayerSpeed);
    type.Method("ProdueceNoise", &PlayerController::ProdueceNoise);
    type.Method("DisposeBodyBag", &PlayerController::DisposeBodyBag);
    type.Method("DisposeAcidBarrel", &PlayerController::DisposeAcidBarrel);
    type.Method("DisposeBody", &PlayerController::DisposeBody);
}

// --- subscriptions ---

void PlayerController::OnEnable() {
    AttackButton::AttackButtonPressed.Subscribe(this, &PlayerController::Attack);
    PutDownBodyButton::PutDownBodyButtonPressed.Subscribe(this, &PlayerController::PutDownBody);
    PickUpWeaponEvent::WeaponPickedUp.Subscribe(this, &PlayerController::WeaponPickedUp);
    FadeScreenDismemberment::DismemberBodyPressed.Subscribe(this, &PlayerController::DismemberBody);
    PutDownBagButton::PutDownBodyBagAction.Subscribe(this, &PlayerController::PutDownBodyBag);
    // The hp:: is needed: inside this class the plain name GetTools means the method, which hides
    // the component class. The same goes for GetAcid and GetSpade.
    hp::GetTools::DismembermentToolsPickedUp.Subscribe(this, &PlayerController::GetTools);
    hp::GetAcid::AcidPickedUp.Subscribe(this, &PlayerController::GetAcid);
    hp::GetSpade::SpadePickedUp.Subscribe(this, &PlayerController::GetSpade);
    EventManager::DoImplicitlySuspiciousAction.Subscribe(this, &PlayerController::ImplicitlySuspiciousAction);
    EventManager::PickUpAcidBarrel.Subscribe(this, &PlayerController::PickUpAcidBarrel);
    EventManager::PickUpBodyBag.Subscribe(this, &PlayerController::PickUpBodyBag);
    EventManager::DisposeBodyBag.Subscribe(this, &PlayerController::DisposeBodyBag);
    EventManager::DisposeAcidBarrel.Subscribe(this, &PlayerController::DisposeAcidBarrel);
    EventManager::DisposeBody.Subscribe(this, &PlayerController::DisposeBody);
    EventManager::PickUpBody.Subscribe(this, &PlayerController::PickUpBody);
    EventManager::SetCurrentBody.Subscribe(this, &PlayerController::SetClosestBody);
}

// Mirrors OnEnable entry for entry. A channel does not belong to this player, so a subscription
// added there needs its counterpart here, or the channel would keep an entry for a disabled
// component.
void PlayerController::OnDisable() {
    AttackButton::AttackButtonPressed.Unsubscribe(this, &PlayerController::Attack);
    PutDownBodyButton::PutDownBodyButtonPressed.Unsubscribe(this, &PlayerController::PutDownBody);
    PickUpWeaponEvent::WeaponPickedUp.Unsubscribe(this, &PlayerController::WeaponPickedUp);
    FadeScreenDismemberment::DismemberBodyPressed.Unsubscribe(this, &PlayerController::DismemberBody);
    PutDownBagButton::PutDownBodyBagAction.Unsubscribe(this, &PlayerController::PutDownBodyBag);
    hp::GetTools::DismembermentToolsPickedUp.Unsubscribe(this, &PlayerController::GetTools);
    hp::GetAcid::AcidPickedUp.Unsubscribe(this, &PlayerController::GetAcid);
    hp::GetSpade::SpadePickedUp.Unsubscribe(this, &PlayerController::GetSpade);
    EventManager::DoImplicitlySuspiciousAction.Unsubscribe(this, &PlayerController::ImplicitlySuspiciousAction);
    EventManager::PickUpAcidBarrel.Unsubscribe(this, &PlayerController::PickUpAcidBarrel);
    EventManager::PickUpBodyBag.Unsubscribe(this, &PlayerController::PickUpBodyBag);
    EventManager::DisposeBodyBag.Unsubscribe(this, &PlayerController::DisposeBodyBag);
    EventManager::DisposeAcidBarrel.Unsubscribe(this, &PlayerController::DisposeAcidBarrel);
    EventManager::DisposeBody.Unsubscribe(this, &PlayerController::DisposeBody);
    EventManager::PickUpBody.Unsubscribe(this, &PlayerController::PickUpBody);
    EventManager::SetCurrentBody.Unsubscribe(this, &PlayerController::SetClosestBody);
}

// --- start-up ---

void PlayerController::Start() {
    // 1. the partners on this object
    weaponManager = GetComponent<WeaponManager>();
    targeter = GetComponent<Targeter>();
    // Fetched before the idle state is entered, since SetPlayerSpeed silently drops the speed
    // while this is null.
    movementController = GetComponent<ThirdPersonController>();
    _anim = GetComponent<Animator>();
    // 2. the player starts idle
    SwitchState(std::make_unique<PlayerIdleState>(*this));
    // 3. what goes while the player is held
    DisablePlayersController = GetComponent<hp::DisablePlayersController>();
    // 4. carried things follow the bones of the costume being worn
    const int costume = GameData::currentCostumeIndex;
    // One costume index serves both lists, so both must be in the same costume order.
    AttachHolder(bodyHolder.get(), bodyHolderPos, costume, "bodyHolder");
    AttachHolder(bodybagHolder.get(), bodybagHolderPos, costume, "bodybagHolder");
}

// Hangs a holder on the bone belonging to the costume. A missing holder or an empty list means
// there is nothing to attach and passes silently. An index outside the list is reported and leaves
// the holder under its present parent: with three bones, costume 2 is attached and costume 3 only
// gives the warning.
void PlayerController::AttachHolder(GameObject* holder, const std::vector<Ref<GameObject>>& bones, int costume,
                                    const char* what) {
    if (!holder || bones.empty()) return;
    if (costume < 0 || costume >= static_cast<int>(bones.size()) || !bones[costume]) {
        Log::Warning(std::string("PlayerController: no ") + what + " bone for costume " + std::to_string(costume));
        return;
    }
    // The holder keeps its local pose, which is now taken relative to the bone.
    holder->transform().SetParent(&bones[costume]->transform(), false);
}

// --- operations ---

Animator* PlayerController::Anim() const { return _anim.get(); }

// Replaces the previous target each time; without a Targeter the target becomes null.
void PlayerController::GetClosestTarget() { _target = targeter ? targeter->GetClosestEnemy() : nullptr; }

// Changes the noted body without changing state. DismemberBody and DisposeBody use whichever body
// was noted last, here or in PickUpBody, and a null clears it.
void PlayerController::SetClosestBody(GameObject* body) { _currentBody = body; }

// The state gets the weapon manager and noise effect as plain pointers, and nothing here checks
// them for null. The target is not chosen here either; GetClosestTarget does that.
void PlayerController::Attack() {
    SwitchState(std::make_unique<PlayerAttackState>(*this, weaponManager.get(), noiseFX.get()));
}

// Here too hp:: picks the state class, because the method of the same name hides it.
void PlayerController::PlayerCarryBodyState() { SwitchState(std::make_unique<hp::PlayerCarryBodyState>(*this)); }

// Does not clear _currentBody itself, and DisposeBody reads that reference after calling this.
void PlayerController::PutDownBody() {
    SwitchState(std::make_unique<PlayerPutDownBodyState>(*this, DisablePlayersController.get()));
}

// The index is not used here; this class notes only that there is a weapon. The tool flags stay as
// they were.
void PlayerController::WeaponPickedUp(int) {
    PlayPickUpSound();
    _isGotWeapon = true;
}

// Tools, acid and spade exclude one another, so each of the three handlers writes all three flags.
// Taking acid after the tools leaves only _isGotAcid set, and DismemberBody then makes a barrel
// instead of bags. A new tool of this kind needs its flag cleared in the others.
void PlayerController::GetTools() {
    PlayPickUpSound();
    _isGotTools = true;
    _isGotSpade = false;
    _isGotAcid = false;
}

void PlayerController::GetAcid() {
    PlayPickUpSound();
    _isGotTools = false;
    _isGotSpade = false;
    _isGotAcid = true;
}

void PlayerController::GetSpade() {
    PlayPickUpSound();
    _isGotTools = false;
    _isGotSpade = true;
    _isGotAcid = false;
}

void PlayerController::ChangeStateEnum(PlayerState newState) {
    // Stored before the notification, so that a subscriber reading the field sees the same value
    // as the one it is passed.
    state = newState;
    EventManager::PlayerStateChanged.Raise(newState);
}

// Nothing here touches the bag: the drop happens in the exit of the carry state that the switch to
// idle ends.
void PlayerController::PutDownBodyBag() {
    PlayPickUpSound();
    SwitchState(std::make_unique<PlayerIdleState>(*this));
}

void PlayerController::PickUpAcidBarrel(GameObject* barrel) {
    PlayPickUpSound();
    // Kept for DisposeAcidBarrel, which is told no object. The barrel state also uses the body
    // bag's holder, as barrels have none of their own.
    _currentAcidBarrel = barrel;
    SwitchState(std::make_unique<PlayerCarryAcidBarrelState>(*this, barrel, bodybagHolder.get()));
}

void PlayerController::PickUpBodyBag(GameObject* bag) {
    PlayPickUpSound();
    _currentBodyBag = bag;
    SwitchState(std::make_unique<PlayerCarryBodyBagState>(*this, bag, bodybagHolder.get()));
}

void PlayerController::PickUpBody(GameObject* body) {
    // Unlike the bag and barrel states, this one is not handed its object, so the body is noted
    // before the switch.
    _currentBody = body;
    SwitchState(std::make_unique<PlayerPickUpBodyState>(*this, DisablePlayersController.get()));
}

void PlayerController::DismemberBody() {
    GameObject* body = _currentBody.get();
    if (!body) {
        Log::Warning("PlayerController: dismemberment without a body");
        return;
    }
    // The flags choose the result: tools give body bags, acid gives a barrel. With only the spade,
    // or with nothing, no spawn call is made.
    BodyDismemberment dismemberment(&body->transform(), body);
    if (_isGotTools) dismemberment.SpawnBodyBag();
    if (_isGotAcid) dismemberment.SpawnAcidBarrel();
}

// False goes to idle from whatever state the player is in, without checking that a true came
// before.
void PlayerController::ImplicitlySuspiciousAction(bool isDoing) {
    if (isDoing)
        SwitchState(std::make_unique<PlayerDoActionState>(*this));
    else
        SwitchState(std::make_unique<PlayerIdleState>(*this));
}

void PlayerController::SetPlayerSpeed(float speed) {
    if (movementController) movementController->SetSpeedMultiplier(speed);
}

void PlayerController::ProdueceNoise() {
    // the attack is heard 4 units around the player
    const std::vector<Collider*> heard = Physics::OverlapSphere(transform().position(), 4.f, mask);
    // Replaces the list of the previous noise instead of adding to it. Only colliders whose own
    // object carries an NPCHearing react below.
    EnemiesColliders.assign(heard.begin(), heard.end());
    // A character with two colliders in reach hears the noise twice.
    for (const Ref<Collider>& collider : EnemiesColliders)
        if (collider)
            if (auto* hearing = collider->GetComponent<NPCHearing>()) hearing->StartCotorine();
}

void PlayerController::DisposeBodyBag() {
    PlayPickUpSound();
    // Off before the carry state ends, so that its exit neither drops nor re-arms it.
    if (GameObject* bag = _currentBodyBag.get()) bag->SetActive(false);
    SwitchState(std::make_unique<PlayerIdleState>(*this));
}

void PlayerController::DisposeAcidBarrel() {
    PlayPickUpSound();
    // Same order as for the bag: the barrel goes off while its carry state is still current.
    if (GameObject* barrel = _currentAcidBarrel.get()) barrel->SetActive(false);
    SwitchState(std::make_unique<PlayerIdleState>(*this));
}

// The order differs from bags and barrels: the put-down state is entered first, and the corpse is
// told of its disposal afterwards. The body is not switched off here; that is left to OnDispose.
// With no body noted, the sound and the state change still happen.
void PlayerController::DisposeBody() {
    PlayPickUpSound();
    PutDownBody();
    if (GameObject* body = _currentBody.get())
        if (ICorpse* corpse = body->GetComponent<ICorpse>()) corpse->OnDispose();
}

// Shared by picking up, putting down a bag and disposing. Without an audio manager the action goes
// on silently.
void PlayerController::PlayPickUpSound() {
    if (AudioManager* audio = AudioManager::Instance()) audio->Play("PickUpSound");
}

} // namespace hp
