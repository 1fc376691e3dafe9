/*
 * Switches whole groups of characters on or off by chance. Start finds the Targeter and schedules
 * ChooseGroups, which passes each group to Choose. Without a Targeter the groups are still drawn,
 * and only the removal from its list is skipped.
 */
#include "appearance/RandomCharacters.h"

#include "platform/app/Log.h"
#include "platform/app/Random.h"
#include "platform/object/World.h"
#include "player/Targeter.h"

namespace hp {

HP_REGISTER(RandomCharacters) {
    type.Field("group_0", &RandomCharacters::group_0);
    type.Field("group_1", &RandomCharacters::group_1);
    type.Field("group_2", &RandomCharacters::group_2);
    type.Field("group_3", &RandomCharacters::group_3);
    type.Field("group_4", &RandomCharacters::group_4);
    type.Method("ChooseGroups", &RandomCharacters::ChooseGroups);
}

void RandomCharacters::Start() {
    targeter = world().FindObjectOfType<Targeter>();
    if (!targeter) Log::Warning("RandomCharacters: there is no Targeter in the scene");
    Invoke("ChooseGroups", 4.f);
}

void RandomCharacters::ChooseGroups() {
    for (const auto* group : {&group_0, &group_1, &group_2, &group_3, &group_4}) Choose(*group);
}

void RandomCharacters::Choose(const std::vector<Ref<GameObject>>& group) {
    // The upper bound is exclusive, so the draw is 0 or 1, and 0 means present. It is made once,
    // before the loop, so that a group stays together.
    const bool present = Random::Range(0, 2) == 0;
    for (const Ref<GameObject>& member : group) {
        GameObject* character = member.get();
        if (!character) continue;
        character->SetActive(present);
        if (!present)
            if (Targeter* t = targeter.get()) t->RemoveTargetFromList(character);
    }
}

} // namespace hp
