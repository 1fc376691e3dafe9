#pragma once
// PickUpToast: a short line on the HUD for each thing the player takes (a weapon, the tools, the acid,
// the spade, a key), shown for `duration` seconds of game time; a new pick-up replaces the line at once.

#include "platform/content/Registry.h"
#include "platform/object/Component.h"
#include "platform/object/Ref.h"

#include <string>
#include <vector>

namespace hp {

class GameObject;
class Text;

class PickUpToast final : public Component {
    HP_COMPONENT(PickUpToast)
public:
    Ref<GameObject> toast; ///< the line's backing, shown and hidden; set in the HUD
    Ref<Text> toastText;   ///< the line
    float duration = 2.5f; ///< seconds of game time on the screen
    /// The weapons by their index in the player's list.
    std::vector<std::string> weaponNames{"knife", "baseball bat", "hammer"};

    /// Shows `line`; the line that was on goes.
    void Show(const std::string& line);
    void HideToast();

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

    // --- channel handlers ---
    void WeaponPickedUp(int index);
    void ToolsPickedUp();
    void AcidPickedUp();
    void SpadePickedUp();
    void KeyPickedUp(int index);
};

} // namespace hp
