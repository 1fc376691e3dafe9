#pragma once
// The on-screen buttons through which the player attacks, dismembers a body and puts down what is
// carried. A button never calls the player: it raises its own static notification, which the
// PlayerController hears. The player's state machine shows, hides, greys out and enables the buttons in
// return (ButtonInfo, on the same object as AttackButton and DismemberBodyButton).

#include "core/Channel.h"
#include "core/Singleton.h"
#include "platform/content/Registry.h"
#include "platform/object/Ref.h"

#include <string>

namespace hp {

class GameObject;
class Image;
class PlayerController;

class AttackButton : public Singleton<AttackButton> {
    HP_COMPONENT(AttackButton)
public:
    /// The attack button was pressed.
    static inline Channel<> AttackButtonPressed;

    /// Bound in the level to the button's press.
    void DoAttack();
    /// Any weapon pick-up turns the button's face into the weapon icon; the index is not used.
    void SetWeaponIndex(int index);

    void OnEnable() override;
    void OnDisable() override;
    /// Takes the image on the face's own object.
    void Start() override;

    // Fields in declared order.
    std::string weapon;       ///< the weapon icon's sprite name
    Ref<Image> attackButton;  ///< the button's face
};

class DismemberBodyButton : public Singleton<DismemberBodyButton> {
    HP_COMPONENT(DismemberBodyButton)
public:
    /// Bound in the level to the press: the "FadeDismemberment" panel cuts the body up under a fade.
    void OnButtonPressDown();
    /// ActivateDisposeButton: false hides `button`; true shows it only while the tools or the acid are
    /// held, and otherwise leaves it as it is.
    void EnableButton(bool isEnabled);
    /// The tool badges: each tool shows its own badge and hides the others. The tools and the acid also
    /// put their icon on the button; the spade leaves the icon as it was.
    void GetTools();
    void GetAcid();
    void GetSpade();

    void OnEnable() override;
    void OnDisable() override;
    /// Finds the player.
    void Start() override;

    // Fields in declared order.
    Ref<PlayerController> playerController; ///< found in the scene on the first frame
    Ref<GameObject> button;                 ///< the button itself, a child of this object
    Ref<Image> spadeIcon;                   ///< badges: shown and hidden by their objects
    Ref<Image> toolsIcon;
    Ref<Image> acidIcon;
    Ref<Image> dismembermentBodyIcon; ///< the button's main icon

private:
    static void ShowBadge(Image* badge, bool shown);
};

class PutDownBodyButton : public Singleton<PutDownBodyButton> {
    HP_COMPONENT(PutDownBodyButton)
public:
    static inline Channel<> PutDownBodyButtonPressed;
    /// Bound in the level to the button's press.
    void DoPutDownBody();
};

class PutDownBagButton : public Singleton<PutDownBagButton> {
    HP_COMPONENT(PutDownBagButton)
public:
    /// Also heard while carrying an acid barrel, which reports CARRYBODYBAG too.
    static inline Channel<> PutDownBodyBagAction;
    /// Bound in the level to the button's press.
    void DoPutDownBodyBag();
};

} // namespace hp
