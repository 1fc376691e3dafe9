/*
 * Runs the shop's preview and equip buttons for four kinds of item. Two base classes hold the
 * behaviour, and each concrete class supplies only its kind(): a row naming the GameData members,
 * CharacterPreview methods and event channel to use. The item index is read from an object's name,
 * the preview button's own or the equip button's parent's. Equipping updates GameData and the
 * model, then raises the kind's channel, to which enabled equip buttons listen in order to redraw
 * themselves.
 */
#include "appearance/ShopButtons.h"

#include "appearance/CharacterPreview.h"
#include "appearance/ShopSaver.h"
#include "core/EventManager.h"
#include "persistence/AudioManager.h"
#include "platform/app/Log.h"
#include "platform/object/World.h"
#include "platform/ui/Graphic.h"

#include <charconv>
#include <string_view>

namespace hp {

HP_REGISTER(ShopPreviewButton) {}

// DelayedCheck is listed because OnEnable schedules it by this name.
HP_REGISTER(ShopEquipButton) {
    type.Field("equipedImage", &ShopEquipButton::equipedImage);
    type.Field("notEquipedImage", &ShopEquipButton::notEquipedImage);
    type.Method("OnUnlockItem", &ShopEquipButton::OnUnlockItem);
    type.Method("CheckIfEquiped", &ShopEquipButton::CheckIfEquiped);
    type.Method("DelayedCheck", &ShopEquipButton::DelayedCheck);
}

namespace {

/// The item index an object's name carries ("12"); -1, with a warning, for any other name.
int IndexFromName(const GameObject* object, std::string_view who) {
    const std::string name = object ? object->name : std::string();
    int value = -1;
    const char* end = name.data() + name.size();
    const auto [ptr, ec] = std::from_chars(name.data(), end, value);
    // The whole name has to be a number: "12" gives 12, while "12 (1)" stops at the space and "-3"
    // parses but is negative, so both give -1. A number too large for int fails through `ec`.
    if (name.empty() || ec != std::errc() || ptr != end || value < 0) {
        Log::Warning(std::string(who) + ": \"" + name + "\" is not an item index");
        return -1;
    }
    return value;
}

void PlayButtonSound() {
    if (AudioManager* audio = AudioManager::Instance()) audio->Play("ButtonSound");
}

// --- the four kinds ---

const ShopItemKind kCostume{"Costume ", &GameData::costumeUnlocked, &GameData::currentCostumeIndex,
                            &CharacterPreview::PreviewCostume, &CharacterPreview::UnlockCostume,
                            &EventManager::CostumeEquiped};
// All entries of a row must belong to the same kind. A row that mixed in another kind's unlocked
// set or equipped index would still compile, and its buttons would then change the wrong items.
const ShopItemKind kEyesColor{"Eyes ", &GameData::eyesColorUnlocked, &GameData::currentEyesColorIndex,
                              &CharacterPreview::PreviewEyesColor, &CharacterPreview::UnlockEyesColor,
                              &EventManager::EyesEquiped};
const ShopItemKind kHairColor{"Hair ", &GameData::hairColorUnlocked, &GameData::currentHairColorIndex,
                              &CharacterPreview::PreviewHair, &CharacterPreview::UnlockHair,
                              &EventManager::HairEquiped};
const ShopItemKind kHat{"Hat ", &GameData::hatUnlocked, &GameData::currentHatIndex, &CharacterPreview::PreviewHat,
                        &CharacterPreview::UnlockHat, &EventManager::HatEquiped};

} // namespace

// --- preview buttons ---

void ShopPreviewButton::Start() {
    // 1. the item this button stands for, from the number in its name
    index = IndexFromName(&gameObject(), TypeName());
    // 2. the preview model it dresses
    characterAssembler = world().FindObjectOfType<CharacterPreview>();
    if (!characterAssembler) Log::Warning(std::string(TypeName()) + ": there is no CharacterPreview in the scene");
    // 3. its caption names the item
    text = GetComponentInChildren<Text>(true);
    // The prefix ends in a space because the number is appended directly: "Hat " and 3 give "Hat
    // 3".
    if (Text* caption = text.get()) caption->text = kind().captionPrefix + std::to_string(index);
}

void ShopPreviewButton::Preview() {
    if (CharacterPreview* preview = characterAssembler.get(); preview && index >= 0)
        (preview->*kind().preview)(index);
    // The click sounds even when there is no model or valid index to preview.
    PlayButtonSound();
}

// --- equip buttons ---

void ShopEquipButton::Start() {
    text = GetComponentInChildren<Text>(true);
    image = GetComponent<Image>();
    characterAssembler = world().FindObjectOfType<CharacterPreview>();
    if (!characterAssembler) Log::Warning(std::string(TypeName()) + ": there is no CharacterPreview in the scene");
    // The item's number is on the parent object, not on the button itself. With no parent the
    // index becomes -1, which blocks both unlocking and equipping.
    Transform* parent = transform().parent();
    index = IndexFromName(parent ? &parent->gameObject() : nullptr, TypeName());
    saver_ = GetComponentInParent<ShopSaver>(true);
}

void ShopEquipButton::OnEnable() {
    // The button listens only while enabled; OnDisable must undo this with the same object and
    // method.
    kind().equipedChannel->Subscribe(this, &ShopEquipButton::CheckIfEquiped);
    // Each time its page is shown.
    Invoke("DelayedCheck", 0.25f);
}

void ShopEquipButton::OnDisable() {
    kind().equipedChannel->Unsubscribe(this, &ShopEquipButton::CheckIfEquiped);
    // Without this, a check still pending when the page closes within the 0.25 s could run for a
    // hidden button.
    CancelInvoke("DelayedCheck");
}

void ShopEquipButton::DelayedCheck() {
    // 1. Every item is available: showing it marks it unlocked.
    if (index >= 0) {
        // Marked before CheckIfEquiped runs, because the worn state is shown only for an item that
        // is also unlocked.
        GameData::Set(*kind().unlocked, index);
        Save();
    }
    // 2. the equip button reads whether the item is worn
    CheckIfEquiped();
}

// With item 2 equipped and unlocked, button 2 shows the worn look and button 5 the offer to equip.
// An item that is equipped but not unlocked matches neither branch and keeps its present look.
void ShopEquipButton::CheckIfEquiped() {
    const ShopItemKind& k = kind();
    if (index == *k.equipped && GameData::IsSet(*k.unlocked, index)) {
        if (Text* caption = text.get()) caption->text = "Equiped";
        if (Image* own = image.get()) own->sprite = equipedImage;
    } else if (index != *k.equipped) {
        if (Text* caption = text.get()) caption->text = "Equipe";
        if (Image* own = image.get()) own->sprite = notEquipedImage;
    }
}

void ShopEquipButton::OnUnlockItem() {
    if (index < 0) return; // a button whose parent is not named by an index equips nothing
    const ShopItemKind& k = kind();
    // 1. an equipped item is unlocked too, and saved
    GameData::Set(*k.unlocked, index);
    // This save stores the unlocking; the one at the end stores the new equipped index.
    Save();
    // 2. The model first: the costume assembly still sees the equipped index of before.
    PlayButtonSound();
    if (CharacterPreview* preview = characterAssembler.get()) (preview->*k.equip)(index);
    *k.equipped = index;
    // Raised only after the equipped index has changed, since the listeners compare themselves
    // with it. Going from item 1 to item 4, button 1 drops its worn look and button 4 takes it on.
    k.equipedChannel->Raise();
    Save();
}

// A ShopSaver found above the button does the saving; without one, GameData is written directly.
void ShopEquipButton::Save() {
    if (ShopSaver* saver = saver_.get())
        saver->Save();
    else
        GameData::SaveData();
}

// --- the four kinds ---

HP_REGISTER(PreviewCostume) {
    type.Base<ShopPreviewButton>();
    type.Method("OnPreviewCostume", &PreviewCostume::OnPreviewCostume);
}
// The row is a constant of this file, so the returned reference stays valid while buttons are in
// use.
const ShopItemKind& PreviewCostume::kind() const { return kCostume; }

HP_REGISTER(PreviewEyesColor) {
    type.Base<ShopPreviewButton>();
    type.Method("OnPreviewEyesColor", &PreviewEyesColor::OnPreviewEyesColor);
}
const ShopItemKind& PreviewEyesColor::kind() const { return kEyesColor; }

HP_REGISTER(PreviewHairColor) {
    type.Base<ShopPreviewButton>();
    type.Method("OnPreviewHairColor", &PreviewHairColor::OnPreviewHairColor);
}
const ShopItemKind& PreviewHairColor::kind() const { return kHairColor; }

HP_REGISTER(PreviewHat) {
    type.Base<ShopPreviewButton>();
    type.Method("OnPreviewHats", &PreviewHat::OnPreviewHats);
}
const ShopItemKind& PreviewHat::kind() const { return kHat; }

// The equip classes register no method of their own: OnUnlockItem on the base serves all four
// kinds.
HP_REGISTER(UnlockCostume) { type.Base<ShopEquipButton>(); }
// This is the same row PreviewCostume returns, so both buttons of a kind share one caption prefix,
// equipped index and channel.
const ShopItemKind& UnlockCostume::kind() const { return kCostume; }

HP_REGISTER(UnlockEyesColor) { type.Base<ShopEquipButton>(); }
const ShopItemKind& UnlockEyesColor::kind() const { return kEyesColor; }

HP_REGISTER(UnlockHairColor) { type.Base<ShopEquipButton>(); }
const ShopItemKind& UnlockHairColor::kind() const { return kHairColor; }

HP_REGISTER(UnlockHat) { type.Base<ShopEquipButton>(); }
const ShopItemKind& UnlockHat::kind() const { return kHat; }

} // namespace hp
