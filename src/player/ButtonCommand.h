#pragma once
// ButtonCommand: what the player's state machine tells one on-screen button (PlayerController's
// ButtonCommand notification). Visibility and interactability are independent: a button can be shown and
// greyed out.

#include "platform/content/FieldCodec.h"

#include <cstdint>

namespace hp {

enum class ButtonCommand : std::int32_t {
    INTERACTABLE = 0,    ///< accepts presses
    NOTINTERACTABLE = 1, ///< greyed out
    DISABLE = 2,         ///< hidden
    ENABLE = 3,          ///< shown
};

} // namespace hp
