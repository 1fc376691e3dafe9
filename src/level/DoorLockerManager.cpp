/*
 * Ties a door to a key number: a KeyPickedUp event switches the two indicator objects, and
 * UnlockDoor sets the door's opening angle if KeysManager holds that key. Start looks up both the
 * door and the KeysManager, so UnlockDoor does nothing before it has run.
 */
#include "level/DoorLockerManager.h"

#include "core/EventManager.h"
#include "level/KeysManager.h"
#include "level/SimpleDoor.h"
#include "platform/app/Log.h"
#include "platform/object/GameObject.h"
#include "platform/object/World.h"

namespace hp {

HP_REGISTER(DoorLockerManager) {
    type.Field<int>("doorIndex", &DoorLockerManager::doorIndex);
    type.Field("KEYS", &DoorLockerManager::KEYS);
    type.Field("NO_KEYS", &DoorLockerManager::NO_KEYS);
    type.Method("CheckConditions", &DoorLockerManager::CheckConditions);
    type.Method("UnlockDoor", &DoorLockerManager::UnlockDoor);
}

void DoorLockerManager::Start() {
    door = GetComponent<SimpleDoor>();
    if (!door) Log::Warning("DoorLockerManager: " + gameObject().name + " has no SimpleDoor to unlock");
    keysManager = world().FindObjectOfType<KeysManager>();
    if (!keysManager) Log::Warning("DoorLockerManager: no KeysManager in the scene");
}

void DoorLockerManager::OnEnable() {
    EventManager::KeyPickedUp.Subscribe(this, &DoorLockerManager::CheckConditions);
}
void DoorLockerManager::OnDisable() {
    EventManager::KeyPickedUp.Unsubscribe(this, &DoorLockerManager::CheckConditions);
}

// One comparison sets both objects, so a call leaves them opposite: with doorIndex 3, index 3
// shows KEYS and hides NO_KEYS.
void DoorLockerManager::CheckConditions(int index) {
    Log::Warning("KeyPickedUp");
    const bool mine = index == doorIndex;
    if (KEYS) KEYS->SetActive(mine);
    if (NO_KEYS) NO_KEYS->SetActive(!mine);
}

void DoorLockerManager::UnlockDoor() {
    if (!keysManager || !door) return;
    // Without the key the door's angle stays as it was; the lookup uses doorIndex, not the index
    // last announced.
    if (keysManager->HasKey(doorIndex)) door->angleOfOpen = 90.f;
}

} // namespace hp
