/*
 * Gives each PlayerState value its text name; the pairs must match the header's numbers.
 */
#include "player/PlayerState.h"

namespace hp {

HP_ENUM(PlayerState, {"IDLE", 0}, {"ATTACK", 1}, {"TRAP", 2}, {"THROW", 3}, {"PICKUPBODY", 4},
        {"PUTDOWNBODY", 5}, {"CARRYBODY", 6}, {"CARRYBODYBAG", 7}, {"PERFORMSUSPICIOUSACTION", 8},
        {"LAUGHS", 9});

} // namespace hp
