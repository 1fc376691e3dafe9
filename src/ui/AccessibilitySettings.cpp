/*
 * Carries the settings widgets' choices into the shared GameData settings and the live UI, and
 * writes them to disk. Each Set... operation stores its value and saves at once, while Show runs
 * the other way, from the stored values to the widgets. The save button's note and the key window
 * are small state machines driven by Update: a time stamp decides when the note goes, and a
 * pending action plus two frame numbers decide which key press counts as the answer. While a key
 * is awaited, menu navigation is suspended, and it has to be resumed on every way out.
 */
#include "ui/AccessibilitySettings.h"

#include "persistence/GameData.h"
#include "platform/app/Application.h"
#include "platform/app/Log.h"
#include "platform/input/Keymap.h"
#include "platform/object/GameObject.h"
#include "platform/time/Time.h"
#include "platform/ui/Navigation.h"
#include "platform/ui/UI.h"

#include <cmath>
#include <string>

namespace hp {

HP_REGISTER(AccessibilitySettings) {
    type.Field("uiScaleSlider", &AccessibilitySettings::uiScaleSlider);
    type.Field("uiScaleValue", &AccessibilitySettings::uiScaleValue);
    type.Field("paletteDropdown", &AccessibilitySettings::paletteDropdown);
    type.Field("captionsToggle", &AccessibilitySettings::captionsToggle);
    type.Field("actionsDropdown", &AccessibilitySettings::actionsDropdown);
    type.Method("SetUiScale", &AccessibilitySettings::SetUiScale);
    type.Method("SetPalette", &AccessibilitySettings::SetPalette);
    type.Method("SetCaptions", &AccessibilitySettings::SetCaptions);
    type.Method("SetActionMode", &AccessibilitySettings::SetActionMode);
}

HP_REGISTER(SaveConfirmation) {
    type.Field("note", &SaveConfirmation::note);
    type.Field("showFor", &SaveConfirmation::showFor);
    type.Method("Save", &SaveConfirmation::Save);
}

HP_REGISTER(KeyBindings) {
    type.Field("keyLabels", &KeyBindings::keyLabels);
    type.Method("Listen", &KeyBindings::Listen);
    type.Method("ResetKeys", &KeyBindings::ResetKeys);
}

// --- the choices ---

void AccessibilitySettings::ApplyUiScale(World& world) {
    EventSystem::Of(world).SetUiScale(static_cast<float>(GameData::settings.uiScale) / 100.f);
}

void AccessibilitySettings::SetUiScale(float percent) {
    // Rounding NaN or infinity to an integer has no defined result, so such a value leaves the
    // setting as it was.
    if (!std::isfinite(percent)) return;
    GameData::settings.uiScale = static_cast<int>(std::lround(percent));
    // Clamped before use, so the UI, the label and the file all get the same stored number rather
    // than the raw argument. For example, 125.4 rounds to 125, which gives a scale of 1.25 and the
    // label "125 %".
    GameData::settings.Clamp();
    ApplyUiScale(world());
    if (Text* t = uiScaleValue.get()) t->text = std::to_string(GameData::settings.uiScale) + " %";
    GameData::SaveSettings();
}

void AccessibilitySettings::SetPalette(int palette) {
    // The cast below needs a real palette index; Count itself is refused too, and nothing is
    // saved.
    if (palette < 0 || palette >= static_cast<int>(ColourPalette::Count)) return;
    GameData::settings.palette = static_cast<ColourPalette>(palette);
    GameData::SaveSettings();
}

void AccessibilitySettings::SetCaptions(bool on) {
    GameData::settings.captions = on;
    GameData::SaveSettings();
}

void AccessibilitySettings::SetActionMode(int mode) {
    // Any index other than 1 means press; Show maps the flag back to the same two entries.
    GameData::settings.holdActions = mode == 1;
    GameData::SaveSettings();
}

void AccessibilitySettings::OnEnable() { Show(); }

void AccessibilitySettings::Show() {
    const PlayerSettings& s = GameData::settings;
    // A notifying set would run the bound Set... operations and write the settings file each time
    // the panel opens.
    if (Slider* slider = uiScaleSlider.get()) slider->SetValueWithoutNotify(static_cast<float>(s.uiScale));
    if (Text* t = uiScaleValue.get()) t->text = std::to_string(s.uiScale) + " %";
    if (Dropdown* d = paletteDropdown.get()) d->SetValueWithoutNotify(static_cast<int>(s.palette));
    if (Toggle* t = captionsToggle.get()) t->SetIsOnWithoutNotify(s.captions);
    if (Dropdown* d = actionsDropdown.get()) d->SetValueWithoutNotify(s.holdActions ? 1 : 0);
}

// --- saving, said ---

void SaveConfirmation::Save() {
    // A failed save has already logged why; the player is told that it failed, not that it worked.
    const bool game = GameData::SaveData();
    // A statement of its own, so that a failed game save does not keep the settings from being
    // written.
    const bool settings = GameData::SaveSettings();
    if (Text* t = note.get()) {
        t->text = game && settings ? "Saved" : "Could not save";
        t->gameObject().SetActive(true);
    }
    // Unscaled time lets the note run out even while the game is paused. Another save moves the
    // stamp and so restarts the wait.
    shownAt_ = Time::unscaledTime();
}

void SaveConfirmation::OnEnable() {
    // A negative stamp means that no note is showing; a note left from the last time the panel was
    // open is hidden here.
    shownAt_ = -1.f;
    if (Text* t = note.get()) t->gameObject().SetActive(false);
}

void SaveConfirmation::Update() {
    // With showFor at 2.5, a note stamped at 10 s goes on the first frame at or after 12.5 s.
    if (shownAt_ < 0.f || Time::unscaledTime() - shownAt_ < showFor) return;
    shownAt_ = -1.f;
    if (Text* t = note.get()) t->gameObject().SetActive(false);
}

// --- the keys ---

void KeyBindings::OnEnable() {
    listening_ = -1;
    ShowKeys();
}

void KeyBindings::OnDisable() {
    // Update no longer runs once this is disabled, so a suspension still in force, from waiting or
    // from the frame of the answer, must be lifted here or the menus would stay without
    // navigation.
    if (listening_ >= 0 || answerFrame_) UiNavigation::Of(world()).SetSuspended(false);
    listening_ = -1;
    answerFrame_ = 0;
}

void KeyBindings::Listen(int action) {
    if (action < 0 || action >= static_cast<int>(InputAction::Count)) return;
    listening_ = action;
    listenFrame_ = Time::frameCount();
    // the next key is the answer, not a move of the focus
    UiNavigation::Of(world()).SetSuspended(true);
    // An action without a label still listens; it just shows no prompt.
    if (action < static_cast<int>(keyLabels.size()))
        if (Text* t = keyLabels[static_cast<std::size_t>(action)].get()) t->text = "Press a key...";
}

void KeyBindings::ResetKeys() { Keep(Keymap()); }

void KeyBindings::Update() {
    // the answer's own key works nothing else, even when it is now a menu key
    if (answerFrame_ && Time::frameCount() > answerFrame_) {
        // Zero means that no resume is due. A key taken in frame 500 brings navigation back in the
        // Update of frame 501.
        answerFrame_ = 0;
        UiNavigation::Of(world()).SetSuspended(false);
    }
    if (listening_ < 0 || Time::frameCount() == listenFrame_) return;
    // When several keys go down in the same frame, the one with the lowest Key value is taken, as
    // the loop returns at the first hit.
    for (int k = 0; k < static_cast<int>(Key::Count); ++k) {
        const Key key = static_cast<Key>(k);
        if (!Input::GetKeyDown(key)) continue;
        const int action = listening_;
        // Cleared before the key is handled, so that either outcome ends the wait.
        listening_ = -1;
        answerFrame_ = Time::frameCount();
        if (key == Key::Escape) {
            ShowKeys(); // given up: the keys stay
            return;
        }
        // The change is made on a copy; the keymap in use is replaced only in Keep, which also
        // puts the new key over the prompt.
        Keymap keymap = Input::keymap();
        keymap.Bind(static_cast<InputAction>(action), {key});
        Keep(keymap);
        return;
    }
}

void KeyBindings::Keep(const Keymap& keymap) {
    // Installed before the file is written, so a failed write still leaves the new keys working
    // for this run and is only logged.
    Input::SetKeymap(world(), keymap);
    std::string why;
    if (!keymap.Save(Application::persistentDataPath() + "/" + std::string(Keymap::kFileName), why))
        Log::Error("keymap: not saved: " + why);
    ShowKeys();
}

void KeyBindings::ShowKeys() {
    const Keymap& keymap = Input::keymap();
    // Bounded by both counts: surplus labels have no action to show, and missing ones are not
    // indexed.
    for (std::size_t a = 0; a < keyLabels.size() && a < static_cast<std::size_t>(InputAction::Count); ++a) {
        Text* t = keyLabels[a].get();
        if (!t) continue;
        std::string keys;
        for (Key k : keymap.KeysOf(static_cast<InputAction>(a)))
            keys += (keys.empty() ? "" : ", ") + std::string(KeyName(k));
        t->text = keys.empty() ? "(no key)" : keys;
    }
}

} // namespace hp
