#pragma once
// EnemyVision: the sight of a watcher (every student, teacher and the maid), in its student or teacher
// form; the character's agent fetches it when it is created. For now only the type exists: the sight
// tick, the cone and what a sight means are built on it with the rest of perception.

#include "platform/object/Component.h"

namespace hp {

class EnemyVision : public Component {};

} // namespace hp
