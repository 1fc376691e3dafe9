// The school day's theme as the game ships it: started from the start-up scene, it plays on through the
// loads of the menu and a level without starting over, at the music volume of the settings.

#include "persistence/BackgroundMusicHandler.h"

#include "level/LevelSceneFrame.h"
#include "level/SceneLoader.h"
#include "persistence/GameData.h"
#include "platform/app/SceneManager.h"
#include "platform/audio/Audio.h"
#include "platform/object/GameObject.h"
#include "platform/object/Scene.h"
#include "platform/object/World.h"
#include "support/ContentRootScope.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <string>

namespace hp {
namespace {

class BackgroundMusicSceneTest : public ::testing::Test {
public:
    /// Frames until the active scene is `buildIndex`; false after 10 s.
    bool StepUntilScene(int buildIndex) {
        for (int i = 0; i < 600 && tw.world.activeScene().buildIndex() != buildIndex; ++i) tw.Step();
        return tw.world.activeScene().buildIndex() == buildIndex;
    }

    test::ContentRootScope root{HALLPASS_CONTENT_DIR}; // before the world, so that it outlives it
    test::TestWorld tw{3};
    test::ScratchDataFolder data{"backgroundmusic"};
};

TEST_F(BackgroundMusicSceneTest, TheThemeStartedAtStartUpPlaysOnThroughTheMenuAndALevel) {
    ASSERT_TRUE(SceneManager::Of(tw.world).LoadScene(0)) << SceneManager::Of(tw.world).lastError();
    ASSERT_TRUE(StepUntilScene(1)) << "the start-up never reached the menu";
    tw.RunFor(2.5f);
    BackgroundMusicHandler* handler = BackgroundMusicHandler::Instance();
    ASSERT_NE(handler, nullptr) << "the start-up scene holds no theme";
    EXPECT_EQ(&handler->gameObject().scene(), &tw.world.persistentScene()) << "the theme would end with its scene";
    ASSERT_TRUE(handler->mainTheme);
    AudioSource& theme = *handler->mainTheme;
    ASSERT_TRUE(theme.clip);
    EXPECT_EQ(theme.clip->name(), "SchoolDayTheme");
    EXPECT_TRUE(theme.loop) << "the theme ends after one round";
    EXPECT_GT(theme.clip->length(), 5.f) << "a theme of some seconds";
    EXPECT_TRUE(theme.isPlaying());

    // The menu's level button and the load: the level scene replaces the menu; the theme goes on.
    const float before = theme.time();
    GameData::currentLevel = 0;
    ASSERT_NE(SceneLoader::Instance(), nullptr);
    SceneLoader::Instance()->LoadSceneByIndex(2);
    ASSERT_TRUE(StepUntilScene(2)) << "the level scene never loaded";
    tw.RunFor(1.f);
    EXPECT_EQ(BackgroundMusicHandler::Instance(), handler) << "a second handler took over";
    ASSERT_TRUE(handler->mainTheme);
    EXPECT_EQ(handler->mainTheme.get(), &theme);
    EXPECT_TRUE(theme.isPlaying()) << "the scene load stopped the theme";
    EXPECT_EQ(tw.world.FindObjectsOfType<BackgroundMusicHandler>().size(), 1u);
    const float played = theme.time() - before;
    const float length = theme.clip->length();
    EXPECT_TRUE(played > 0.5f || played + length > 0.5f) << "the theme started over with the load";

    // Routed to the music volume: the settings' music slider silences it, the effects slider does not.
    AudioMixer* mixer = AudioSystem::Of(tw.world).FindMixer("Main");
    ASSERT_NE(mixer, nullptr);
    ASSERT_NE(theme.outputAudioMixerGroup, nullptr) << "the theme plays past the mixer";
    EXPECT_EQ(&theme.outputAudioMixerGroup->audioMixer(), mixer);
    float music = 0.f, sfx = 0.f;
    ASSERT_TRUE(mixer->GetFloat("MusicVolume", music) && mixer->GetFloat("SFXVolume", sfx));
    const float full = theme.outputAudioMixerGroup->gain();
    mixer->SetFloat("SFXVolume", -80.f);
    EXPECT_FLOAT_EQ(theme.outputAudioMixerGroup->gain(), full) << "the effects volume turns the theme down";
    mixer->SetFloat("MusicVolume", -80.f);
    EXPECT_LT(theme.outputAudioMixerGroup->gain(), 1e-3f * full) << "the music volume leaves the theme playing loud";
    mixer->SetFloat("MusicVolume", music);
    mixer->SetFloat("SFXVolume", sfx);
}

} // namespace
} // namespace hp
