/*
 * Knocks out the character found at start when a collider tagged as a trap enters.
 */
#include "perception/TrapReaction.h"

#include "platform/app/Log.h"
#include "platform/object/GameObject.h"
#include "platform/physics/Physics.h"

namespace hp {

HP_REGISTER(TrapReaction) {}

void TrapReaction::Start() {
    character = GetComponentInParent<Character>();
    if (!character) Log::Warning("TrapReaction: " + gameObject().name + " has no Character to knock out");
}

void TrapReaction::OnTriggerEnter(Collider& other) {
    if (!other.CompareTag("Trap")) return;
    // Tested before the trap is put away, so without a character it stays in place.
    if (!character) return;
    character->SetUnconscious(true);
    other.gameObject().SetActive(false); // a trap works once
}

} // namespace hp
