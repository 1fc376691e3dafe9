#include "npc/Student.h"

namespace hp {

HP_REGISTER(Student) { type.Base<Character>(); }

} // namespace hp
