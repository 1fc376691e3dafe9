#pragma once
// FitInScreen: keeps a window whole on the screen. When its rectangle (at local scale 1) would be larger
// than its parent's, less a margin, it is scaled down about its pivot until it fits; otherwise it stands
// at scale 1. A large UI scale (EventSystem::uiScale) thus grows the HUD's corners freely while a menu's
// window grows only as far as the screen lets it. Every frame, after the rest, paused or not.

#include "platform/content/Registry.h"
#include "platform/object/Component.h"

namespace hp {

class FitInScreen final : public Component {
    HP_COMPONENT(FitInScreen)
public:
    float margin = 0.02f; ///< share of the parent's size kept clear on every side, 0..0.4

    void LateUpdate() override;
};

} // namespace hp
