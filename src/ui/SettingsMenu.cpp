/*
 * Carries the stored volumes and quality to the mixers, the engine and the widgets, and brings the
 * player's changes back into GameData. In SettingsMenu, Awake prepares the sliders, OnEnable
 * applies the stored values and only then attaches the listeners, and OnDisable takes them off
 * again. A slider move goes through SliderToDecibels to one of the setters, so the widgets hold
 * travel while the mixers and GameData hold decibels. SettingOnStart sends the stored volumes
 * straight to the mixers, without the panel.
 */
#include "ui/SettingsMenu.h"

#include "core/EventManager.h"
#include "persistence/GameData.h"
#include "platform/app/Log.h"
#include "platform/audio/Audio.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/Widgets.h"
#include "ui/AccessibilitySettings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace hp {

HP_REGISTER(SettingsMenu) {
    type.Field("audioMixer", &SettingsMenu::audioMixer);
    type.Field("controllerAudioMixer", &SettingsMenu::controllerAudioMixer);
    type.Field("sliderMaster", &SettingsMenu::sliderMaster);
    type.Field("sliderMusic", &SettingsMenu::sliderMusic);
    type.Field("sliderSFX", &SettingsMenu::sliderSFX);
    type.Field("qualityDropdown", &SettingsMenu::qualityDropdown);
    type.Method("SetMasterVolume", &SettingsMenu::SetMasterVolume);
    type.Method("SetMusicVolume", &SettingsMenu::SetMusicVolume);
    type.Method("SetSFXVolume", &SettingsMenu::SetSFXVolume);
    type.Method("SetQuality", &SettingsMenu::SetQuality);
}

HP_REGISTER(SettingOnStart) {
    type.Field("audioMixer", &SettingOnStart::audioMixer);
    type.Field("controllerAudioMixer", &SettingOnStart::controllerAudioMixer);
}

namespace {
constexpr float kFarClipLow = 40.f;   // quality 0
constexpr float kFarClipHigh = 500.f; // quality 1

// Either mixer may be left unset; the menu's setters still keep the value in GameData then.
void SetParameter(AudioMixer* mixer, const char* parameter, float value) {
    if (mixer) mixer->SetFloat(parameter, value);
}

std::string Number(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}
} // namespace

// --- SettingsMenu ---

float SettingsMenu::SliderToDecibels(float travel) {
    if (!(travel > 0.f)) return kSilentDecibels; // NaN too
    // Travel 0.5 gives about -6 dB and 0.1 gives -20 dB; 0.00001 would give -100 dB and is held at
    // -80.
    return std::max(20.f * std::log10(std::min(travel, 1.f)), kSilentDecibels);
}

float SettingsMenu::DecibelsToSlider(float decibels) {
    // The negated test sends NaN to 0 as well. Above the floor, -20 dB becomes 0.1, while +6 dB
    // would be about 2 and is cut to 1.
    if (!(decibels > kSilentDecibels)) return 0.f;
    return std::min(std::pow(10.f, decibels / 20.f), 1.f);
}

void SettingsMenu::Awake() {
    // The order master, music, effects must match `stored` in OnEnable, which pairs the two arrays
    // by index.
    volumeSliders_[0] = {sliderMaster, &SettingsMenu::SetMasterVolume};
    volumeSliders_[1] = {sliderMusic, &SettingsMenu::SetMusicVolume};
    volumeSliders_[2] = {sliderSFX, &SettingsMenu::SetSFXVolume};
    for (VolumeSlider& v : volumeSliders_) {
        Slider* s = v.slider.get();
        if (!s) continue;
        // Bindings to this menu are expected and go silently; only calls to other objects are
        // worth a warning, since they are lost.
        for (const auto& binding : s->onValueChanged.bindings())
            if (binding.target.get() != this)
                Log::Warning("SettingsMenu: the slider \"" + s->gameObject().name + "\" calls " + binding.method +
                             " elsewhere; the menu drives its volume sliders itself and drops that call");
        // Cleared before the range changes, so that clamping the value into it calls nobody.
        s->onValueChanged.ClearBindings();
        // With whole numbers a slider from 0 to 1 could stand only at its two ends.
        s->SetWholeNumbers(false);
        s->SetMinValue(0.f);
        s->SetMaxValue(1.f);
    }
}

