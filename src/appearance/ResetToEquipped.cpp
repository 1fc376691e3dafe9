/*
 * Looks up the scene's CharacterPreview once, in Start, and has it run AssembleCharacter on each
 * Reset; if none was found, Reset does nothing.
 */
#include "appearance/ResetToEquipped.h"

#include "appearance/CharacterPreview.h"
#include "platform/app/Log.h"
#include "platform/object/World.h"

namespace hp {

HP_REGISTER(ResetToEquipped) { type.Method("Reset", &ResetToEquipped::Reset); }

void ResetToEquipped::Start() {
    characterAssembler = world().FindObjectOfType<CharacterPreview>();
    if (!characterAssembler) Log::Warning("ResetToEquipped: there is no CharacterPreview in the scene");
}

void ResetToEquipped::Reset() {
    if (CharacterPreview* preview = characterAssembler.get()) preview->AssembleCharacter();
}

} // namespace hp
