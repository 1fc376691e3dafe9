#pragma once
// The pause button and its way back: PauseGame stops game time (time scale 0) when its button is
// clicked; UnpauseGame, bound to the pause panel's button, closes the panel and lets time run again.

#include "platform/content/Registry.h"
#include "ui/PanelButton.h"

namespace hp {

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

} // namespace hp
