#pragma once
// PlayerState: what the player is doing, published on PlayerStateChanged and judged by every watcher's
// sight. Level data lists these values by name (the states in which a button is usable), so the
// numbering is fixed.

#include "platform/content/FieldCodec.h"

#include <cstdint>

namespace hp {

enum class PlayerState : std::int32_t {
    IDLE = 0,
    ATTACK = 1,
    TRAP = 2,
    THROW = 3,
    PICKUPBODY = 4,
    PUTDOWNBODY = 5,
    CARRYBODY = 6,
    CARRYBODYBAG = 7, ///< carrying a body bag or an acid barrel
    PERFORMSUSPICIOUSACTION = 8,
    LAUGHS = 9,
};

} // namespace hp
