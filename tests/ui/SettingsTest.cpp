// The settings on the game's own settings panel: the quality rule and the camera's distance, each volume
// into its own field and mixer parameter, the stored values applied at scene start, and mute.

#include "ui/CameraSettings.h"
#include "ui/MuteButton.h"
#include "ui/SettingsMenu.h"

#include "core/EventManager.h"
#include "level/LevelFlowScene.h"
#include "platform/audio/Audio.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace hp::test {
namespace {

/// A level's frame with the settings panel in its pool and a main camera that follows the settings.
class SettingsTest : public LevelFlowScene {
public:
    SettingsTest() {
        pool->templates.emplace_back("SettingsPanel");
        GameObject& eye = tw.Create("Main Camera");
        camera = eye.AddComponent<Camera>();
        eye.AddComponent<CameraSettings>();
        EventManager::CameraFOVEvent.Subscribe(this, &SettingsTest::OnFov);
    }
    ~SettingsTest() override {
        EventManager::CameraFOVEvent.Unsubscribe(this, &SettingsTest::OnFov);
        AudioListener::SetVolume(1.f);
        QualitySettings::SetQualityLevel(1);
    }
    void OnFov() { ++fovRaises; }

    /// Opens the settings panel and runs its first frame.
    GameObject& OpenSettings() {
        panels->ShowPanel("SettingsPanel", PanelShowBehaviour::KEEP_PREVIOUS);
        tw.Step();
        return *tw.world.Find("Canvas/Panels/SettingsPanel");
    }
    Slider& SliderOf(GameObject& panel, const std::string& row) {
        return *panel.transform().Find("Window/" + row + "/Slider")->gameObject().GetComponent<Slider>();
    }
    float Parameter(const char* mixer, const char* name) {
        float db = 12345.f;
        EXPECT_TRUE(AudioSystem::Of(tw.world).FindMixer(mixer)->GetFloat(name, db)) << mixer << " " << name;
        return db;
    }

    Camera* camera = nullptr;
    int fovRaises = 0;
};

TEST_F(SettingsTest, QualityZeroDrawsToFortyOneToFiveHundredAndOthersKeepTheDistance) {
    struct Case {
        float before;
        int quality;
        float after;
        int raises;
    };
    const Case cases[] = {{500, 0, 40, 1}, {40, 1, 500, 1}, {40, 2, 40, 0}, {500, 2, 500, 0}};
    GameObject& panel = OpenSettings();
    auto* menu = panel.GetComponent<SettingsMenu>();
    auto* dropdown = panel.transform().Find("Window/Quality/Dropdown")->gameObject().GetComponent<Dropdown>();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.before << " at quality " << c.quality);
        GameData::farClipPlane = c.before;
        camera->farClipPlane = c.before;
        dropdown->SetValueWithoutNotify(c.quality == 0 ? 1 : 0); // so that picking it is a change
        fovRaises = 0;
        dropdown->SetValue(c.quality); // the player picks it
        EXPECT_EQ(GameData::qualityIndex, c.quality);
        EXPECT_EQ(QualitySettings::GetQualityLevel(), c.quality);
        EXPECT_FLOAT_EQ(GameData::farClipPlane, c.after);
        EXPECT_FLOAT_EQ(camera->farClipPlane, c.after) << "at once";
        EXPECT_EQ(fovRaises, c.raises);
        EXPECT_EQ(dropdown->value(), c.quality);
    }
    // Called from code, the drop-down shows the level too.
    menu->SetQuality(0);
    EXPECT_EQ(dropdown->value(), 0);
}

