#pragma once
// HidePanel: a button that closes the top panel without code.

#include "platform/content/Registry.h"
#include "ui/PanelButton.h"

namespace hp {

class HidePanel final : public PanelButton {
    HP_COMPONENT(HidePanel)
public:
    void Hide();

protected:
    void Clicked() override { Hide(); }
};

} // namespace hp
