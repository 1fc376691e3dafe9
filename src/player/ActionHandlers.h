#pragma once
// Two small helpers of the level's interface:
//   ActionButtonHandler shows and hides the generic on-screen action button, its object's first child,
//   when a bag's or barrel's pick-up trigger asks for it (ActivateActionButton);
//   ActionTriggerHandler switches one action trigger of the level on and off with the pick-up triggers
//   of bodies, bags and barrels (ActivateAllPickUpLogic), so that its interaction is off while the
//   player handles a body.

#include "platform/content/Registry.h"
#include "platform/object/Ref.h"

namespace hp {

class GameObject;

class ActionButtonHandler : public Component {
    HP_COMPONENT(ActionButtonHandler)
public:
    void ActivateButton(bool isActive);

    void OnEnable() override;
    void OnDisable() override;
};

class ActionTriggerHandler : public Component {
    HP_COMPONENT(ActionTriggerHandler)
public:
    void EnableActionTrigger(bool isEnabled);

    void OnEnable() override;
    void OnDisable() override;

    Ref<GameObject> logic; ///< an action trigger of the level; set in the level
};

} // namespace hp
