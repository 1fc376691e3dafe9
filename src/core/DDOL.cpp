/*
 * Asks the world, from Start, to keep this object across scene loads.
 */
#include "core/DDOL.h"

#include "platform/object/World.h"

namespace hp {

HP_REGISTER(DDOL) {}

void DDOL::Start() { world().DontDestroyOnLoad(gameObject()); }

} // namespace hp
