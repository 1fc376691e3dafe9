#pragma once
// The pause button and its way back: PauseGame stops game time (time scale 0) when its button is
// clicked; UnpauseGame, bound to the pause panel's button, closes the panel and lets time run again.
// PauseKeys, beside the pause button, does both from the keyboard and the gamepad.

#include "platform/content/Registry.h"
#include "platform/object/Ref.h"
#include "ui/PanelButton.h"

#include <string>

namespace hp {

class Button;

class PauseGame final : public PanelButton {
    HP_COMPONENT(PauseGame)
public:
    /// Global time scale 0.
    void Pause();

protected:
    void Clicked() override { Pause(); }
};

class UnpauseGame final : public Component {
    HP_COMPONENT(UnpauseGame)
public:
    /// Hides the last panel, sets the time scale back to 1 and plays "ButtonSound".
    void Unpause();
};

/// Escape, P and the gamepad's Start on the pause button's object. With no panel showing they press the
/// pause button (which pauses and opens the pause menu); with the pause menu on top they resume; with a
/// page opened from the pause menu on top (the settings) they close it, back to the menu. Any other
/// panel (victory, game over, the skip prompt, the fades) keeps the keys from pausing over it.
class PauseKeys final : public Component {
    HP_COMPONENT(PauseKeys)
public:
    std::string pausePanel = "PausePanel"; ///< the id the pause button opens

    /// What one press of the keys does, as above.
    void Toggle();

    /// Takes the button on its own object.
    void Start() override;
    void Update() override;

private:
    Ref<Button> button_;
};

} // namespace hp
