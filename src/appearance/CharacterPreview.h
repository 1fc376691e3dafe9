#pragma once
// CharacterPreview: dresses a character model in a look made of four choices, each an index into a list
// set up on the model: a costume (a whole body of its own, with its own skeleton and avatar), a hair and
// an eye colour (materials swapped into the costume's body) and a hat (a model put on the costume's hat
// anchor). It sits on the shop's preview model in the menu and on the player in the levels, where it
// shows the equipped look (GameData's current...Index values); the shop's previews go to GameData's
// preview...Index values, which are never saved.
//
// The model is not ready for the first second of its life: a task started on the first frame waits 1 s,
// collects the costumes' avatars and bodies, makes the four assemblers and shows the equipped look.
//
// Content: every costume model is a child carrying an Animator with the costume's avatar (no controller:
// the model's own animator drives whichever costume is worn) and a HumanoidRig; the costume worn at the
// start sits under the model, the others inactive under `costumesHolder`. Each costume's hat anchor is an
// object the rig attaches to its "HatAnchor" bone. Hair materials are named with "hair", eye materials
// with "face" or "eyes", so that each swap finds them again.

#include "appearance/CharacterAssembler.h"
#include "platform/content/Registry.h"
#include "platform/object/Component.h"
#include "platform/object/Ref.h"
#include "platform/time/Task.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace hp {

class Animator;
class Material;
class SkinnedMeshRenderer;

class CharacterPreview : public Component {
    HP_COMPONENT(CharacterPreview)
public:
    // --- fields, in declared order ---
    std::vector<Ref<SkinnedMeshRenderer>> modelsList; ///< one body per costume; filled at start-up
    Ref<GameObject> costumesHolder;                   ///< parking place of the costumes not worn
    std::vector<Ref<GameObject>> playersCostumes;     ///< the costume models, by costume index
    std::vector<std::shared_ptr<Material>> hairMat;   ///< by hair-colour index
    std::vector<std::shared_ptr<Material>> eyesMat;   ///< by eye-colour index
    Ref<GameObject> hatsHolder;                       ///< parking place of the hats not worn
    std::vector<Ref<GameObject>> hats;                ///< the hat models, by hat index
    std::vector<Ref<GameObject>> hatsHolderPos;       ///< each costume's hat anchor, by costume index
    std::vector<std::string> avatars;                 ///< one per costume; filled at start-up
    Ref<Animator> anim;                               ///< the animator on this object; taken at start-up
    std::optional<CharacterAssembler> CostumeAssembler;
    std::optional<CharacterAssembler> EyesColorAssembler;
    std::optional<CharacterAssembler> HairColorAssembler;
    std::optional<CharacterAssembler> HatsAssembler;

    // --- the shop's previews (and, by the same name with Unlock, its equips) ---
    /// Shows costume `index` with the equipped hair colour, eye colour and hat.
    void PreviewCostume(int index);
    void UnlockCostume(int index) { PreviewCostume(index); }
    void PreviewHair(int index);
    void UnlockHair(int index) { PreviewHair(index); }
    void PreviewEyesColor(int index);
    void UnlockEyesColor(int index) { PreviewEyesColor(index); }
    void PreviewHat(int index);
    void UnlockHat(int index) { PreviewHat(index); }
    /// Shows the equipped look: costume, eye colour, hair colour and hat, in this order.
    void AssembleCharacter();

    /// The assemblers exist (a second after the first frame).
    bool isReady() const { return CostumeAssembler.has_value(); }

    void Start() override;

private:
    Task StartUp();
};

} // namespace hp