TEST_F(SettingsTest, EachVolumeGoesIntoItsOwnFieldAndParameterAndEffectsReachBothMixers) {
    GameData::masterVolume = -10.f;
    GameData::musicVolume = -20.f;
    GameData::SFXVolume = -30.f;
    GameData::qualityIndex = 0;
    GameData::farClipPlane = 40.f;
    GameObject& panel = OpenSettings();
    // Opening applies what is stored, and the quality rule with it.
    EXPECT_FLOAT_EQ(Parameter("Main", "MasterVolume"), -10.f);
    EXPECT_FLOAT_EQ(Parameter("Main", "MusicVolume"), -20.f);
    EXPECT_FLOAT_EQ(Parameter("Main", "SFXVolume"), -30.f);
    EXPECT_FLOAT_EQ(Parameter("Controller", "SFXVolume"), -30.f);
    // The sliders show loudness: the stored decibels turned back into travel.
    EXPECT_NEAR(SliderOf(panel, "Master").value(), 0.3162f, 1e-4f);
    EXPECT_NEAR(SliderOf(panel, "Music").value(), 0.1f, 1e-4f);
    EXPECT_NEAR(SliderOf(panel, "Effects").value(), 0.0316f, 1e-4f);
    EXPECT_FLOAT_EQ(camera->farClipPlane, 40.f);

    LogCapture log;
    SliderOf(panel, "Effects").SetValue(0.5f); // half way: -6 dB
    EXPECT_NEAR(GameData::SFXVolume, -6.0206f, 1e-3f);
    EXPECT_NEAR(Parameter("Main", "SFXVolume"), -6.0206f, 1e-3f);
    EXPECT_NEAR(Parameter("Controller", "SFXVolume"), -6.0206f, 1e-3f) << "the movement controller's sounds too";
    EXPECT_TRUE(log.Contains("SFXVolume: -6.02"));
    SliderOf(panel, "Music").SetValue(0.25f);
    EXPECT_NEAR(GameData::musicVolume, -12.0412f, 1e-3f);
    EXPECT_NEAR(Parameter("Main", "MusicVolume"), -12.0412f, 1e-3f);
    SliderOf(panel, "Master").SetValue(1.f);
    EXPECT_FLOAT_EQ(GameData::masterVolume, 0.f);
    EXPECT_FLOAT_EQ(Parameter("Main", "MasterVolume"), 0.f);
    EXPECT_NEAR(GameData::SFXVolume, -6.0206f, 1e-3f);
    EXPECT_NEAR(GameData::musicVolume, -12.0412f, 1e-3f);
    EXPECT_NEAR(Parameter("Controller", "SFXVolume"), -6.0206f, 1e-3f);
    EXPECT_EQ(log.Count(LogLevel::Warning), 3) << "one line per change, none from a second binding";

    // Reopened after a restart's reset of the quality (start-up sets 1): the distance goes back to 500.
    panel.transform().Find("Window/Close")->gameObject().GetComponent<Button>()->Press();
    GameData::qualityIndex = 1;
    OpenSettings();
    EXPECT_FLOAT_EQ(camera->farClipPlane, 500.f);
    EXPECT_FLOAT_EQ(Parameter("Main", "MasterVolume"), 0.f);
    EXPECT_NEAR(SliderOf(panel, "Music").value(), 0.25f, 1e-5f);
}

TEST(SettingsVolumeCurveTest, TravelIsTwentyLogTenOfDecibelsDownToTheMixersSilence) {
    struct Case {
        float travel, decibels;
    } cases[] = {
        {1.f, 0.f},         {0.5f, -6.0206f},  {0.25f, -12.0412f}, {0.1f, -20.f},
        {0.01f, -40.f},     {0.0001f, -80.f},  {0.f, -80.f},       {0.00001f, -80.f}, // below the floor
        {1.5f, 0.f},        {-0.2f, -80.f},                                           // outside the travel
    };
    for (const Case& c : cases)
        EXPECT_NEAR(SettingsMenu::SliderToDecibels(c.travel), c.decibels, 1e-3f) << c.travel;
    EXPECT_EQ(SettingsMenu::SliderToDecibels(std::nanf("")), SettingsMenu::kSilentDecibels);

    // Back again: the slider shows what the save holds.
    for (float t : {1.f, 0.9f, 0.5f, 0.3f, 0.1f, 0.01f, 0.001f})
        EXPECT_NEAR(SettingsMenu::DecibelsToSlider(SettingsMenu::SliderToDecibels(t)), t, t * 1e-4f) << t;
    EXPECT_EQ(SettingsMenu::DecibelsToSlider(-80.f), 0.f) << "silence sits at the left end";
    EXPECT_EQ(SettingsMenu::DecibelsToSlider(-200.f), 0.f);
    EXPECT_EQ(SettingsMenu::DecibelsToSlider(0.f), 1.f) << "a new save's 0 dB is full travel";
    EXPECT_EQ(SettingsMenu::DecibelsToSlider(6.f), 1.f);

    // The top half of the travel spans 6 dB, not the 40 a straight decibel scale would.
    EXPECT_GT(SettingsMenu::SliderToDecibels(0.5f), -7.f);
}

