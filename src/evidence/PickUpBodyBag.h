#pragma once
// PickUpBodyBag and PickUpAcidBarrel: the pick-up points of the evidence a dismemberment leaves, on the
// bag's or barrel's own object (both come from ring pools). Their `logic` (the trigger the player stands
// in) follows the broadcast that switches every pick-up trigger off while the player handles a body and
// on again afterwards; the trigger's events are bound in the level to PickUp and EnableActionButton, and
// its own action switches it off (the carry state switches it on again when the bag is put down).

#include "platform/content/Registry.h"
#include "platform/object/Component.h"
#include "platform/object/Ref.h"

namespace hp {

class GameObject;

class PickUpBodyBag : public Component {
    HP_COMPONENT(PickUpBodyBag)
public:
    Ref<GameObject> logic; ///< the bag's pick-up trigger; set in the level; on whenever the bag is handed out

    /// Switches the trigger on or off (ActivateAllPickUpLogic).
    void EnableLogic(bool isEnable);
    /// The player takes this bag up (PickUpBodyBag).
    void PickUp();
    /// Shows or hides the on-screen action button (ActivateActionButton).
    void EnableActionButton(bool isEnable);

    void OnEnable() override;
    void OnDisable() override;
};

class PickUpAcidBarrel : public Component {
    HP_COMPONENT(PickUpAcidBarrel)
public:
    Ref<GameObject> logic; ///< the barrel's pick-up trigger; set in the level; on whenever the barrel is handed out

    /// Switches the trigger on or off (ActivateAllPickUpLogic).
    void EnableLogic(bool isEnable);
    /// The player takes this barrel up (PickUpAcidBarrel).
    void PickUp();
    /// Shows or hides the on-screen action button (ActivateActionButton).
    void EnableActionButton(bool isEnable);

    void OnEnable() override;
    void OnDisable() override;
};

} // namespace hp
