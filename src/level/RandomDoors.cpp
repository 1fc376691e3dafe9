/*
 * Both doors go through Choose, which draws once per door and sets all three objects from that
 * draw, so a closed door and its key appear together.
 */
#include "level/RandomDoors.h"

#include "platform/app/Random.h"
#include "platform/object/GameObject.h"

namespace hp {

HP_REGISTER(RandomDoors) {
    type.Field("door_0_Open", &RandomDoors::door_0_Open);
    type.Field("door_0_Close", &RandomDoors::door_0_Close);
    type.Field("key_0", &RandomDoors::key_0);
    type.Field("door_1_Open", &RandomDoors::door_1_Open);
    type.Field("door_1_Close", &RandomDoors::door_1_Close);
    type.Field("key_1", &RandomDoors::key_1);
}

void RandomDoors::Start() {
    Choose(door_0_Open.get(), door_0_Close.get(), key_0.get());
    Choose(door_1_Open.get(), door_1_Close.get(), key_1.get());
}

void RandomDoors::Choose(GameObject* open, GameObject* closed, GameObject* key) {
    // The upper bound is excluded, so the draw is 0 (locked) or 1 (open). An unset reference is
    // skipped without affecting the other two.
    const bool locked = Random::Range(0, 2) == 0;
    if (closed) closed->SetActive(locked);
    if (key) key->SetActive(locked);
    if (open) open->SetActive(!locked);
}

} // namespace hp