TEST_F(SettingsTest, TheMenuRunsItsVolumeSlidersFromSilenceToFull) {
    GameData::musicVolume = -6.0206f;
    GameObject& panel = OpenSettings();
    for (const char* row : {"Master", "Music", "Effects"}) {
        Slider& slider = SliderOf(panel, row);
        EXPECT_EQ(slider.minValue(), 0.f) << row;
        EXPECT_EQ(slider.maxValue(), 1.f) << row;
        EXPECT_TRUE(slider.onValueChanged.bindings().empty()) << row << ": the scene's binding would pass travel as decibels";
    }
    EXPECT_NEAR(SliderOf(panel, "Music").value(), 0.5f, 1e-4f);
    EXPECT_NEAR(SliderOf(panel, "Music").normalizedValue(), 0.5f, 1e-4f) << "the handle stands half way";

    // Closed, the panel's sliders no longer reach the menu; opened again, once each.
    panel.transform().Find("Window/Close")->gameObject().GetComponent<Button>()->Press();
    OpenSettings();
    LogCapture log;
    SliderOf(panel, "Music").SetValue(0.1f);
    EXPECT_FLOAT_EQ(GameData::musicVolume, -20.f);
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
}

TEST_F(SettingsTest, AScenesStartAppliesTheStoredVolumesAndTheCameraItsDistance) {
    GameData::masterVolume = -3.f;
    GameData::musicVolume = -6.f;
    GameData::SFXVolume = -9.f;
    GameData::farClipPlane = 40.f; // quality 0 saved last time
    auto* start = tw.Create("Settings").AddComponent<SettingOnStart>();
    start->audioMixer = AudioSystem::Of(tw.world).FindMixer("Main");
    start->controllerAudioMixer = AudioSystem::Of(tw.world).FindMixer("Controller");
    tw.Step();
    EXPECT_FLOAT_EQ(Parameter("Main", "MasterVolume"), -3.f);
    EXPECT_FLOAT_EQ(Parameter("Main", "MusicVolume"), -6.f);
    EXPECT_FLOAT_EQ(Parameter("Main", "SFXVolume"), -9.f);
    EXPECT_FLOAT_EQ(Parameter("Controller", "SFXVolume"), -9.f);
    EXPECT_FLOAT_EQ(camera->farClipPlane, 40.f);

    // A scene started without the start-up has no distance yet: the camera keeps its own.
    GameData::farClipPlane = 0.f;
    GameObject& other = tw.Create("Other Camera");
    auto* second = other.AddComponent<Camera>();
    other.AddComponent<CameraSettings>();
    tw.Step();
    EXPECT_FLOAT_EQ(second->farClipPlane, 1000.f);
}

TEST_F(SettingsTest, MuteSilencesEverythingAndSwitchesTheIcon) {
    GameObject& panel = OpenSettings();
    GameObject& mute = panel.transform().Find("Window/Mute")->gameObject();
    GameObject& on = mute.transform().Find("SoundOn")->gameObject();
    GameObject& off = mute.transform().Find("SoundOff")->gameObject();
    EXPECT_TRUE(on.activeSelf());
    EXPECT_FALSE(off.activeSelf());

    mute.GetComponent<Button>()->Press();
    EXPECT_TRUE(GameData::isSoundMuted);
    EXPECT_FLOAT_EQ(AudioListener::volume(), 0.f);
    EXPECT_FALSE(on.activeSelf());
    EXPECT_TRUE(off.activeSelf());

    // The panel shown again shows the mute as it stands.
    panels->HideLastPanel();
    OpenSettings();
    EXPECT_TRUE(off.activeSelf());
    mute.GetComponent<Button>()->Press();
    EXPECT_FALSE(GameData::isSoundMuted);
    EXPECT_FLOAT_EQ(AudioListener::volume(), 1.f);
    EXPECT_TRUE(on.activeSelf());
}

TEST_F(SettingsTest, AMuteButtonWithoutASoundControllerChangesNothing) {
    GameObject& button = tw.Create("Mute");
    button.AddComponent<Button>();
    button.AddComponent<MuteButton>();
    tw.Step();
    LogCapture log;
    button.GetComponent<Button>()->Press();
    EXPECT_FALSE(GameData::isSoundMuted);
    EXPECT_FLOAT_EQ(AudioListener::volume(), 1.f);
    EXPECT_TRUE(log.Contains("no SoundController"));
}

} // namespace
} // namespace hp::test
