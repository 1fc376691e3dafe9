/*
 * Dresses a model by switching listed objects on and off, moving them between parents and swapping
 * materials. Each constructor fills only the pointers of its role. Each Assemble method first
 * tests its own list, so a call made for another role stops there. Hats, hair and eyes find the
 * costume on show through GameData::previewCostumeIndex, so that index has to be set before they
 * run.
 */
#include "appearance/CharacterAssembler.h"

#include "persistence/GameData.h"
#include "platform/anim/Animator.h"
#include "platform/app/Log.h"
#include "platform/object/GameObject.h"
#include "platform/render/Material.h"
#include "platform/render/Renderers.h"

#include <cstddef>
#include <string_view>

namespace hp {
namespace {

// A null list counts as empty, so no index fits it. With three entries, 0 to 2 pass, while -1 and
// 3 fail.
template <class List> bool Holds(const List* list, int index) {
    return list && index >= 0 && static_cast<std::size_t>(index) < list->size();
}

Transform* TransformOf(const Ref<GameObject>& object) { return object ? &object->transform() : nullptr; }

/// Replaces, in the material list of the costume on show, every material whose name passes `matches`.
template <class Matches>
void SwapMaterials(const CharacterAssembler::Meshes* models, const std::shared_ptr<Material>& replacement,
                   Matches matches) {
    // The costume comes from GameData and not from the caller: only the body on show is repainted,
    // and a costume put on later needs its own swap.
    const int shown = GameData::previewCostumeIndex;
    if (!Holds(models, shown)) return;
    SkinnedMeshRenderer* mesh = (*models)[static_cast<std::size_t>(shown)].get();
    if (!mesh) return;
    // The edit is made on a copy that goes back whole, so materials that do not match keep their
    // slot and order.
    std::vector<std::shared_ptr<Material>> list = mesh->materials;
    for (std::shared_ptr<Material>& m : list)
        if (m && matches(std::string_view(m->name))) m = replacement;
    mesh->materials = std::move(list);
}

} // namespace

CharacterAssembler::CharacterAssembler(const Objects& playersCostumes_, GameObject* player_,
                                       const Objects& hatsHolderPos_, GameObject* hatsHolder_,
                                       const Avatars& avatars_, Animator* anim_, GameObject* costumesHolder_)
    : anim(anim_), player(player_), costumesHolder(costumesHolder_), playersCostumes(&playersCostumes_),
      hatsHolderPos(&hatsHolderPos_), hatsHolder(hatsHolder_), avatars(&avatars_) {}

CharacterAssembler::CharacterAssembler(const Objects& hats_, const Objects& hatsHolderPos_, GameObject* hatsHolder_)
    : hatsHolderPos(&hatsHolderPos_), hatsHolder(hatsHolder_), hats(&hats_) {}

// Only the argument order tells the hair and eye constructors apart: materials first means hair,
// meshes first means eyes. Swapped arguments still compile and pick the other role.
CharacterAssembler::CharacterAssembler(const Materials& hairMat_, const Meshes& modelsList_)
    : modelsList(&modelsList_), hairMat(&hairMat_) {}

CharacterAssembler::CharacterAssembler(const Meshes& modelsList_, const Materials& eyesMat_)
    : modelsList(&modelsList_), eyesMat(&eyesMat_) {}

void CharacterAssembler::AssembleCostume(int costumeIndex) {
    if (!Holds(playersCostumes, costumeIndex)) {
        Log::Warning("CharacterAssembler: there is no costume " + std::to_string(costumeIndex));
        return;
    }
    // One pass settles every costume, so the one worn before need not be remembered. With index 1
    // of three, costume 1 goes under `player` while 0 and 2 go under `costumesHolder`. Empty
    // entries are skipped but still count in the numbering.
    for (std::size_t k = 0; k < playersCostumes->size(); ++k) {
        GameObject* costume = (*playersCostumes)[k].get();
        if (!costume) continue;
        const bool worn = static_cast<int>(k) == costumeIndex;
        costume->SetActive(worn);
        costume->transform().SetParent(worn ? TransformOf(player) : TransformOf(costumesHolder), false);
    }
    // Rebind comes last, once the new body hangs under the player and its avatar is set. If
    // `avatars` is shorter than the costume list, the animator keeps its previous avatar but is
    // still rebound.
    if (Animator* animator = anim.get()) {
        if (Holds(avatars, costumeIndex)) animator->SetAvatar((*avatars)[static_cast<std::size_t>(costumeIndex)]);
        animator->Rebind();
    }
}

void CharacterAssembler::AssembleHat(int hatIndexToWear) {
    if (!Holds(hats, hatIndexToWear)) {
        Log::Warning("CharacterAssembler: there is no hat " + std::to_string(hatIndexToWear));
        return;
    }
    // The anchor of the costume on show: while the shop previews another costume than the equipped one,
    // the equipped costume is parked, and a hat on its anchor would not be seen.
    const int shown = GameData::previewCostumeIndex;
    // The anchor is null when the shown index is outside the list or its entry is empty. The loop
    // below still runs then: the other hats are parked, and the chosen one is activated but keeps
    // the parent it had.
    Transform* anchor = Holds(hatsHolderPos, shown) ? TransformOf((*hatsHolderPos)[static_cast<std::size_t>(shown)])
                                                    : nullptr;
    if (!anchor) Log::Warning("CharacterAssembler: costume " + std::to_string(shown) + " has no hat anchor");
    for (std::size_t k = 0; k < hats->size(); ++k) {
        GameObject* hat = (*hats)[k].get();
        if (!hat) continue;
        const bool worn = static_cast<int>(k) == hatIndexToWear;
        hat->SetActive(worn);
        if (!worn)
            hat->transform().SetParent(TransformOf(hatsHolder), false);
        else if (anchor)
            hat->transform().SetParent(anchor, false);
    }
}

void CharacterAssembler::AssembleHairColor(int hairIndexToWear) {
    // Unlike costumes and hats, a bad colour index is dropped without a warning.
    if (!Holds(hairMat, hairIndexToWear)) return;
    SwapMaterials(modelsList, (*hairMat)[static_cast<std::size_t>(hairIndexToWear)],
                  [](std::string_view name) { return name.find("hair") != std::string_view::npos; });
}

void CharacterAssembler::AssembleEyesColor(int eyesIndexToWear) {
    if (!Holds(eyesMat, eyesIndexToWear)) return;
    // The match is case-sensitive and may fall anywhere in the name: "eyes_blue" and "my_face" are
    // swapped, "Eyes_blue" is not.
    SwapMaterials(modelsList, (*eyesMat)[static_cast<std::size_t>(eyesIndexToWear)], [](std::string_view name) {
        return name.find("face") != std::string_view::npos || name.find("eyes") != std::string_view::npos;
    });
}

} // namespace hp
