#pragma once
// PlayerController: the player's state machine. Every gameplay action of the player (killing, picking up,
// carrying and putting down bodies, carrying bags and barrels, disposing of them, short suspicious actions
// such as picking up a weapon) is one of its states (PlayerStates.h). It learns what to do only from the
// event channels and the static notifications of the on-screen buttons, the pick-up points and the
// dismemberment fade; it publishes its current state on PlayerStateChanged, and every watcher's sight
// reads `state`.
//
// No operation checks the current state: the on-screen buttons are only usable in the states their level
// data lists (ButtonInfo), which is what keeps a press from arriving in the wrong state. Any switch out of
// a carry state drops what is carried at the player's feet (the carry state's Exit).

#include "core/Channel.h"
#include "platform/content/Registry.h"
#include "platform/object/GameObject.h"
#include "platform/object/Ref.h"
#include "platform/physics/Physics.h"
#include "player/ButtonCommand.h"
#include "player/PlayerState.h"
#include "player/StateMachine.h"

#include <vector>

namespace hp {

class Animator;
class DisablePlayersController;
class Targeter;
class ThirdPersonController;
class WeaponManager;

class PlayerController : public StateMachine {
    HP_COMPONENT(PlayerController)
public:
    // --- static notifications ---
    /// Raised on entry to every state: each on-screen action button checks whether it is usable now.
    static inline Channel<> CheckButtons;
    /// A command for one on-screen button, addressed by its scene object; the idle state sends two a frame.
    static inline Channel<GameObject*, hp::ButtonCommand> ButtonCommand;

    // --- properties ---
    GameObject* Target() const { return _target.get(); }
    GameObject* CurrentBody() const { return _currentBody.get(); }
    GameObject* CurrentBodyBag() const { return _currentBodyBag.get(); }
    GameObject* CurrentAcidBarrel() const { return _currentAcidBarrel.get(); }
    Animator* Anim() const;
    bool IsGotWeapon() const { return _isGotWeapon; }
    bool IsGotTools() const { return _isGotTools; }
    bool IsGotSpade() const { return _isGotSpade; }
    bool IsGotAcid() const { return _isGotAcid; }

    // --- operations ---
    /// Target := the nearest entry of the target list; none when no target is left.
    void GetClosestTarget();
    /// The body the player is next to (SetCurrentBody).
    void SetClosestBody(GameObject* body);
    /// Attack button: the attack state.
    void Attack();
    /// The pick-up's end: carrying the body.
    void PlayerCarryBodyState();
    /// Put-down-body button: the put-down state.
    void PutDownBody();
    /// A weapon was picked up (the index is the weapon manager's business).
    void WeaponPickedUp(int index);
    /// One tool at a time: each pick-up replaces the tool held before.
    void GetTools();
    void GetAcid();
    void GetSpade();
    /// `state` := the value, then PlayerStateChanged is raised with it.
    void ChangeStateEnum(PlayerState newState);
    /// Put-down-bag button: idle again; the carry state's exit drops the bag or barrel.
    void PutDownBodyBag();
    void PickUpAcidBarrel(GameObject* barrel);
    void PickUpBodyBag(GameObject* bag);
    /// A body's pick-up trigger was used: the pick-up state.
    void PickUpBody(GameObject* body);
    /// Under the dismemberment fade: the current body becomes bags (tools) or a barrel (acid). The state
    /// does not change; with neither tool nothing happens.
    void DismemberBody();
    /// True: the suspicious-action state; false: idle, from whatever state is current.
    void ImplicitlySuspiciousAction(bool isDoing);
    /// The movement controller's speed multiplier; 1 is normal speed.
    void SetPlayerSpeed(float speed);
    /// The attack's noise: every collider on `mask` within 4 units of the player is noted, and each one's
    /// own object that has ears (NPCHearing) hears it, once per collider.
    void ProdueceNoise();
    /// The dumpster took the carried bag: it is switched off before the carry state ends, so it is not
    /// dropped again.
    void DisposeBodyBag();
    /// The sewer took the carried barrel, likewise.
    void DisposeAcidBarrel();
    /// The ground hole took the carried body: the put-down state, then the body is got rid of.
    void DisposeBody();

    // --- lifecycle ---
    void OnEnable() override;
    void OnDisable() override;
    /// Finds the partners on this object, starts idle and moves the holders onto the worn costume's bones.
    void Start() override;

    // Fields in declared order.
    LayerMask mask;                              ///< layers whose colliders hear the noise; set in the level
    std::vector<Ref<Collider>> EnemiesColliders; ///< what the last noise reached
    Ref<GameObject> bodyHolder;                  ///< where a carried body is glued; set in the level
    std::vector<Ref<GameObject>> bodyHolderPos;  ///< one bone per costume, in costume order, for bodyHolder
    Ref<GameObject> bodybagHolder;               ///< where a carried bag or barrel is glued
    std::vector<Ref<GameObject>> bodybagHolderPos; ///< one bone per costume for bodybagHolder
    Ref<Targeter> targeter;                      ///< the player's target list, on this object

private:
    Ref<GameObject> _target;            ///< nearest target, refreshed every idle frame
    Ref<GameObject> _currentBody;       ///< the body the player is next to or holds; never cleared
    Ref<GameObject> _currentBodyBag;    ///< the bag being carried
    Ref<GameObject> _currentAcidBarrel; ///< the barrel being carried

public:
    Ref<ThirdPersonController> movementController; ///< only its speed multiplier is used here

private:
    Ref<Animator> _anim;

public:
    PlayerState state = PlayerState::IDLE; ///< the value of the current state
    Ref<WeaponManager> weaponManager;

private:
    bool _isGotWeapon = false; ///< never cleared within a level
    bool _isGotTools = false;  ///< at most one of tools, spade and acid is held
    bool _isGotSpade = false;
    bool _isGotAcid = false;

public:
    Ref<GameObject> noiseFX; ///< shown while attacking; set in the level
    Ref<hp::DisablePlayersController> DisablePlayersController; ///< locks and unlocks movement

private:
    /// "PickUpSound", or nothing without an audio manager.
    void PlayPickUpSound();
    /// Parents `holder` to the costume's entry of `bones`, keeping its local pose.
    void AttachHolder(GameObject* holder, const std::vector<Ref<GameObject>>& bones, int costume,
                      const char* what);
};

} // namespace hp
