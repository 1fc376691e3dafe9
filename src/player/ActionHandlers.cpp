/*
 * Lets EventManager channels switch objects on and off: one handler toggles its first child, the
 * other the object in its logic field, and both listen only while enabled.
 */
#include "player/ActionHandlers.h"

#include "core/EventManager.h"
#include "platform/app/Log.h"
#include "platform/object/GameObject.h"
#include "platform/object/Transform.h"

namespace hp {

HP_REGISTER(ActionButtonHandler) { type.Method("ActivateButton", &ActionButtonHandler::ActivateButton); }

HP_REGISTER(ActionTriggerHandler) {
    type.Field("logic", &ActionTriggerHandler::logic);
    type.Method("EnableActionTrigger", &ActionTriggerHandler::EnableActionTrigger);
}

void ActionButtonHandler::OnEnable() {
    EventManager::ActivateActionButton.Subscribe(this, &ActionButtonHandler::ActivateButton);
}

void ActionButtonHandler::OnDisable() {
    EventManager::ActivateActionButton.Unsubscribe(this, &ActionButtonHandler::ActivateButton);
}

void ActionButtonHandler::ActivateButton(bool isActive) {
    // GetChild(0) below needs a child, so an empty object is reported and left alone.
    if (transform().childCount() == 0) {
        Log::Warning("ActionButtonHandler: " + gameObject().name + " has no button below it");
        return;
    }
    // Only the first child is switched, so child order matters. The handler's own object stays
    // active and subscribed, and can therefore hear the call that shows the button again.
    transform().GetChild(0)->gameObject().SetActive(isActive);
}

void ActionTriggerHandler::OnEnable() {
    EventManager::ActivateAllPickUpLogic.Subscribe(this, &ActionTriggerHandler::EnableActionTrigger);
}

void ActionTriggerHandler::OnDisable() {
    EventManager::ActivateAllPickUpLogic.Unsubscribe(this, &ActionTriggerHandler::EnableActionTrigger);
}

void ActionTriggerHandler::EnableActionTrigger(bool isEnabled) {
    if (logic) logic->SetActive(isEnabled);
}

} // namespace hp
