/*
 * Turns disposal offers into visible site states and disposal uses into events. An EventManager
 * channel drives MeetConditions, which swaps two objects; the lidded sites subscribe it directly,
 * while the ground hole goes through Offer so that its one-use flag is reset as well. A use raises
 * the site's own event and, at the lidded sites, also sets isOpen on an animator and schedules the
 * closing call. Start must have found that animator before a use can move the lid.
 */
#include "evidence/DisposalSites.h"

#include "core/EventManager.h"
#include "platform/anim/Animator.h"
#include "platform/app/Log.h"
#include "platform/object/GameObject.h"

namespace hp {

HP_REGISTER(DisposalSite) {
    type.Field("available", &DisposalSite::available);
    type.Field("notAvailable", &DisposalSite::notAvailable);
    type.Method("MeetConditions", &DisposalSite::MeetConditions);
}
HP_REGISTER(LiddedSite) {
    type.Base<DisposalSite>();
    type.Field("dumpster", &LiddedSite::dumpster);
}
HP_REGISTER(DumpsterController) {
    type.Base<LiddedSite>();
    type.Method("DisposeBodyBag", &DumpsterController::DisposeBodyBag);
    type.Method("CloseDumpster", &DumpsterController::CloseDumpster);
}
HP_REGISTER(SewersController) {
    type.Base<LiddedSite>();
    type.Method("DisposeAcidBarrel", &SewersController::DisposeAcidBarrel);
    type.Method("CloseSewers", &SewersController::CloseSewers);
}
HP_REGISTER(GroundHoleController) {
    type.Base<DisposalSite>();
    type.Method("DisposeBody", &GroundHoleController::DisposeBody);
    type.Method("Offer", &GroundHoleController::Offer);
}

// --- the looks ---

void DisposalSite::MeetConditions(bool isActivated) {
    if (available) available->SetActive(isActivated);
    if (notAvailable) notAvailable->SetActive(!isActivated);
}

// --- the lid ---

void LiddedSite::Start() {
    // A missing object and an object without an Animator both leave anim null. The site can still
    // be offered and used then, since SetLidOpen skips a null animator.
    anim = dumpster ? dumpster->GetComponent<Animator>() : nullptr;
    if (!anim) Log::Error("Animator component not found on the target object.");
    MeetConditions(false);
}

void LiddedSite::SetLidOpen(bool open) {
    if (anim) anim->SetBool("isOpen", open);
}

// --- the dumpster ---

void DumpsterController::OnEnable() {
    EventManager::ActivateDampster.Subscribe(this, &DumpsterController::MeetConditions);
}
void DumpsterController::OnDisable() {
    EventManager::ActivateDampster.Unsubscribe(this, &DumpsterController::MeetConditions);
}

// The closing call is queued by name, so the text given to Invoke has to stay in step with the
// name of CloseDumpster.
void DumpsterController::DisposeBodyBag() {
    EventManager::DisposeBodyBag.Raise();
    SetLidOpen(true);
    Invoke("CloseDumpster", 2.f); // the lid stays open for 2 s
}

void DumpsterController::CloseDumpster() { SetLidOpen(false); }

// --- the sewer ---

void SewersController::OnEnable() {
    EventManager::ActivateSewers.Subscribe(this, &SewersController::MeetConditions);
}
void SewersController::OnDisable() {
    EventManager::ActivateSewers.Unsubscribe(this, &SewersController::MeetConditions);
}

void SewersController::DisposeAcidBarrel() {
    EventManager::DisposeAcidBarrel.Raise();
    SetLidOpen(true);
    Invoke("CloseSewers", 2.f); // the lid stays open for 2 s
}

void SewersController::CloseSewers() { SetLidOpen(false); }

// --- the ground hole ---

void GroundHoleController::Start() { MeetConditions(false); }

void GroundHoleController::OnEnable() {
    EventManager::ActivateGroundHole.Subscribe(this, &GroundHoleController::Offer);
}
void GroundHoleController::OnDisable() {
    EventManager::ActivateGroundHole.Unsubscribe(this, &GroundHoleController::Offer);
}

// Only a true clears used; withdrawing the offer leaves it as it was. After a use, Offer(false)
// followed by DisposeBody still returns early, and Offer(true) lets the next body in.
void GroundHoleController::Offer(bool isActivated) {
    if (isActivated) used = false;
    MeetConditions(isActivated);
}

void GroundHoleController::DisposeBody() {
    // A second use before the next offer would count the one body twice.
    if (used) return;
    // Set before the event goes out, so a listener that leads back into DisposeBody meets the
    // check above and raises nothing more.
    used = true;
    EventManager::DisposeBody.Raise();
}

} // namespace hp
