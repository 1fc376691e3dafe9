#pragma once
// Targeter: the characters the player may attack, and which of them stands nearest. The list is filled
// 3 s after the level starts with every object tagged "Enemy", grows by one for each AddToTargetList,
// and loses a character at each murder (EnemyKilled). A character that dies by accident stays listed.

#include "platform/content/Registry.h"
#include "platform/object/Ref.h"

#include <vector>

namespace hp {

class GameObject;

class Targeter : public Component {
    HP_COMPONENT(Targeter)
public:
    std::vector<Ref<GameObject>> targetLst; ///< the characters that may be attacked, in the order listed

    /// Lists every object tagged "Enemy" (3 s after the first frame).
    void DelayStart();
    /// Appends `target`, also when it is already listed.
    void AddTargetToList(GameObject* target);
    /// Removes the first entry that is `target`; nothing when it is not listed.
    void RemoveTargetFromList(GameObject* target);
    /// The listed character nearest to this object (squared distance, over three axes), the first listed
    /// on a tie; none for an empty list. There is no maximum range.
    GameObject* GetClosestEnemy() const;

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
};

} // namespace hp
