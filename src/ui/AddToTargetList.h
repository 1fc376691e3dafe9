#pragma once
// AddToTargetList: puts its character on the player's list of attack targets on its first frame (for
// characters the list does not take up by their "Enemy" tag).

#include "platform/content/Registry.h"
#include "platform/object/Component.h"
#include "platform/object/Ref.h"

namespace hp {

class Targeter;

class AddToTargetList : public Component {
    HP_COMPONENT(AddToTargetList)
public:
    Ref<Targeter> targeter; ///< the scene's, found on the first frame

    void Start() override;
};

} // namespace hp
