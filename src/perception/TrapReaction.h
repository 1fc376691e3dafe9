#pragma once
// TrapReaction: knocks a character out when it walks into one of the player's traps. It sits on the
// character (or on a part of it) with a trigger collider; a trap is anything tagged "Trap", and it works
// once: it is put away when it catches someone.
//
// A knocked-out character stays so for good: it no longer follows its timetable nor reacts to mild
// suspicion, but it still sees, and still reacts to crimes.

#include "npc/Character.h"
#include "platform/content/Registry.h"
#include "platform/object/Component.h"
#include "platform/object/Ref.h"

namespace hp {

class TrapReaction : public Component {
    HP_COMPONENT(TrapReaction)
public:
    /// Finds the character among this object and its parents.
    void Start() override;
    void OnTriggerEnter(Collider& other) override;

    Ref<Character> character;
};

} // namespace hp
