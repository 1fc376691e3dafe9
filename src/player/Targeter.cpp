/*
 * Keeps a list of references to attackable objects and searches it for the nearest one. Objects
 * come in from the delayed tag search and from AddTargetToList, and leave through the EnemyKilled
 * subscription, which OnEnable makes and OnDisable ends. The search changes nothing, so entries
 * whose object is gone stay in the list and are passed over.
 */
#include "player/Targeter.h"

#include "core/EventManager.h"
#include "platform/object/GameObject.h"
#include "platform/object/Transform.h"
#include "platform/object/World.h"

#include <algorithm>
#include <limits>

namespace hp {

HP_REGISTER(Targeter) {
    type.Field("targetLst", &Targeter::targetLst);
    type.Method("DelayStart", &Targeter::DelayStart);
    type.Method("AddTargetToList", &Targeter::AddTargetToList);
    type.Method("RemoveTargetFromList", &Targeter::RemoveTargetFromList);
}

void Targeter::Start() {
    Invoke("DelayStart", 3.f); // the characters are listed 3 s into the level, once they all stand
}

void Targeter::OnEnable() { EventManager::EnemyKilled.Subscribe(this, &Targeter::RemoveTargetFromList); }

void Targeter::OnDisable() { EventManager::EnemyKilled.Unsubscribe(this, &Targeter::RemoveTargetFromList); }

void Targeter::DelayStart() {
    for (GameObject* enemy : world().FindGameObjectsWithTag("Enemy")) targetLst.emplace_back(enemy);
}

void Targeter::AddTargetToList(GameObject* target) { targetLst.emplace_back(target); }

void Targeter::RemoveTargetFromList(GameObject* target) {
    auto found = std::find_if(targetLst.begin(), targetLst.end(),
                              [target](const Ref<GameObject>& entry) { return entry.get() == target; });
    if (found != targetLst.end()) targetLst.erase(found);
}

GameObject* Targeter::GetClosestEnemy() const {
    GameObject* closest = nullptr;
    // Infinity lets the first live candidate win at any finite distance; with no live entry the
    // result stays null.
    float best = std::numeric_limits<float>::infinity();
    const Vector3 from = transform().position();
    for (const Ref<GameObject>& entry : targetLst) {
        // A character destroyed with its scene object is no longer there to be attacked.
        GameObject* candidate = entry.get();
        if (!candidate) continue;
        const float squared = math::SqrMagnitude(candidate->transform().position() - from);
        // Squares rank as the distances do, so no root is needed: offsets (3, 0, 4) and (0, 0, 6)
        // give 25 and 36, and the first wins.
        if (squared < best) {
            best = squared;
            closest = candidate;
        }
    }
    return closest;
}

} // namespace hp
