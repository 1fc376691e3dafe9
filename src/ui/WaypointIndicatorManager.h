#pragma once
// WaypointIndicatorManager: the level's off-screen indicators (arrows at the screen edge towards the
// targets) are collected 3 seconds after the first frame, once the level's targets are in place, and
// switched off; the level switches them on and off together with HandleIndicators.

#include "platform/content/Registry.h"
#include "platform/object/Component.h"
#include "platform/object/Ref.h"

#include <vector>

namespace hp {

class WaypointIndicator;

class WaypointIndicatorManager : public Component {
    HP_COMPONENT(WaypointIndicatorManager)
public:
    std::vector<Ref<WaypointIndicator>> indicatorList; ///< filled 3 s after the first frame

    /// Switches every collected indicator on or off (bound in the level).
    void HandleIndicators(bool isEnable);
    /// Collects every active indicator of the scene, then switches them all off.
    void CollectIndicators();

    void Start() override;
};

} // namespace hp
