#pragma once
// RandomCharacters: which groups of the level's characters take part today. Four seconds after the first
// frame each of the five groups is, with an even chance and independently of the others, either all
// present (activated) or all away (deactivated and taken off the player's list of attack targets).

#include "platform/content/Registry.h"
#include "platform/object/Component.h"
#include "platform/object/Ref.h"

#include <vector>

namespace hp {

class Targeter;

class RandomCharacters : public Component {
    HP_COMPONENT(RandomCharacters)
public:
    std::vector<Ref<GameObject>> group_0, group_1, group_2, group_3, group_4; ///< set in the level
    Ref<Targeter> targeter; ///< the player's, found on the first frame

    /// Draws each group's presence.
    void ChooseGroups();
    void Start() override;

private:
    void Choose(const std::vector<Ref<GameObject>>& group);
};

} // namespace hp
