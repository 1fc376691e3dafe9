#pragma once
// The player's settings: three volumes (exposed parameters of the game's mixer, the effects volume also of
// the movement controller's mixer) and the graphics quality, which also decides the main camera's far
// clipping distance. They live in GameData and reach the save file with the next save.
//
//   SettingsMenu    the settings panel: its sliders and drop-down are bound in the scene to the Set...
//                   operations; opening the panel applies the stored values again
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

    /// The stored values, applied again and shown on the widgets.
    void OnEnable() override;
};

class SettingOnStart : public Component {
    HP_COMPONENT(SettingOnStart)
public:
    AudioMixer* audioMixer = nullptr;
    AudioMixer* controllerAudioMixer = nullptr;

    void Start() override;
};

} // namespace hp
