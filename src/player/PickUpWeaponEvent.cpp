/*
 * Turns the operations of pick-up points into channel notifications and keeps no record of what
 * was taken. A weapon pick-up is bracketed by DoImplicitlySuspiciousAction: true at the start,
 * false on finishing or cancelling.
 */
#include "player/PickUpWeaponEvent.h"

#include "core/EventManager.h"

namespace hp {

HP_REGISTER(PickUpWeaponEvent) {
    type.Field("weaponIndex", &PickUpWeaponEvent::weaponIndex);
    type.Method("StartPickUp", &PickUpWeaponEvent::StartPickUp);
    type.Method("FinishPickUp", &PickUpWeaponEvent::FinishPickUp);
    type.Method("CancelPickUp", &PickUpWeaponEvent::CancelPickUp);
}
HP_REGISTER(GetTools) { type.Method("PickUpTools", &GetTools::PickUpTools); }
HP_REGISTER(GetAcid) { type.Method("PickUpAcid", &GetAcid::PickUpAcid); }
HP_REGISTER(GetSpade) { type.Method("PickUpSpade", &GetSpade::PickUpSpade); }

void PickUpWeaponEvent::StartPickUp() { EventManager::DoImplicitlySuspiciousAction.Raise(true); }

void PickUpWeaponEvent::FinishPickUp() {
    // Raised first, so that the player has noted the weapon before the false below sends it back
    // to idle.
    WeaponPickedUp.Raise(weaponIndex);
    EventManager::DoImplicitlySuspiciousAction.Raise(false);
}

void PickUpWeaponEvent::CancelPickUp() { EventManager::DoImplicitlySuspiciousAction.Raise(false); }

void GetTools::PickUpTools() { DismembermentToolsPickedUp.Raise(); }
void GetAcid::PickUpAcid() { AcidPickedUp.Raise(); }
void GetSpade::PickUpSpade() { SpadePickedUp.Raise(); }

} // namespace hp
