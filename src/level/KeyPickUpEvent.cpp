/*
 * Forwards a key's pick-up calls to event channels and keeps no state, so a StartPickUp without a
 * later CancelPickUp leaves true as the last value it raised.
 */
#include "level/KeyPickUpEvent.h"

#include "core/EventManager.h"

namespace hp {

HP_REGISTER(KeyPickUpEvent) {
    type.Method("StartPickUp", &KeyPickUpEvent::StartPickUp);
    type.Method("PickUpKey", &KeyPickUpEvent::PickUpKey);
    type.Method("CancelPickUp", &KeyPickUpEvent::CancelPickUp);
}

void KeyPickUpEvent::StartPickUp() { EventManager::DoImplicitlySuspiciousAction.Raise(true); }
void KeyPickUpEvent::PickUpKey(int index) { EventManager::KeyPickedUp.Raise(index); }
void KeyPickUpEvent::CancelPickUp() { EventManager::DoImplicitlySuspiciousAction.Raise(false); }

} // namespace hp
