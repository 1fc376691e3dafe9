#pragma once
// PickUpBody: the pick-up point of a character's body, on a direct child of the character's object.
// Its `logic` (the trigger the player stands in) is off from the first frame until the character is
// murdered, when the murder arms it (ActivateSpecificPickUpLogic); while the player handles any body,
// every trigger is switched off and back on (ActivateAllPickUpLogic). The trigger's events are bound
// in the level to SetCurrentBody and PickUp.

#include "platform/content/Registry.h"
#include "platform/object/Component.h"
#include "platform/object/Ref.h"

namespace hp {

class Character;
class GameObject;

class PickUpBody : public Component {
    HP_COMPONENT(PickUpBody)
public:
    /// The broadcast: switches the trigger off, or on unless the character is still alive.
    void EnableLogic(bool isEnable);
    /// For this body only: switches its trigger on or off.
    void EnableSpecificLogic(bool isEnable, GameObject* obj);
    /// The player takes this body up (PickUpBody).
    void PickUp();
    /// The player is at this body (SetCurrentBody).
    void SetCurrentBody();

    void OnEnable() override;
    void OnDisable() override;
    /// Switches the trigger off and finds the character.
    void Start() override;

private:
    Ref<GameObject> logic;         ///< the body's pick-up trigger; set in the level
    Ref<GameObject> characterBody; ///< the character's object, this object's parent
    Ref<Character> character;      ///< found among the parents
};

} // namespace hp
