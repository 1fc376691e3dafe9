/*
 * Gathers the active indicators by a named timer and then switches them as a group. Until the
 * timer fires the list is empty and HandleIndicators changes nothing; afterwards each Ref is
 * checked before use.
 */
#include "ui/WaypointIndicatorManager.h"

#include "platform/object/World.h"
#include "platform/packages/WaypointIndicator.h"

namespace hp {

HP_REGISTER(WaypointIndicatorManager) {
    type.Method("HandleIndicators", &WaypointIndicatorManager::HandleIndicators);
    type.Method("CollectIndicators", &WaypointIndicatorManager::CollectIndicators);
}

void WaypointIndicatorManager::Start() { Invoke("CollectIndicators", 3.f); }

void WaypointIndicatorManager::CollectIndicators() {
    // Emptied first, so that another call by name does not list an indicator twice.
    indicatorList.clear();
    for (WaypointIndicator* indicator : world().FindObjectsOfType<WaypointIndicator>())
        if (indicator->isActiveAndEnabled()) indicatorList.emplace_back(indicator);
    HandleIndicators(false);
}

void WaypointIndicatorManager::HandleIndicators(bool isEnable) {
    for (const Ref<WaypointIndicator>& indicator : indicatorList)
        if (WaypointIndicator* i = indicator.get()) i->SetEnabled(isEnable);
}

} // namespace hp