// The volume setters take decibels and pass them on unclamped; the limits come from
// SliderToDecibels, so a direct call must bring a value in range.
void SettingsMenu::SetMasterVolume(float volume) {
    Log::Warning("MasterVolume: " + Number(volume));
    SetParameter(audioMixer, "MasterVolume", volume);
    GameData::masterVolume = volume;
}

void SettingsMenu::SetMusicVolume(float volume) {
    Log::Warning("MusicVolume: " + Number(volume));
    SetParameter(audioMixer, "MusicVolume", volume);
    GameData::musicVolume = volume;
}

void SettingsMenu::SetSFXVolume(float volume) {
    Log::Warning("SFXVolume: " + Number(volume));
    SetParameter(audioMixer, "SFXVolume", volume);
    // Both mixers need the value, or the movement controller's effects would stay at their former
    // level.
    SetParameter(controllerAudioMixer, "SFXVolume", volume);
    GameData::SFXVolume = volume;
}

void SettingsMenu::SetQuality(int qualityIndex) {
    // 1. the engine's quality level, and the dropdown without a change event
    QualitySettings::SetQualityLevel(qualityIndex);
    // The drop-down's change is bound to this method, so a set that notifies could call it again
    // from within.
    if (Dropdown* dropdown = qualityDropdown.get()) dropdown->SetValueWithoutNotify(qualityIndex);
    // 2. the far clip that goes with the level, told to the cameras
    if (qualityIndex == 1) {
        // The distance is written before the event is raised, so that a listener reading GameData
        // finds the new one.
        GameData::farClipPlane = kFarClipHigh;
        EventManager::CameraFOVEvent.Raise();
    } else if (qualityIndex == 0) {
        GameData::farClipPlane = kFarClipLow;
        EventManager::CameraFOVEvent.Raise();
    }
    // 3. kept for the next save
    GameData::qualityIndex = qualityIndex;
}

void SettingsMenu::OnEnable() {
    // The setters write their argument back to GameData, which leaves the stored values as they
    // were.
    SetMasterVolume(GameData::masterVolume);
    SetSFXVolume(GameData::SFXVolume);
    SetMusicVolume(GameData::musicVolume);
    SetQuality(GameData::qualityIndex);
    // The values were just applied: moving the sliders need not apply them again.
    const float stored[] = {GameData::masterVolume, GameData::musicVolume, GameData::SFXVolume};
    for (int i = 0; i < 3; ++i) {
        VolumeSlider& v = volumeSliders_[i];
        Slider* s = v.slider.get();
        if (!s) continue;
        // Done without notice and before the listener is added: a trip through the slider would
        // write back a rounded value, and a stored +3 dB would turn into 0 dB.
        s->SetValueWithoutNotify(DecibelsToSlider(stored[i]));
        // The setter is captured by value, as `v` ends with the loop pass. The listener holds a
        // bare `this`, so its id is kept for OnDisable to remove it.
        v.listener = s->onValueChanged.AddListener([this, set = v.set](float travel) { (this->*set)(SliderToDecibels(travel)); });
    }
}

void SettingsMenu::OnDisable() {
    // An id of 0 means no listener, which covers a slider that was missing in OnEnable; resetting
    // the ids keeps a later pass from removing one twice.
    for (VolumeSlider& v : volumeSliders_)
        if (Slider* s = v.slider.get(); s && v.listener) s->onValueChanged.RemoveListener(v.listener);
    for (VolumeSlider& v : volumeSliders_) v.listener = 0;
}

// --- SettingOnStart ---

void SettingOnStart::Start() {
    // Goes to the mixers directly and not through the menu's setters: nothing is logged or written
    // back, and the quality level is not touched here.
    SetParameter(audioMixer, "MasterVolume", GameData::masterVolume);
    SetParameter(audioMixer, "SFXVolume", GameData::SFXVolume);
    SetParameter(controllerAudioMixer, "SFXVolume", GameData::SFXVolume);
    SetParameter(audioMixer, "MusicVolume", GameData::musicVolume);
    // and the size the player chose for the interface
    AccessibilitySettings::ApplyUiScale(world());
}

} // namespace hp
