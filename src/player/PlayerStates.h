#pragma once
// The eight states of the player's state machine. Each is made for one entry into the state and dropped
// after its exit. Every Enter begins the same way: the state's value is published (ChangeStateEnum) and
// the on-screen buttons check whether they are usable (CheckButtons). The timed states count down by the
// frame's elapsed time and switch once what is left is zero or less; nothing pauses them.

#include "platform/object/Ref.h"
#include "player/PlayerState.h"
#include "player/StateMachine.h"

namespace hp {

class DisablePlayersController;
class GameObject;
class WeaponManager;

/// Publishes `value` and asks the buttons to check themselves: how every state's Enter begins.
void EnterPlayerState(PlayerController& controller, PlayerState value);

/// Standing, walking, running. Every frame it drives the attack button (a target within reach and a
/// weapon) and the dismember button (a body within reach and the tools or the acid; offering the cut also
/// switches the button's object back on, which every carry switches off).
class PlayerIdleState final : public State {
public:
    using State::State;
    void Enter() override;
    void Tick(float time) override;
    void Exit() override {}

private:
    /// Squared distances are compared with this: closer than about 1.414 units.
    static constexpr float kReachSqr = 2.f;
    void AttackCheck();
    void BodyCheck();
};

/// One second: the target dies on the first frame and the player stays locked half a unit behind it.
class PlayerAttackState final : public State {
public:
    PlayerAttackState(PlayerController& controller, WeaponManager* weaponManager, GameObject* noiseFX);
    void Enter() override;
    void Tick(float time) override;
    void Exit() override;

    float timer = 0.f; ///< seconds left
    Ref<WeaponManager> weaponManager;
    Ref<GameObject> noiseFX;
};

/// A short interaction that looks suspicious when seen (a weapon or key pick-up, a switch). It ends only
/// when the interaction does, or by any other trigger.
class PlayerDoActionState final : public State {
public:
    using State::State;
    void Enter() override;
    void Tick(float) override {}
    void Exit() override {}
};

/// Four seconds of lifting the current body, movement locked, every pick-up trigger off.
class PlayerPickUpBodyState final : public State {
public:
    PlayerPickUpBodyState(PlayerController& controller, DisablePlayersController* disable);
    void Enter() override;
    void Tick(float time) override;
    void Exit() override;

    float timer = 0.f; ///< seconds left
    Ref<hp::DisablePlayersController> DisablePlayersController;
};

/// Carrying the current body at half speed; it is placed at the body holder every frame.
class PlayerCarryBodyState final : public State {
public:
    using State::State;
    void Enter() override;
    void Tick(float time) override;
    void Exit() override;
};

/// Four seconds of laying the body down, movement locked; then the pick-up triggers are back.
class PlayerPutDownBodyState final : public State {
public:
    PlayerPutDownBodyState(PlayerController& controller, DisablePlayersController* disable);
    void Enter() override;
    void Tick(float time) override;
    void Exit() override;

    float timer = 0.f; ///< seconds left
    Ref<hp::DisablePlayersController> DisablePlayersController;
};

/// Carrying a body bag at 0.7 of the speed; leaving puts it down at the player's feet, pick-up-able again
/// unless it was disposed of (switched off) first.
class PlayerCarryBodyBagState final : public State {
public:
    PlayerCarryBodyBagState(PlayerController& controller, GameObject* bag, GameObject* holder);
    void Enter() override;
    void Tick(float time) override;
    void Exit() override;

    Ref<GameObject> bodyBag;
    Ref<GameObject> bagHolder;
};

/// Carrying an acid barrel at 0.6 of the speed; reports CARRYBODYBAG like a bag. Leaving puts it down and
/// re-arms its trigger whether or not it was disposed of: a disposed barrel is switched off, so its
/// trigger shows only when the pool hands the barrel out again.
class PlayerCarryAcidBarrelState final : public State {
public:
    PlayerCarryAcidBarrelState(PlayerController& controller, GameObject* barrel, GameObject* holder);
    void Enter() override;
    void Tick(float time) override;
    void Exit() override;

    Ref<GameObject> acidBarrel;
    Ref<GameObject> bagHolder;
};

} // namespace hp
