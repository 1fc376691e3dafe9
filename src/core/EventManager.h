#pragma once
// EventManager: the game's event bus. Every channel is process-wide and outlives every scene; the side
// that knows something raises it, and whoever cares subscribes in OnEnable and unsubscribes in OnDisable.
// No channel needs a listener: raising an empty one does nothing.

#include "core/Channel.h"
#include "player/PlayerState.h"

namespace hp {

class GameObject;

class EventManager {
public:
    EventManager() = delete;

    static inline Channel<GameObject*> EnemyKilled;              ///< the murdered character
    static inline Channel<GameObject*> EnemyAccidentDeath;       ///< the character that died by accident
    static inline Channel<GameObject*> BodyDismemberedWithTools; ///< the body that was cut up
    static inline Channel<GameObject*> BodyDismemberedWithAcid;  ///< the body that was dissolved
    static inline Channel<GameObject*> BodyBagInstantiated;      ///< the bag or barrel just placed
    static inline Channel<> DisableSurveillance;
    static inline Channel<> EnableSurveillance;
    static inline Channel<bool>
        DoImplicitlySuspiciousAction; ///< an action suspicious when seen starts / stops
    static inline Channel<bool> PlayerActSuspicious;
    static inline Channel<float> SkipClasses; ///< clock time to jump to, seconds since midnight
    static inline Channel<> CostumeEquiped;
    static inline Channel<> HairEquiped;
    static inline Channel<> EyesEquiped;
    static inline Channel<> HatEquiped;
    static inline Channel<GameObject*> PickUpAcidBarrel; ///< the barrel
    static inline Channel<GameObject*> PickUpBodyBag;    ///< the bag
    static inline Channel<bool> ActivateDampster;        ///< the player carries a body bag
    static inline Channel<bool> ActivateSewers;          ///< the player carries an acid barrel
    static inline Channel<bool> ActivateGroundHole;      ///< the player holds a body and the spade
    static inline Channel<GameObject*> PickUpBody;       ///< the body
    static inline Channel<bool> ActivateActionButton;
    static inline Channel<GameObject*> SetCurrentBody;                    ///< the body nearest to the player
    static inline Channel<bool, GameObject*> ActivateSpecificPickUpLogic; ///< on that one body
    static inline Channel<bool> ActivateAllPickUpLogic;
    static inline Channel<bool> ActivateDisposeButton;
    static inline Channel<> DisposeBodyBag;
    static inline Channel<> DisposeAcidBarrel;
    static inline Channel<> DisposeBody;
    static inline Channel<bool> ClassesIsStarted; ///< a lesson block starts (true) or ends (false)
    static inline Channel<GameObject*> DiscoveredCrimeObject; ///< the seen target that revealed the crime
    static inline Channel<> AddTarget;
    static inline Channel<PlayerState> PlayerStateChanged;
    static inline Channel<bool> PlayerCloseToCorpse;
    static inline Channel<int> KeyPickedUp; ///< key index
    static inline Channel<bool> EnableSpeedLineEffect;
    static inline Channel<> CallGameOver;
    static inline Channel<bool> EnablePlayerControllers; ///< player input on or off
    static inline Channel<> CameraFOVEvent;
};

} // namespace hp
