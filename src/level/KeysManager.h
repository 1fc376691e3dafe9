#pragma once
// KeysManager: which of the level's two keys the player has picked up. Keys stay picked up for the
// level; each pick-up plays "PickUpSound".

#include "platform/content/Registry.h"
#include "platform/object/Component.h"

#include <array>

namespace hp {

class KeysManager : public Component {
    HP_COMPONENT(KeysManager)
public:
    std::array<bool, 2> keyArray{}; ///< key 0 and key 1: held by the player

    /// The player picked up key `index` (KeyPickedUp); an index other than 0 or 1 is refused.
    void KeyPickedUp(int index);
    /// Whether the player holds key `index`; false for an index other than 0 or 1.
    bool HasKey(int index) const;

    void OnEnable() override;
    void OnDisable() override;
};

} // namespace hp
