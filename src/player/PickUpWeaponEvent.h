#pragma once
// Pick-up points of weapons and tools. Their operations are bound in the level to the action trigger of
// the point. A weapon pick-up is a suspicious action (the player is in its do-action state while it
// runs); a tool pick-up is not.

#include "core/Channel.h"
#include "platform/content/Registry.h"

namespace hp {

class PickUpWeaponEvent : public Component {
    HP_COMPONENT(PickUpWeaponEvent)
public:
    /// The weapon picked up (its index in the player's weapon list).
    static inline Channel<int> WeaponPickedUp;

    int weaponIndex = 0; ///< index in the player's weapon list; set in the level

    /// The interaction starts: DoImplicitlySuspiciousAction(true).
    void StartPickUp();
    /// Its animation ended: WeaponPickedUp(weaponIndex), then DoImplicitlySuspiciousAction(false).
    void FinishPickUp();
    /// It was broken off: DoImplicitlySuspiciousAction(false); no weapon.
    void CancelPickUp();
};

/// Dismemberment tools: a body becomes two body bags.
class GetTools : public Component {
    HP_COMPONENT(GetTools)
public:
    static inline Channel<> DismembermentToolsPickedUp;
    void PickUpTools();
};

/// Acid: a body becomes one acid barrel.
class GetAcid : public Component {
    HP_COMPONENT(GetAcid)
public:
    static inline Channel<> AcidPickedUp;
    void PickUpAcid();
};

/// The spade: a carried body can go into the ground hole.
class GetSpade : public Component {
    HP_COMPONENT(GetSpade)
public:
    static inline Channel<> SpadePickedUp;
    void PickUpSpade();
};

} // namespace hp
