#pragma once
// The shop's two buttons for every item of the four kinds (costumes, eye colours, hair colours, hats):
// a preview button, named after the item's index ("0", "1", ...), that puts the item on the preview model
// without saving anything, and an equip button beneath it (its child) that equips the item, saves the
// choice and reads "Equiped" for the equipped item of its kind and "Equipe" for every other.
//
// The kinds differ only in their caption, their GameData arrays, the preview model's operations and the
// channel an equip raises; ShopItemKind holds those, and each kind's two components name theirs.

#include "core/Channel.h"
#include "persistence/GameData.h"
#include "platform/content/Registry.h"
#include "platform/object/Component.h"
#include "platform/object/Ref.h"

#include <string>

namespace hp {

class CharacterPreview;
class Image;
class ShopSaver;
class Text;

struct ShopItemKind {
    const char* captionPrefix;                 ///< "Costume " and so on, followed by the index
    GameData::Flags* unlocked;                 ///< the kind's unlock array
    int* equipped;                             ///< the kind's equipped index
    void (CharacterPreview::*preview)(int);    ///< what the preview button shows
    void (CharacterPreview::*equip)(int);      ///< what the equip button shows
    Channel<>* equipedChannel;                 ///< raised after an equip
};

/// The preview button of any kind.
class ShopPreviewButton : public Component {
    HP_COMPONENT(ShopPreviewButton)
public:
    int index = 0;                           ///< from the object's name, on the first frame
    Ref<CharacterPreview> characterAssembler; ///< the scene's preview model
    Ref<Text> text;                          ///< the caption

    /// Index from the name, the scene's preview model, the caption "<kind> <index>".
    void Start() override;

protected:
    ShopPreviewButton() = default;
    virtual const ShopItemKind& kind() const = 0;
    /// Shows the item on the preview model and plays "ButtonSound"; nothing is saved.
    void Preview();
};

/// The equip button of any kind.
class ShopEquipButton : public Component {
    HP_COMPONENT(ShopEquipButton)
public:
    int index = 0;                           ///< from the parent's name, on the first frame
    Ref<CharacterPreview> characterAssembler; ///< the scene's preview model
    Ref<Text> text;                          ///< the caption: "Equiped" or "Equipe"
    Ref<Image> image;                        ///< the button's own image
    std::string equipedImage;                ///< sprite while the item is equipped
    std::string notEquipedImage;             ///< sprite while it is not

    /// Bound to the button's click: marks the item unlocked, equips it and saves.
    void OnUnlockItem();
    /// Caption and sprite for whether the item is the equipped one.
    void CheckIfEquiped();
    /// 0.25 s after each enable: marks the item unlocked, saves, refreshes the caption.
    void DelayedCheck();

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

protected:
    ShopEquipButton() = default;
    virtual const ShopItemKind& kind() const = 0;

private:
    void Save();

    Ref<ShopSaver> saver_;
};

// --- the four kinds ---

class PreviewCostume final : public ShopPreviewButton {
    HP_COMPONENT(PreviewCostume)
public:
    void OnPreviewCostume() { Preview(); }

protected:
    const ShopItemKind& kind() const override;
};

class PreviewEyesColor final : public ShopPreviewButton {
    HP_COMPONENT(PreviewEyesColor)
public:
    void OnPreviewEyesColor() { Preview(); }

protected:
    const ShopItemKind& kind() const override;
};

class PreviewHairColor final : public ShopPreviewButton {
    HP_COMPONENT(PreviewHairColor)
public:
    void OnPreviewHairColor() { Preview(); }

protected:
    const ShopItemKind& kind() const override;
};

class PreviewHat final : public ShopPreviewButton {
    HP_COMPONENT(PreviewHat)
public:
    void OnPreviewHats() { Preview(); }

protected:
    const ShopItemKind& kind() const override;
};

class UnlockCostume final : public ShopEquipButton {
    HP_COMPONENT(UnlockCostume)
protected:
    const ShopItemKind& kind() const override;
};

class UnlockEyesColor final : public ShopEquipButton {
    HP_COMPONENT(UnlockEyesColor)
protected:
    const ShopItemKind& kind() const override;
};

class UnlockHairColor final : public ShopEquipButton {
    HP_COMPONENT(UnlockHairColor)
protected:
    const ShopItemKind& kind() const override;
};

class UnlockHat final : public ShopEquipButton {
    HP_COMPONENT(UnlockHat)
protected:
    const ShopItemKind& kind() const override;
};

} // namespace hp
