/*
 * Turns four indices into a dressed model. Start launches the StartUp task, which gathers avatars
 * and bodies and then makes the assemblers. Until then the Preview methods only note their index
 * in GameData; afterwards they also hand it to the matching assembler. The costume goes first,
 * because its preview index decides which body the hair, eye and hat steps work on.
 */
#include "appearance/CharacterPreview.h"

#include "persistence/GameData.h"
#include "platform/anim/Animator.h"
#include "platform/app/Log.h"
#include "platform/object/GameObject.h"
#include "platform/render/Humanoid.h"
#include "platform/render/Renderers.h"

namespace hp {

// `modelsList`, `avatars`, `anim` and the assemblers are not registered, since StartUp fills them.
HP_REGISTER(CharacterPreview) {
    type.Field("costumesHolder", &CharacterPreview::costumesHolder);
    type.Field("playersCostumes", &CharacterPreview::playersCostumes);
    type.Field("hairMat", &CharacterPreview::hairMat);
    type.Field("eyesMat", &CharacterPreview::eyesMat);
    type.Field("hatsHolder", &CharacterPreview::hatsHolder);
    type.Field("hats", &CharacterPreview::hats);
    type.Field("hatsHolderPos", &CharacterPreview::hatsHolderPos);
    type.Method("PreviewCostume", &CharacterPreview::PreviewCostume);
    type.Method("UnlockCostume", &CharacterPreview::UnlockCostume);
    type.Method("PreviewHair", &CharacterPreview::PreviewHair);
    type.Method("UnlockHair", &CharacterPreview::UnlockHair);
    type.Method("PreviewEyesColor", &CharacterPreview::PreviewEyesColor);
    type.Method("UnlockEyesColor", &CharacterPreview::UnlockEyesColor);
    type.Method("PreviewHat", &CharacterPreview::PreviewHat);
    type.Method("UnlockHat", &CharacterPreview::UnlockHat);
    type.Method("AssembleCharacter", &CharacterPreview::AssembleCharacter);
}

void CharacterPreview::Start() { StartCoroutine(StartUp()); }

Task CharacterPreview::StartUp() {
    // 1. the preview dresses itself a second after it starts
    co_await Wait::Seconds(1.f);
    // 2. A parked costume has not woken yet: its rig is built here, so that its avatar, body and anchors
    // exist before it is first worn.
    avatars.clear();
    // An empty costume still adds an empty avatar, so that `avatars` and `playersCostumes` share
    // the same index. The body list below keeps step in the same way, with a null entry.
    for (const Ref<GameObject>& costume : playersCostumes) {
        if (!costume) {
            avatars.emplace_back();
            continue;
        }
        auto* rig = costume->GetComponentInChildren<HumanoidRig>(true);
        if (rig) rig->EnsureBuilt();
        const Animator* own = costume->GetComponent<Animator>();
        std::string avatar = own ? own->GetAvatar() : std::string();
        if (avatar.empty() && rig) avatar = rig->avatar; // the rig names its animator's avatar when it wakes
        avatars.push_back(std::move(avatar));
    }
    // 3. the model's animator, for the avatar swaps
    anim = GetComponent<Animator>();
    // 4. each costume's body mesh, for the eye colour
    modelsList.clear();
    for (const Ref<GameObject>& costume : playersCostumes)
        modelsList.emplace_back(costume ? costume->GetComponentInChildren<SkinnedMeshRenderer>(true) : nullptr);
    // 5. one assembler per kind of item
    CostumeAssembler.emplace(playersCostumes, &gameObject(), hatsHolderPos, hatsHolder.get(), avatars, anim.get(),
                             costumesHolder.get());
    // No wait separates the four emplace calls, so isReady(), which looks at CostumeAssembler
    // alone, answers for all of them.
    EyesColorAssembler.emplace(modelsList, eyesMat);
    HairColorAssembler.emplace(hairMat, modelsList);
    HatsAssembler.emplace(hats, hatsHolderPos, hatsHolder.get());
    // 6. dress the model in the saved look
    AssembleCharacter();
}

void CharacterPreview::PreviewCostume(int index) {
    // Stored before the assemblers run, because they read this value to find the shown body and
    // hat anchor.
    GameData::previewCostumeIndex = index;
    // An index set this early does not last: StartUp ends with AssembleCharacter, which replaces
    // it with the equipped one.
    if (!isReady()) return;
    CostumeAssembler->AssembleCostume(index);
    // Each costume has its own body and hat anchor, so colours and hat must be applied again after
    // a change.
    HairColorAssembler->AssembleHairColor(GameData::currentHairColorIndex);
    EyesColorAssembler->AssembleEyesColor(GameData::currentEyesColorIndex);
    HatsAssembler->AssembleHat(GameData::currentHatIndex);
}

void CharacterPreview::PreviewHair(int index) {
    GameData::previewHairColorIndex = index;
    if (isReady()) HairColorAssembler->AssembleHairColor(index);
}

void CharacterPreview::PreviewEyesColor(int index) {
    GameData::previewEyesColorIndex = index;
    if (isReady()) EyesColorAssembler->AssembleEyesColor(index);
}

void CharacterPreview::PreviewHat(int index) {
    GameData::previewHatIndex = index;
    if (isReady()) HatsAssembler->AssembleHat(index);
}

// PreviewCostume already applies the equipped colours and hat once the model is ready. The three
// calls after it also bring the preview indices in GameData back to the equipped values, which
// PreviewCostume does not touch.
void CharacterPreview::AssembleCharacter() {
    PreviewCostume(GameData::currentCostumeIndex);
    PreviewEyesColor(GameData::currentEyesColorIndex);
    PreviewHair(GameData::currentHairColorIndex);
    PreviewHat(GameData::currentHatIndex);
}

} // namespace hp
