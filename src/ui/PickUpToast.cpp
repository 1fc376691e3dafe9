/*
 * Turns pick-up events into one timed line on the HUD. While the component is enabled, five
 * channels call its handlers; each handler chooses a wording and passes it to Show, which fills
 * the text, makes the backing visible and restarts a single named timer. That timer calls
 * HideToast by its registered name, so a pending invoke is what marks a line as still live.
 */
#include "ui/PickUpToast.h"

#include "core/EventManager.h"
#include "platform/object/GameObject.h"
#include "platform/ui/Widgets.h"
#include "player/PickUpWeaponEvent.h"

namespace hp {

HP_REGISTER(PickUpToast) {
    type.Field("toast", &PickUpToast::toast);
    type.Field("toastText", &PickUpToast::toastText);
    type.Field("duration", &PickUpToast::duration);
    type.Field("weaponNames", &PickUpToast::weaponNames);
    type.Method("HideToast", &PickUpToast::HideToast);
}

void PickUpToast::Start() {
    // The channels are subscribed in OnEnable, so a pick-up may come before this runs; a pending
    // hide means its line is already up and must stay.
    if (toast && !IsInvoking("HideToast")) toast->SetActive(false);
}

void PickUpToast::OnEnable() {
    PickUpWeaponEvent::WeaponPickedUp.Subscribe(this, &PickUpToast::WeaponPickedUp);
    GetTools::DismembermentToolsPickedUp.Subscribe(this, &PickUpToast::ToolsPickedUp);
    GetAcid::AcidPickedUp.Subscribe(this, &PickUpToast::AcidPickedUp);
    GetSpade::SpadePickedUp.Subscribe(this, &PickUpToast::SpadePickedUp);
    EventManager::KeyPickedUp.Subscribe(this, &PickUpToast::KeyPickedUp);
}

void PickUpToast::OnDisable() {
    PickUpWeaponEvent::WeaponPickedUp.Unsubscribe(this, &PickUpToast::WeaponPickedUp);
    GetTools::DismembermentToolsPickedUp.Unsubscribe(this, &PickUpToast::ToolsPickedUp);
    GetAcid::AcidPickedUp.Unsubscribe(this, &PickUpToast::AcidPickedUp);
    GetSpade::SpadePickedUp.Unsubscribe(this, &PickUpToast::SpadePickedUp);
    EventManager::KeyPickedUp.Unsubscribe(this, &PickUpToast::KeyPickedUp);
}

void PickUpToast::Show(const std::string& line) {
    if (toastText) toastText->text = line;
    if (toast) toast->SetActive(true);
    // Without the cancel an earlier timer would hide the new line early: with 2.5 s, lines at 0 s
    // and 2 s, the second would go at 2.5 s and not at 4.5 s.
    CancelInvoke("HideToast");
    Invoke("HideToast", duration);
}

void PickUpToast::HideToast() {
    if (toast) toast->SetActive(false);
}

void PickUpToast::WeaponPickedUp(int index) {
    // An index outside the list gets the general wording: with three names, 2 gives "Picked up the
    // hammer" and 3 gives "Picked up a weapon".
    const bool known = index >= 0 && index < static_cast<int>(weaponNames.size());
    Show(known ? "Picked up the " + weaponNames[static_cast<std::size_t>(index)] : "Picked up a weapon");
}

void PickUpToast::ToolsPickedUp() { Show("Took the tools: cut a body into bags"); }
void PickUpToast::AcidPickedUp() { Show("Took the acid: dissolve a body"); }
void PickUpToast::SpadePickedUp() { Show("Took the spade: bury a body"); }
void PickUpToast::KeyPickedUp(int) { Show("Took a key"); }

} // namespace hp
