#include "platform/packages/ActionButton.h"

#include "platform/app/Log.h"
#include "platform/input/Input.h"
#include "platform/object/Transform.h"
#include "platform/ui/UI.h"

namespace hp {

HP_REGISTER(ActionButton) {
    type.Field("button", &ActionButton::button);
    type.Field("label", &ActionButton::label);
    type.Field("keyboard", &ActionButton::keyboard);
    type.Method("Press", &ActionButton::Press);
}

void ActionButton::Awake() {
    offers_ = &ActionOffers::Of(world());
    if (!button) button = GetComponentInChildren<Button>(true);
    if (!button) {
        Log::Warning("ActionButton on \"" + gameObject().name + "\" has no button; only the keyboard works");
        return;
    }
    if (!label) label = button->GetComponentInChildren<Text>(true);
    // Hiding the object this component lives on would stop it from ever showing the button again.
    ownObject_ = transform().IsChildOf(button->transform());
    if (ownObject_)
        Log::Warning("ActionButton on \"" + gameObject().name +
                     "\" sits on its own button; put it on the button's parent so that it can hide it");
}

void ActionButton::OnEnable() {
    if (Button* b = button.get()) {
        clickListener_ = b->onClick.AddListener([this] { Press(); });
        listenedTo_ = b;
    }
    Refresh(true);
}

void ActionButton::OnDisable() {
    if (Button* b = listenedTo_.get()) b->onClick.RemoveListener(clickListener_);
    listenedTo_.reset();
    clickListener_ = 0;
}

ActionTrigger* ActionButton::offered() const { return offers_ ? offers_->current() : nullptr; }

void ActionButton::Press() {
    if (ActionTrigger* trigger = offered()) trigger->StartAction();
    Refresh(false);
}

void ActionButton::Update() {
    Refresh(false);
    // A press edge, not the key's state: a tap let go before this frame ran still counts, and a key held
    // since before the button appeared does not.
    const bool pressed = keyboard && Input::GetActionDown(InputAction::Use);
    if (pressed && offered() && (!button || button->IsInteractable())) Press();
}

void ActionButton::Refresh(bool force) {
    ActionTrigger* offer = offered();
    const bool changed = force || hasShown_ != (offer != nullptr) || shown_.get() != offer;
    if (offer && label && label->text != offer->actionName) label->text = offer->actionName;
    if (!changed) return;
    shown_ = offer;
    hasShown_ = offer != nullptr;
    Show(offer != nullptr);
}

void ActionButton::Show(bool shown) {
    Button* b = button.get();
    if (!b) return;
    if (ownObject_)
        b->SetInteractable(shown);
    else
        b->gameObject().SetActive(shown);
}

} // namespace hp
