/*
 * Applies player states and direct commands to the images and buttons of one on-screen control.
 * Awake gathers the widgets, OnEnable joins two player channels, and both handlers end in
 * SetVisible and SetInteractable. Neither handler remembers what the other did, so the latest
 * notification wins.
 */
#include "player/ButtonInfo.h"

#include "platform/object/GameObject.h"
#include "platform/object/World.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Widgets.h"
#include "player/PlayerController.h"

#include <algorithm>

namespace hp {

HP_REGISTER(ButtonInfo) {
    type.Field("enableState", &ButtonInfo::enableState);
    type.Method("CheckButtonAvailability", &ButtonInfo::CheckButtonAvailability);
}

void ButtonInfo::Awake() {
    playerController = world().FindObjectOfType<PlayerController>();
    for (Image* image : GetComponentsInChildren<Image>()) allImages.emplace_back(image);
    for (Button* b : GetComponentsInChildren<Button>()) buttons.emplace_back(b);
}

void ButtonInfo::OnEnable() {
    PlayerController::CheckButtons.Subscribe(this, &ButtonInfo::CheckButtonAvailability);
    PlayerController::ButtonCommand.Subscribe(this, &ButtonInfo::DisableButton);
}

void ButtonInfo::OnDisable() {
    PlayerController::CheckButtons.Unsubscribe(this, &ButtonInfo::CheckButtonAvailability);
    PlayerController::ButtonCommand.Unsubscribe(this, &ButtonInfo::DisableButton);
}

void ButtonInfo::CheckButtonAvailability() {
    if (enableState.empty()) return;
    // A HUD made before the player finds it on the first state entry.
    if (!playerController) playerController = world().FindObjectOfType<PlayerController>();
    // Still no player: the button keeps its present look.
    if (!playerController) return;
    const bool usable =
        std::find(enableState.begin(), enableState.end(), playerController->state) != enableState.end();
    // Overrides earlier commands: a button hidden by DISABLE reappears here once the player's
    // state is a listed one.
    SetVisible(usable);
    SetInteractable(usable);
}

void ButtonInfo::DisableButton(GameObject* button, ButtonCommand command) {
    // Compares object identity, so a command naming a child object is ignored even though that
    // child's widgets were collected.
    if (button != &gameObject()) return;
    switch (command) {
    case ButtonCommand::INTERACTABLE: SetInteractable(true); break;
    case ButtonCommand::NOTINTERACTABLE: SetInteractable(false); break;
    case ButtonCommand::DISABLE: SetVisible(false); break;
    case ButtonCommand::ENABLE: SetVisible(true); break;
    }
}

// Switches images rather than the object, whose deactivation would run OnDisable and drop the
// subscriptions that can show it again.
void ButtonInfo::SetVisible(bool visible) {
    for (const Ref<Image>& image : allImages)
        if (image) image->SetEnabled(visible);
}

void ButtonInfo::SetInteractable(bool interactable) {
    for (const Ref<Button>& b : buttons)
        if (b) b->SetInteractable(interactable);
}

} // namespace hp
