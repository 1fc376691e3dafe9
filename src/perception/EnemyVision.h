#pragma once
// EnemyVision: the sight of a watcher (every student, teacher and the maid), in its student or teacher
// form; the character's agent fetches it when it is created. What its cone relies on is declared here:
// the eye the cone is placed at, the notifications a student cone listens to and the sight's tick. The
// sight tick, the test and what a sight means are built on it with the rest of perception.

#include "core/Channel.h"
#include "platform/object/Component.h"
#include "platform/object/Ref.h"

namespace hp {

class Transform;

class EnemyVision : public Component {
public:
    Ref<Transform> eye; ///< point the watcher sees from; the watcher's own position when absent

    Channel<> onSeeCrime;      ///< the player is seen committing a crime outside the near range
    Channel<> onDontSee;       ///< a tick that sees no target
    Channel<> onCrimeDetected; ///< never raised
    Channel<> onSeeBody;       ///< a corpse is seen outside the near range

    float waitProcessVision = 0.025f; ///< sight tick, seconds of game time
};

} // namespace hp
