#include "evidence/PickUpBodyBag.h"

#include "core/EventManager.h"
#include "platform/object/GameObject.h"

namespace hp {

HP_REGISTER(PickUpBodyBag) {
    type.Field("logic", &PickUpBodyBag::logic);
    type.Method("EnableLogic", &PickUpBodyBag::EnableLogic);
    type.Method("PickUp", &PickUpBodyBag::PickUp);
    type.Method("EnableActionButton", &PickUpBodyBag::EnableActionButton);
}

HP_REGISTER(PickUpAcidBarrel) {
    type.Field("logic", &PickUpAcidBarrel::logic);
    type.Method("EnableLogic", &PickUpAcidBarrel::EnableLogic);
    type.Method("PickUp", &PickUpAcidBarrel::PickUp);
    type.Method("EnableActionButton", &PickUpAcidBarrel::EnableActionButton);
}

// --- the bag ---

void PickUpBodyBag::OnEnable() {
    EventManager::ActivateAllPickUpLogic.Subscribe(this, &PickUpBodyBag::EnableLogic);
    // The pool hands bags out again: a bag thrown away went with its trigger off (its own action switched
    // it off and nothing switched it on for a bag that is gone), and the new bag must be pick-up-able.
    if (logic) logic->SetActive(true);
}
void PickUpBodyBag::OnDisable() {
    EventManager::ActivateAllPickUpLogic.Unsubscribe(this, &PickUpBodyBag::EnableLogic);
}

void PickUpBodyBag::EnableLogic(bool isEnable) {
    if (logic) logic->SetActive(isEnable);
}

void PickUpBodyBag::PickUp() { EventManager::PickUpBodyBag.Raise(&gameObject()); }

void PickUpBodyBag::EnableActionButton(bool isEnable) { EventManager::ActivateActionButton.Raise(isEnable); }

// --- the barrel ---

void PickUpAcidBarrel::OnEnable() {
    EventManager::ActivateAllPickUpLogic.Subscribe(this, &PickUpAcidBarrel::EnableLogic);
    // As for the bag: a barrel the pool hands out again is pick-up-able, whatever its trigger was when it
    // went (switched off by its own action, or by a broadcast while it lay).
    if (logic) logic->SetActive(true);
}
void PickUpAcidBarrel::OnDisable() {
    EventManager::ActivateAllPickUpLogic.Unsubscribe(this, &PickUpAcidBarrel::EnableLogic);
}

void PickUpAcidBarrel::EnableLogic(bool isEnable) {
    if (logic) logic->SetActive(isEnable);
}

void PickUpAcidBarrel::PickUp() { EventManager::PickUpAcidBarrel.Raise(&gameObject()); }

void PickUpAcidBarrel::EnableActionButton(bool isEnable) { EventManager::ActivateActionButton.Raise(isEnable); }

} // namespace hp
