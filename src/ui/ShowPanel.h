#pragma once
// ShowPanel: a button that opens a panel without code.

#include "platform/content/Registry.h"
#include "ui/PanelButton.h"
#include "ui/PanelShowBehaviour.h"

#include <string>

namespace hp {

class ShowPanel final : public PanelButton {
    HP_COMPONENT(ShowPanel)
public:
    std::string PanelId;
    PanelShowBehaviour Behaviour = PanelShowBehaviour::KEEP_PREVIOUS;

    void Show();

protected:
    void Clicked() override { Show(); }
};

} // namespace hp
