#pragma once
// CharacterAssembler: one of the four ways a character model is dressed (costume, hat, hair colour, eye
// colour). It is a plain object that CharacterPreview makes once, with one constructor per role; each
// constructor keeps only what its role needs. The lists are the preview's own, held by pointer: the
// assembler lives inside its CharacterPreview and never outlives it.

#include "platform/object/Ref.h"

#include <memory>
#include <string>
#include <vector>

namespace hp {

class Animator;
class GameObject;
class Material;
class SkinnedMeshRenderer;

class CharacterAssembler {
public:
    using Objects = std::vector<Ref<GameObject>>;
    using Meshes = std::vector<Ref<SkinnedMeshRenderer>>;
    using Materials = std::vector<std::shared_ptr<Material>>;
    using Avatars = std::vector<std::string>;

    /// Costumes.
    CharacterAssembler(const Objects& playersCostumes, GameObject* player, const Objects& hatsHolderPos,
                       GameObject* hatsHolder, const Avatars& avatars, Animator* anim, GameObject* costumesHolder);
    /// Hats.
    CharacterAssembler(const Objects& hats, const Objects& hatsHolderPos, GameObject* hatsHolder);
    /// Hair colours.
    CharacterAssembler(const Materials& hairMat, const Meshes& modelsList);
    /// Eye colours.
    CharacterAssembler(const Meshes& modelsList, const Materials& eyesMat);

    /// Wears costume `costumeIndex`: that model active under the character's root, every other one parked
    /// inactive under the costumes' holder, local poses kept; the shared animator takes the costume's
    /// avatar and starts afresh. An index outside the list changes nothing (with a warning).
    void AssembleCostume(int costumeIndex);
    /// Puts hat `hatIndex` on the hat anchor of the costume on show and parks every other hat.
    void AssembleHat(int hatIndex);
    /// Swaps every material whose name contains "hair" on the costume on show; an index outside the
    /// list changes nothing.
    void AssembleHairColor(int hairIndex);
    /// Likewise every material whose name contains "face" or "eyes".
    void AssembleEyesColor(int eyesIndex);

private:
    Ref<Animator> anim;
    Ref<GameObject> player;
    const Meshes* modelsList = nullptr;
    Ref<GameObject> costumesHolder;
    const Objects* playersCostumes = nullptr;
    const Objects* hatsHolderPos = nullptr;
    Ref<GameObject> hatsHolder;
    const Objects* hats = nullptr;
    int hatIndex = 0;
    const Materials* hairMat = nullptr;
    int hairIndex = 0;
    const Materials* eyesMat = nullptr;
    int eyesIndex = 0;
    const Avatars* avatars = nullptr;
};

} // namespace hp
