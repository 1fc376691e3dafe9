#pragma once
// WeaponManager: the weapon models in the player's hand. The holder of the models hangs from the hand
// bone of the costume being worn; the hand bones are matched to costumes by the alphabetical order of
// their names. An attack shows the weapon picked up last for 3.5 s and plays its effect 0.5 s in.

#include "platform/content/Registry.h"
#include "platform/object/Ref.h"
#include "platform/time/Task.h"

#include <vector>

namespace hp {

class GameObject;
class Transform;

class WeaponManager : public Component {
    HP_COMPONENT(WeaponManager)
public:
    // Fields in declared order.
    Ref<GameObject> selectedWeapon;           ///< the weapon picked up last; none at start
    std::vector<Ref<GameObject>> weaponList;  ///< the weapon models in the hand, inactive until used; set in the level
    Ref<Transform> weaponHolder;              ///< the parent of the weapon models; set in the level
    std::vector<Ref<Transform>> weaponHandList; ///< one hand bone per costume; set in the level

    /// WeaponPickedUp: the weapon at `index` of `weaponList` becomes the one shown in attacks.
    void SetWeaponIndex(int index);
    /// One attack's showing of the weapon (the attack state calls it).
    void StartEnableWeapon();

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    /// Sorts the hand bones by name and hangs the holder from the worn costume's bone.
    void AttachHolderToHand();
    Task EnableWeapon();
    bool IsSelected(const GameObject& weapon) const;
};

} // namespace hp
