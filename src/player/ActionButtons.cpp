/*
 * Turns button presses into channel notifications or a panel request, and swaps button icons when
 * items are picked up. AttackButton and DismemberBodyButton listen only between OnEnable and
 * OnDisable, so a pick-up made while they are disabled does not change their icons.
 * DismemberBodyButton also looks up the player in Start and asks it, each time it is told to
 * appear, what is being carried. The two put-down buttons keep no state and just raise their
 * channels.
 */
#include "player/ActionButtons.h"

#include "core/EventManager.h"
#include "platform/object/GameObject.h"
#include "platform/object/World.h"
#include "platform/ui/Graphic.h"
#include "player/PickUpWeaponEvent.h"
#include "player/PlayerController.h"
#include "ui/PanelManager.h"

namespace hp {

HP_REGISTER(AttackButton) {
    type.Field("weapon", &AttackButton::weapon);
    type.Field("attackButton", &AttackButton::attackButton);
    type.Method("DoAttack", &AttackButton::DoAttack);
    type.Method("SetWeaponIndex", &AttackButton::SetWeaponIndex);
}

HP_REGISTER(DismemberBodyButton) {
    type.Field("button", &DismemberBodyButton::button);
    type.Field("spadeIcon", &DismemberBodyButton::spadeIcon);
    type.Field("toolsIcon", &DismemberBodyButton::toolsIcon);
    type.Field("acidIcon", &DismemberBodyButton::acidIcon);
    type.Field("dismembermentBodyIcon", &DismemberBodyButton::dismembermentBodyIcon);
    type.Method("OnButtonPressDown", &DismemberBodyButton::OnButtonPressDown);
    type.Method("EnableButton", &DismemberBodyButton::EnableButton);
    type.Method("GetTools", &DismemberBodyButton::GetTools);
    type.Method("GetAcid", &DismemberBodyButton::GetAcid);
    type.Method("GetSpade", &DismemberBodyButton::GetSpade);
}

HP_REGISTER(PutDownBodyButton) { type.Method("DoPutDownBody", &PutDownBodyButton::DoPutDownBody); }

HP_REGISTER(PutDownBagButton) { type.Method("DoPutDownBodyBag", &PutDownBagButton::DoPutDownBodyBag); }

// --- attack ---

void AttackButton::OnEnable() { PickUpWeaponEvent::WeaponPickedUp.Subscribe(this, &AttackButton::SetWeaponIndex); }

void AttackButton::OnDisable() {
    // Must name the same object and method as the Subscribe in OnEnable; a new subscription there
    // needs its match here.
    PickUpWeaponEvent::WeaponPickedUp.Unsubscribe(this, &AttackButton::SetWeaponIndex);
}

void AttackButton::Start() {
    // Swaps the reference for the Image found on the same object. It may end up empty, which is
    // why SetWeaponIndex tests it again.
    if (attackButton) attackButton = attackButton->GetComponent<Image>();
}

void AttackButton::DoAttack() {
    if (AttackButtonPressed.HasListeners()) AttackButtonPressed.Raise();
}

void AttackButton::SetWeaponIndex(int) {
    if (attackButton) attackButton->sprite = weapon;
}

// --- dismember ---

void DismemberBodyButton::OnEnable() {
    EventManager::ActivateDisposeButton.Subscribe(this, &DismemberBodyButton::EnableButton);
    // The hp:: prefix is needed: inside this class, plain GetTools, GetAcid and GetSpade name the
    // member functions, not the types that own these channels.
    hp::GetTools::DismembermentToolsPickedUp.Subscribe(this, &DismemberBodyButton::GetTools);
    hp::GetAcid::AcidPickedUp.Subscribe(this, &DismemberBodyButton::GetAcid);
    hp::GetSpade::SpadePickedUp.Subscribe(this, &DismemberBodyButton::GetSpade);
}

void DismemberBodyButton::OnDisable() {
    EventManager::ActivateDisposeButton.Unsubscribe(this, &DismemberBodyButton::EnableButton);
    hp::GetTools::DismembermentToolsPickedUp.Unsubscribe(this, &DismemberBodyButton::GetTools);
    hp::GetAcid::AcidPickedUp.Unsubscribe(this, &DismemberBodyButton::GetAcid);
    hp::GetSpade::SpadePickedUp.Unsubscribe(this, &DismemberBodyButton::GetSpade);
}

void DismemberBodyButton::Start() { playerController = world().FindObjectOfType<PlayerController>(); }

void DismemberBodyButton::OnButtonPressDown() {
    // Without a PanelManager the press does nothing.
    if (PanelManager* panels = PanelManager::Instance())
        panels->ShowPanel("FadeDismemberment", PanelShowBehaviour::HIDE_PREVIOUS);
}

void DismemberBodyButton::EnableButton(bool isEnabled) {
    if (!button) return;
    if (!isEnabled) {
        button->SetActive(false);
        return;
    }
    // The spade alone does not bring the button up. Until Start has found the player, a request to
    // show is ignored too, while hiding works at any time.
    if (playerController && (playerController->IsGotTools() || playerController->IsGotAcid())) button->SetActive(true);
}

void DismemberBodyButton::ShowBadge(Image* badge, bool shown) {
    // By their objects, so that the button's own show and hide (which enables every image) leaves the
    // badges of the tools not held hidden.
    if (badge) badge->gameObject().SetActive(shown);
}

void DismemberBodyButton::GetTools() {
    // The main icon is copied from the badge, so the two match; if either image is missing, the
    // badges still switch.
    if (dismembermentBodyIcon && toolsIcon) dismembermentBodyIcon->sprite = toolsIcon->sprite;
    ShowBadge(toolsIcon.get(), true);
    ShowBadge(acidIcon.get(), false);
    ShowBadge(spadeIcon.get(), false);
}

void DismemberBodyButton::GetAcid() {
    if (dismembermentBodyIcon && acidIcon) dismembermentBodyIcon->sprite = acidIcon->sprite;
    ShowBadge(acidIcon.get(), true);
    ShowBadge(toolsIcon.get(), false);
    ShowBadge(spadeIcon.get(), false);
}

// The last pick-up decides the badge, but not always the main icon: tools, then acid, then spade
// ends with the spade's badge beside a button that still shows the acid icon.
void DismemberBodyButton::GetSpade() {
    ShowBadge(spadeIcon.get(), true);
    ShowBadge(toolsIcon.get(), false);
    ShowBadge(acidIcon.get(), false);
}

// --- put down ---

void PutDownBodyButton::DoPutDownBody() {
    // With nobody subscribed the press is dropped, not kept for a later listener.
    if (PutDownBodyButtonPressed.HasListeners()) PutDownBodyButtonPressed.Raise();
}

void PutDownBagButton::DoPutDownBodyBag() {
    if (PutDownBodyBagAction.HasListeners()) PutDownBodyBagAction.Raise();
}

} // namespace hp
