#pragma once
// ButtonInfo: the player-state side of an on-screen button. On entry to every player state it makes the
// button visible and pressable when the state is one it is listed for, hidden and greyed out otherwise;
// and it obeys the ButtonCommand notifications addressed to its own object. An empty list leaves the
// button to the commands alone.
//
// Visible means every collected image is enabled; interactable means every collected button takes
// presses. Both are collected once, at creation, from this object and its active children.

#include "platform/content/Registry.h"
#include "platform/object/Ref.h"
#include "player/ButtonCommand.h"
#include "player/PlayerState.h"

#include <vector>

namespace hp {

class Button;
class GameObject;
class Image;
class PlayerController;

class ButtonInfo : public Component {
    HP_COMPONENT(ButtonInfo)
public:
    /// CheckButtons: usable in the listed states, hidden and greyed out in all others.
    void CheckButtonAvailability();
    /// ButtonCommand: obeys only commands addressed to this object.
    void DisableButton(GameObject* button, ButtonCommand command);

    /// Finds the player and collects the images and buttons.
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    // Fields in declared order.
    std::vector<Ref<Image>> allImages;
    std::vector<Ref<Button>> buttons;
    std::vector<PlayerState> enableState;   ///< where the button is usable; set in the level
    Ref<PlayerController> playerController; ///< found in the scene at creation

private:
    void SetVisible(bool visible);
    void SetInteractable(bool interactable);
};

} // namespace hp
