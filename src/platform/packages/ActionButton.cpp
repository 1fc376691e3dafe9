#include "platform/packages/ActionButton.h"

#include "platform/app/Log.h"
#include "platform/input/Input.h"
#include "platform/object/Transform.h"
#include "platform/time/Time.h"
#include "platform/ui/EventSystem.h"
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
    // The Use keys press it already; as a menu's widget too, one key would press it twice.
    if (keyboard) button->navigable = false;
    // Hiding the object this component lives on would stop it from ever showing the button again.
    ownObject_ = transform().IsChildOf(button->transform());
    if (ownObject_)
        Log::Warning("ActionButton on \"" + gameObject().name +
                     "\" sits on its own button; put it on the button's parent so that it can hide it");
}

void ActionButton::OnEnable() {
    if (Button* b = button.get()) {
        clickListener_ = b->onClick.AddListener([this] {
            if (!holdToAct) Press(); // held, the press went down long before the click
        });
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
    if (holdToAct) {
        UpdateHeld();
        return;
    }
    // A press edge, not the key's state: a tap let go before this frame ran still counts, and a key held
    // since before the button appeared does not.
    // Paused, the keys work the menu in front, not the game behind it.
    const bool pressed = keyboard && Time::timeScale() > 0.f && Input::GetActionDown(InputAction::Use);
    if (pressed && offered() && (!button || button->IsInteractable())) Press();
}

void ActionButton::UpdateHeld() {
    // The button goes while its action runs, so a pointer holds on as long as it stays down.
    const bool pressedNow = button && button->pressed();
    const bool keyHeld = keyboard && Time::timeScale() > 0.f && Input::GetAction(InputAction::Use);
    const bool pointerHeld = held_ ? EventSystem::Of(world()).AnyPointerDown() : pressedNow;
    const bool held = keyHeld || pointerHeld;
    const bool wentDown = (keyHeld && Input::GetActionDown(InputAction::Use)) || (pressedNow && !holding_);
    holding_ = pressedNow;
    if (!held_ && wentDown && offered() && (!button || button->IsInteractable())) {
        held_ = offered();
        Press();
        return;
    }
    // a tap let go before this frame ran starts nothing lasting: it is let go as well
    if (ActionTrigger* running = held_.get(); running && !held) {
        if (running->isRunning()) running->Cancel();
        held_.reset();
    }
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
