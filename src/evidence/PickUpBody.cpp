/*
 * Switches a body's trigger object in answer to two EventManager channels and passes the parent
 * object on when the body is selected or taken. Start has to run first: it finds the parent that
 * identifies this body and the Character whose life state gates the broadcast.
 */
#include "evidence/PickUpBody.h"

#include "core/EventManager.h"
#include "npc/Character.h"
#include "platform/app/Log.h"
#include "platform/object/GameObject.h"

namespace hp {

HP_REGISTER(PickUpBody) {
    type.Field("logic", &PickUpBody::logic);
    type.Method("PickUp", &PickUpBody::PickUp);
    type.Method("SetCurrentBody", &PickUpBody::SetCurrentBody);
}

void PickUpBody::OnEnable() {
    EventManager::ActivateSpecificPickUpLogic.Subscribe(this, &PickUpBody::EnableSpecificLogic);
    EventManager::ActivateAllPickUpLogic.Subscribe(this, &PickUpBody::EnableLogic);
}

void PickUpBody::OnDisable() {
    EventManager::ActivateSpecificPickUpLogic.Unsubscribe(this, &PickUpBody::EnableSpecificLogic);
    EventManager::ActivateAllPickUpLogic.Unsubscribe(this, &PickUpBody::EnableLogic);
}

void PickUpBody::Start() {
    if (logic)
        logic->SetActive(false);
    else
        Log::Warning("PickUpBody: " + gameObject().name + " has no pick-up trigger (logic)");
    if (Transform* parent = transform().parent()) characterBody = &parent->gameObject();
    character = GetComponentInParent<Character>();
    if (!character) Log::Warning("PickUpBody: " + gameObject().name + " is not below a character");
}

// Only switching on is gated; switching off reaches the living and the dead alike. Without a
// Character the gate is skipped and the trigger follows the broadcast.
void PickUpBody::EnableLogic(bool isEnable) {
    // A living character's trigger is never switched on by the broadcast.
    if (isEnable && character && character->IsAlive()) return;
    if (logic) logic->SetActive(isEnable);
}

// Nothing here asks whether the character is alive. A null obj is refused first, since it would
// otherwise equal a characterBody that was not found.
void PickUpBody::EnableSpecificLogic(bool isEnable, GameObject* obj) {
    if (!obj || obj != characterBody.get()) return;
    if (logic) logic->SetActive(isEnable);
}

void PickUpBody::PickUp() { EventManager::PickUpBody.Raise(characterBody.get()); }

void PickUpBody::SetCurrentBody() { EventManager::SetCurrentBody.Raise(characterBody.get()); }

} // namespace hp
