#pragma once
// What happens to the panel below when another is shown over it.

namespace hp {

enum class PanelShowBehaviour {
    KEEP_PREVIOUS = 0, ///< the panel below stays visible
    HIDE_PREVIOUS = 1, ///< the panel below is deactivated while the new one is on top
};

} // namespace hp
