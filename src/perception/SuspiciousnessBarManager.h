#pragma once
// SuspiciousnessBarManager: the suspicion meter. While some watcher reacts to the player's mildly
// suspicious behaviour (PlayerActSuspicious true) the bar is shown and fills by 0.03 per second of game
// time, so 33 1/3 s of such reactions over the whole level fill it; otherwise it is hidden and keeps its
// value. It never drains. A full bar ends the level (CallGameOver), on every frame a watcher reacts.

#include "platform/content/Registry.h"
#include "platform/object/Component.h"
#include "platform/object/Ref.h"
#include "platform/ui/UI.h"

namespace hp {

class SuspiciousnessBarManager : public Component {
    HP_COMPONENT(SuspiciousnessBarManager)
public:
    // Fields in declared order.
    Ref<Slider> progressBar;         ///< the meter, value 0 to 1: the suspicion gathered; set in the level
    bool playerActSuspicius = false; ///< last value heard on PlayerActSuspicious

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    void SetPlayerActSuspicius(bool value) { playerActSuspicius = value; }
};

} // namespace hp
