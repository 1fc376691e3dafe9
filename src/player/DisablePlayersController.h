#pragma once
// DisablePlayersController: locks and unlocks the player's movement and on-screen controls, at the
// player's own states' asking and, through the EnablePlayerControllers channel, at level objects'.
// Once a witness has discovered a crime (DiscoveredCrimeObject) unlocking no longer gives the controls
// back: the player stays locked for the rest of the level.

#include "platform/content/Registry.h"
#include "platform/object/Ref.h"

#include <vector>

namespace hp {

class Animator;
class GameObject;
class PlayerController;
class ThirdPersonController;

class DisablePlayersController : public Component {
    HP_COMPONENT(DisablePlayersController)
public:
    // Fields in declared order.
    Ref<Animator> anim;                          ///< the player's animator, taken on the first frame
    Ref<PlayerController> controller;            ///< taken on the first frame
    std::vector<Ref<GameObject>> elementsToDisable; ///< on-screen controls hidden while locked; set in the level
    Ref<ThirdPersonController> movementController; ///< taken on the first frame
    bool gameover = false;                       ///< a witness has discovered a crime

    /// Hides the on-screen controls, stops the player dead and locks its movement.
    void DisablePlayerController();
    /// Unless a crime was discovered, shows the controls and unlocks the movement; in any case the
    /// player stands up ("Sit" cleared).
    void EnablePlayerController();
    /// EnablePlayerControllers: true unlocks, false locks.
    void PlayerControllers(bool isEnabled);
    /// DiscoveredCrimeObject: the player stays locked from now on. The object is not used.
    void SetGameOverBolean(GameObject* obj);
    /// For level objects: the player sits down (bool "Sit" and the state "Sit").
    void PlaySitAnimation();

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    /// The sibling partners, fetched once; also when a state locks the player before the first frame.
    void FetchPartners();
};

/// For level objects: asks for the player's controls on or off through EnablePlayerControllers.
class DisablePlayerControllersEvent : public Component {
    HP_COMPONENT(DisablePlayerControllersEvent)
public:
    void EnableControllers();
    void DisableControllers();
};

} // namespace hp
