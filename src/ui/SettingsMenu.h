#pragma once
// The player's settings: three volumes (exposed parameters of the game's mixer, the effects volume also of
// the movement controller's mixer) and the graphics quality, which also decides the main camera's far
// clipping distance. They live in GameData and reach the save file with the next save.
//
//   SettingsMenu    the settings panel: its drop-down is bound in the scene to SetQuality, and the menu
//                   drives its three volume sliders itself; opening the panel applies the stored values
//                   again
//
// The volumes are stored and set in decibels, but a slider's travel is loudness: travel t (0..1) is
// 20·log10(t) dB, at most 0 dB and at least the mixer's silence, kSilentDecibels, so that every part of the
// travel is heard to change (a straight decibel scale spends most of it on near silence). The sliders
// therefore run from 0 to 1 whatever range the scene gives them, and the menu drops the scene's bindings
// of a slider's changes: they would pass the travel on as decibels.
//   SettingOnStart  applies the stored volumes when a scene starts

#include "platform/content/Registry.h"
#include "platform/object/Component.h"
#include "platform/object/Ref.h"

namespace hp {

class AudioMixer;
class Dropdown;
class Slider;

class SettingsMenu : public Component {
    HP_COMPONENT(SettingsMenu)
public:
    static constexpr float kSilentDecibels = -80.f; ///< the mixer's floor: this or less is silence

    /// A slider's travel (0..1, clamped) as decibels.
    static float SliderToDecibels(float travel);
    /// Decibels as a slider's travel: 0 at kSilentDecibels or below, 1 at 0 dB or above.
    static float DecibelsToSlider(float decibels);

    AudioMixer* audioMixer = nullptr;           ///< "MasterVolume", "MusicVolume", "SFXVolume", decibels
    AudioMixer* controllerAudioMixer = nullptr; ///< the movement controller's "SFXVolume", decibels
    Ref<Slider> sliderMaster;
    Ref<Slider> sliderMusic;
    Ref<Slider> sliderSFX;
    Ref<Dropdown> qualityDropdown; ///< one entry per engine quality level, in index order

    void SetMasterVolume(float volume);
    void SetMusicVolume(float volume);
    void SetSFXVolume(float volume);
    /// Quality 0 draws to 40 units, 1 to 500; other levels keep the distance in force.
    void SetQuality(int qualityIndex);

    /// Takes the volume sliders over: 0..1 of travel, no bindings of the scene's.
    void Awake() override;
    /// The stored values, applied again and shown on the widgets.
    void OnEnable() override;
    void OnDisable() override;

private:
    struct VolumeSlider {
        Ref<Slider> slider;
        void (SettingsMenu::*set)(float);
        int listener = 0;
    };
    VolumeSlider volumeSliders_[3];
};

class SettingOnStart : public Component {
    HP_COMPONENT(SettingOnStart)
public:
    AudioMixer* audioMixer = nullptr;
    AudioMixer* controllerAudioMixer = nullptr;

    void Start() override;
};

} // namespace hp
