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
    EXPECT_FLOAT_EQ(SliderOf(panel, "Master").value(), -10.f);
    EXPECT_FLOAT_EQ(SliderOf(panel, "Music").value(), -20.f);
    EXPECT_FLOAT_EQ(SliderOf(panel, "Effects").value(), -30.f);
    EXPECT_FLOAT_EQ(camera->farClipPlane, 40.f);

    LogCapture log;
    SliderOf(panel, "Effects").SetValue(-5.f);
    EXPECT_FLOAT_EQ(GameData::SFXVolume, -5.f);
    EXPECT_FLOAT_EQ(Parameter("Main", "SFXVolume"), -5.f);
    EXPECT_FLOAT_EQ(Parameter("Controller", "SFXVolume"), -5.f) << "the movement controller's sounds too";
    EXPECT_TRUE(log.Contains("SFXVolume: -5"));
    SliderOf(panel, "Music").SetValue(-7.5f);
    EXPECT_FLOAT_EQ(GameData::musicVolume, -7.5f);
    EXPECT_FLOAT_EQ(Parameter("Main", "MusicVolume"), -7.5f);
    SliderOf(panel, "Master").SetValue(-2.f);
    EXPECT_FLOAT_EQ(GameData::masterVolume, -2.f);
    EXPECT_FLOAT_EQ(Parameter("Main", "MasterVolume"), -2.f);
    EXPECT_FLOAT_EQ(GameData::SFXVolume, -5.f);
    EXPECT_FLOAT_EQ(GameData::musicVolume, -7.5f);
    EXPECT_FLOAT_EQ(Parameter("Controller", "SFXVolume"), -5.f);

    // Reopened after a restart's reset of the quality (start-up sets 1): the distance goes back to 500.
    panel.transform().Find("Window/Close")->gameObject().GetComponent<Button>()->Press();
    GameData::qualityIndex = 1;
    OpenSettings();
    EXPECT_FLOAT_EQ(camera->farClipPlane, 500.f);
    EXPECT_FLOAT_EQ(Parameter("Main", "MasterVolume"), -2.f);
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
