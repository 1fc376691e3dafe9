/*
 * Asks the PanelManager to open the panel given by PanelId in the way Behaviour sets, on a click
 * or a call by name; without a manager it only logs.
 */
#include "ui/ShowPanel.h"

#include "platform/app/Log.h"
#include "platform/object/GameObject.h"
#include "ui/PanelManager.h"

namespace hp {

HP_REGISTER(ShowPanel) {
    type.Field("PanelId", &ShowPanel::PanelId);
    type.Field("Behaviour", &ShowPanel::Behaviour);
    type.Method("Show", &ShowPanel::Show);
}

void ShowPanel::Show() {
    if (PanelManager* panels = PanelManager::Instance())
        panels->ShowPanel(PanelId, Behaviour);
    else
        Log::Warning("ShowPanel on \"" + gameObject().name + "\": there is no PanelManager in the scene");
}

} // namespace hp
