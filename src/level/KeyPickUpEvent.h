#pragma once
// KeyPickUpEvent: on a key in the level; the key's action trigger calls it. Picking up a key is an
// action suspicious when seen: it starts with StartPickUp and ends with CancelPickUp (the level calls it
// when the pick-up ends, finished or not); PickUpKey itself does not end it.

#include "platform/content/Registry.h"
#include "platform/object/Component.h"

namespace hp {

class KeyPickUpEvent : public Component {
    HP_COMPONENT(KeyPickUpEvent)
public:
    void StartPickUp();
    /// The player now holds key `index` (KeyPickedUp).
    void PickUpKey(int index);
    void CancelPickUp();
};

} // namespace hp
