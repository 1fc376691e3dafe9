#pragma once
// The generic action button of the HUD: shown, with the action's name on it, while an action trigger
// (ActionTrigger.h) offers its action to the player, hidden otherwise; a click on it, or a press of the
// keys bound to Use (Space or Return unless rebound) or of the gamepad's South button, starts the offered
// action. With several offers it shows the latest one.
//
// It lives on an object that stays active (the HUD panel) and shows and hides the button's own object,
// which is a child of it. It changes the button only when the offer changes, so a HUD that hides its
// controls meanwhile (the player locked in an animation) keeps them hidden; the keys act only while the
// button could be clicked, once per press.

#include "platform/content/Registry.h"
#include "platform/packages/ActionTrigger.h"

namespace hp {

class Button;
class Text;

class ActionButton : public Component {
    HP_COMPONENT(ActionButton)
public:
    /// The button shown while an action is offered; the first Button below this object when empty.
    Ref<Button> button;
    /// Shows the offered action's name; the first Text under the button when empty.
    Ref<Text> label;
    bool keyboard = true; ///< the Use keys and the gamepad's South button press the button too
    /// Held actions: the action starts when the button or a Use key goes down and is broken off when it is
    /// let go before the action is done (for players who hold rather than tap). Off: a tap starts it.
    bool holdToAct = false;

    /// The action a press starts now, or null.
    ActionTrigger* offered() const;
    /// Starts the offered action (what a click does); nothing when none is offered.
    void Press();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    /// The held mode's frame: start on the press, break off on the release.
    void UpdateHeld();
    Ref<ActionTrigger> held_; ///< the action started by the hold going on
    bool holding_ = false;
    /// Brings the button in line with the offer when it has changed since the last time (or `force`).
    void Refresh(bool force);
    void Show(bool shown);

    ActionOffers* offers_ = nullptr; ///< the world's; systems outlive components
    Ref<ActionTrigger> shown_;       ///< the offer the button shows, empty when hidden
    bool hasShown_ = false;          ///< `shown_` names a trigger (it may have gone since)
    bool ownObject_ = false;         ///< the button sits on this object or above it: greyed out, never hidden
    int clickListener_ = 0;
    Ref<Button> listenedTo_;
};

} // namespace hp
