#include "ui/SettingsMenu.h"

#include "core/EventManager.h"
#include "persistence/GameData.h"
#include "platform/app/Log.h"
#include "platform/audio/Audio.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/Widgets.h"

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
    SetParameter(controllerAudioMixer, "SFXVolume", volume);
    GameData::SFXVolume = volume;
}

void SettingsMenu::SetQuality(int qualityIndex) {
    // 1.
    QualitySettings::SetQualityLevel(qualityIndex);
    if (Dropdown* dropdown = qualityDropdown.get()) dropdown->SetValueWithoutNotify(qualityIndex);
    // 2.
    if (qualityIndex == 1) {
        GameData::farClipPlane = kFarClipHigh;
        EventManager::CameraFOVEvent.Raise();
    } else if (qualityIndex == 0) {
        GameData::farClipPlane = kFarClipLow;
        EventManager::CameraFOVEvent.Raise();
    }
    // 3.
    GameData::qualityIndex = qualityIndex;
}

void SettingsMenu::OnEnable() {
    SetMasterVolume(GameData::masterVolume);
    SetSFXVolume(GameData::SFXVolume);
    SetMusicVolume(GameData::musicVolume);
    SetQuality(GameData::qualityIndex);
    // The values were just applied: moving the sliders need not apply them again.
    if (Slider* s = sliderMaster.get()) s->SetValueWithoutNotify(GameData::masterVolume);
    if (Slider* s = sliderMusic.get()) s->SetValueWithoutNotify(GameData::musicVolume);
    if (Slider* s = sliderSFX.get()) s->SetValueWithoutNotify(GameData::SFXVolume);
}

// --- SettingOnStart ---

void SettingOnStart::Start() {
    SetParameter(audioMixer, "MasterVolume", GameData::masterVolume);
    SetParameter(audioMixer, "SFXVolume", GameData::SFXVolume);
    SetParameter(controllerAudioMixer, "SFXVolume", GameData::SFXVolume);
    SetParameter(audioMixer, "MusicVolume", GameData::musicVolume);
}

} // namespace hp
