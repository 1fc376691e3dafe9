#pragma once
// DoorLockerManager: the lock on a door, beside its SimpleDoor. A locked door is a SimpleDoor whose
// angleOfOpen is 0 in the level; the door's interaction calls UnlockDoor, which lets it swing 90 degrees
// once the player holds the door's key. Each key pick-up shows on the door whether the key just picked
// up is this door's (KEYS) or not (NO_KEYS).

#include "platform/content/Registry.h"
#include "platform/object/Component.h"
#include "platform/object/Ref.h"

namespace hp {

class GameObject;
class KeysManager;
class SimpleDoor;

class DoorLockerManager : public Component {
    HP_COMPONENT(DoorLockerManager)
public:
    int doorIndex = 0;        ///< the key this door needs, 0 or 1; set in the level
    Ref<GameObject> KEYS;     ///< shown when this door's key was the one picked up
    Ref<GameObject> NO_KEYS;  ///< shown when another key was

    /// Takes the door beside it and the scene's keys manager.
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

    /// A key was picked up (KeyPickedUp).
    void CheckConditions(int index);
    /// Unlocks the door if the player holds its key; nothing otherwise.
    void UnlockDoor();

private:
    Ref<SimpleDoor> door;
    Ref<KeysManager> keysManager;
};

} // namespace hp
