/*
 * Keeps the number of targets left from three EventManager channels and rewrites the HUD text
 * after each change. AddTarget raises the count, TargetDied lowers it for targets only, and
 * Refresh passes the result through the static Objective, which depends on nothing but its
 * arguments.
 */
#include "ui/ObjectiveLine.h"

#include "core/EventManager.h"
#include "npc/Character.h"
#include "platform/object/GameObject.h"
#include "platform/ui/Graphic.h"

namespace hp {

HP_REGISTER(ObjectiveLine) {
    type.Field("objectiveText", &ObjectiveLine::objectiveText);
    type.Field("targets", &ObjectiveLine::targets);
    type.Field("announced", &ObjectiveLine::announced);
}

std::string ObjectiveLine::Objective(int targetsLeft, bool announced) {
    // Two lines that the HUD's corner holds, broken where the sentence breaks.
    if (!announced) return "Deal with the day's targets,\nleave no evidence";
    if (targetsLeft <= 0) return "Targets dealt with:\nleave no evidence";
    // A count of 1 gives "Deal with 1 target", 3 gives "Deal with 3 targets".
    return "Deal with " + std::to_string(targetsLeft) + (targetsLeft == 1 ? " target" : " targets") +
           ",\nleave no evidence";
}

void ObjectiveLine::OnEnable() {
    EventManager::AddTarget.Subscribe(this, &ObjectiveLine::AddTarget);
    EventManager::EnemyKilled.Subscribe(this, &ObjectiveLine::TargetDied);
    EventManager::EnemyAccidentDeath.Subscribe(this, &ObjectiveLine::TargetDied);
    Refresh();
}

// Names the same object and method pairs as OnEnable; a channel added there needs its counterpart
// here.
void ObjectiveLine::OnDisable() {
    EventManager::AddTarget.Unsubscribe(this, &ObjectiveLine::AddTarget);
    EventManager::EnemyKilled.Unsubscribe(this, &ObjectiveLine::TargetDied);
    EventManager::EnemyAccidentDeath.Unsubscribe(this, &ObjectiveLine::TargetDied);
}

void ObjectiveLine::AddTarget() {
    ++targets;
    // Tells a count of 0 before the first target apart from 0 after the last one, which need
    // different lines.
    announced = true;
    Refresh();
}

void ObjectiveLine::TargetDied(GameObject* character) {
    // Every death carries the character's object; a bystander's changes nothing here.
    const Character* c = character ? character->GetComponent<Character>() : nullptr;
    if (!c || !c->isTarget) return;
    --targets;
    Refresh();
}

void ObjectiveLine::Refresh() {
    if (Text* t = objectiveText.get()) t->text = Objective(targets, announced);
}

} // namespace hp
