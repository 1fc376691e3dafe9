#pragma once
// RandomDoors: chooses, once per level on its first frame, which of two doors start locked. Each door
// has an open version, a closed (locked) version and a key somewhere in the level; each is locked with
// an even chance, independently of the other. A locked door shows its closed version and its key; an
// unlocked one shows only its open version.

#include "platform/content/Registry.h"
#include "platform/object/Component.h"
#include "platform/object/Ref.h"

namespace hp {

class GameObject;

class RandomDoors : public Component {
    HP_COMPONENT(RandomDoors)
public:
    Ref<GameObject> door_0_Open;
    Ref<GameObject> door_0_Close;
    Ref<GameObject> key_0;
    Ref<GameObject> door_1_Open;
    Ref<GameObject> door_1_Close;
    Ref<GameObject> key_1;

    void Start() override;

private:
    static void Choose(GameObject* open, GameObject* closed, GameObject* key);
};

} // namespace hp
