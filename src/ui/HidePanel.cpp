/*
 * Passes a click on its button to PanelManager, which takes off the top panel, and logs a warning
 * when there is no manager.
 */
#include "ui/HidePanel.h"

#include "platform/app/Log.h"
#include "platform/object/GameObject.h"
#include "ui/PanelManager.h"

namespace hp {

HP_REGISTER(HidePanel) { type.Method("Hide", &HidePanel::Hide); }

void HidePanel::Hide() {
    if (PanelManager* panels = PanelManager::Instance())
        panels->HideLastPanel();
    else
        Log::Warning("HidePanel on \"" + gameObject().name + "\": there is no PanelManager in the scene");
}

} // namespace hp
