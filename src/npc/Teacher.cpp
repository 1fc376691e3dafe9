#include "npc/Teacher.h"

namespace hp {

HP_REGISTER(Teacher) { type.Base<Character>(); }

} // namespace hp
