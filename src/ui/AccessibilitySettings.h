#pragma once
// The settings panel's own choices beside the volumes and the quality (PlayerSettings.h): the UI's size,
// the palette of cones and suspicion, captions, and whether an action is held or pressed; the keys; and
// a save button that says whether the save was written. Every choice takes effect at once and goes to
// the settings file beside the save straight away; the keys go to keymap.json.
//
//   AccessibilitySettings  the panel: its widgets are bound in the scene to the Set... operations and show
//                          the stored choices whenever the panel opens
//   SaveConfirmation       the save button: saves the game and the settings, then shows "Saved" (or that
//                          it could not) for a few seconds
//   KeyBindings            the keys window: a row per action shows its keys; choosing a row waits for the
//                          next key, which becomes the action's key (Escape gives up)

#include "platform/content/Registry.h"
#include "platform/input/Input.h"
#include "platform/object/Component.h"
#include "platform/object/Ref.h"

#include <cstdint>
#include <vector>

namespace hp {

class Dropdown;
class GameObject;
class Slider;
class Text;
class Toggle;
class World;

class AccessibilitySettings : public Component {
    HP_COMPONENT(AccessibilitySettings)
public:
    Ref<Slider> uiScaleSlider; ///< percent, 100..200
    Ref<Text> uiScaleValue;    ///< shows the percentage
    Ref<Dropdown> paletteDropdown; ///< one entry per ColourPalette, in order
    Ref<Toggle> captionsToggle;
    Ref<Dropdown> actionsDropdown; ///< "Press" (0), "Hold" (1)

    void SetUiScale(float percent);
    void SetPalette(int palette);
    void SetCaptions(bool on);
    void SetActionMode(int mode);

    /// The stored choices, shown without telling the widgets' listeners.
    void OnEnable() override;

    /// Applies the stored UI scale to `world`'s UI (every scene's start does).
    static void ApplyUiScale(World& world);

private:
    void Show();
};

class SaveConfirmation : public Component {
    HP_COMPONENT(SaveConfirmation)
public:
    Ref<Text> note;      ///< "Saved", or why not
    float showFor = 2.5f; ///< real seconds the note stays

    /// Bound to the save button.
    void Save();
    void OnEnable() override;
    void Update() override;

private:
    float shownAt_ = -1.f;
};

class KeyBindings : public Component {
    HP_COMPONENT(KeyBindings)
public:
    /// One per InputAction, in its order: each row's keys.
    std::vector<Ref<Text>> keyLabels;

    /// Waits for the next key for the action with that index; bound to its row.
    void Listen(int action);
    /// Every action back on its default keys.
    void ResetKeys();
    bool listening() const { return listening_ >= 0; }

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void Keep(const Keymap& keymap);
    void ShowKeys();
    int listening_ = -1;
    std::uint64_t listenFrame_ = 0; ///< the key that chose the row is no answer
    std::uint64_t answerFrame_ = 0; ///< the frame a key answered; the menu keys come back after it
};

} // namespace hp
