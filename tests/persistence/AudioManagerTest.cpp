/*
 * Checks how sounds get their audio sources, are played and stopped by name, and how one manager
 * and one background theme outlast any later copies. AudioManagerTest takes its manager either
 * from the game's content or from records written in the test; in both cases a frame has to pass
 * before the sources exist. BackgroundMusicTest needs no content: its handler sits beside a source
 * of its own and picks it up after a delay. Time moves only through Step and RunFor on the
 * fixture's world, so playback positions can be compared with the time that was run.
 */
#include "persistence/AudioManager.h"
#include "persistence/BackgroundMusicHandler.h"
#include "persistence/PlaySound.h"

#include "platform/content/Template.h"
#include "platform/object/Scene.h"
#include "platform/ui/Widgets.h"
#include "support/ContentRootScope.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hp {
namespace {

// A clip with a chosen length and no content file behind it, enough for tests that look at play
// state, position and copied settings.
std::shared_ptr<const AudioClip> Silent(const char* name, float seconds) {
    return AudioClip::CreateSilent(name, 44100, 1, seconds);
}

// Each test gets a world of its own. The helpers that return a manager have already run its first
// frame, so tests about the time before that frame must build theirs by hand.
class AudioManagerTest : public ::testing::Test {
public:
    /// The game's own manager, as content sets it up, after its first frame.
    AudioManager& GameManager() {
        GameObject* object = Template("AudioManager").Instantiate();
        EXPECT_NE(object, nullptr);
        tw.Step();
        return *object->GetComponent<AudioManager>();
    }
    /// A manager built in code from (name, clip) pairs, after its first frame.
    AudioManager& ManagerOf(std::vector<Sound> sounds, const char* name = "AudioManager") {
        // The list has to be filled before the step, because the first frame makes one source for
        // each record it finds there.
        auto* manager = tw.Create(name).AddComponent<AudioManager>();
        manager->sounds = std::move(sounds);
        tw.Step();
        return *manager;
    }
    // Meant for a manager past its first frame, since the source is dereferenced unchecked. An
    // index outside the list makes at() throw.
    static AudioSource& SourceOf(AudioManager& m, int i) { return *m.sounds.at(i).source; }
    /// Names of the sounds whose sources are playing, in list order.
    static std::vector<std::string> Playing(AudioManager& m) {
        std::vector<std::string> names;
        // A record without a source counts as silent, so this also works before the first frame.
        for (const Sound& s : m.sounds)
            if (s.source && s.source->isPlaying()) names.push_back(s.name);
        return names;
    }
    AudioMixerGroup* Group(const char* path) { return AudioSystem::Of(tw.world).FindGroup(path); }

    test::ContentRootScope root_{HALLPASS_CONTENT_DIR}; // before the world, so that it outlives it
    test::TestWorld tw;
};

using Names = std::vector<std::string>;

// --- the game's sound list ---

// Every name the game's code plays resolves, music in the music group and effects in the effects group, so
// that the volume settings reach them.
TEST_F(AudioManagerTest, GameListHasEverySoundTheCodePlaysInItsGroup) {
    AudioManager& audio = GameManager();
    struct Case {
        const char* name;
        const char* group;
        bool loop;
    };
    const Case cases[] = {{"MainMusic", "Master/Music", true},      {"VictoryMusic", "Master/Music", false},
                          {"GameOverMusic", "Master/Music", false}, {"ButtonSound", "Master/SFX", false},
                          {"PickUpSound", "Master/SFX", false},     {"AttackSound", "Master/SFX", false},
                          {"DoorOpenSound", "Master/SFX", false},   {"FemaleDeathSound", "Master/SFX", false},
                          {"MaleDeathSound", "Master/SFX", false}};
    // Equal sizes rule out extra sounds as well as missing ones: a sound added to the content
    // needs a row in this table.
    ASSERT_EQ(audio.sounds.size(), std::size(cases));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Searched by name, so this test does not pin the order of the content's list, though
        // others below use fixed positions in it.
        auto found = std::find_if(audio.sounds.begin(), audio.sounds.end(),
                                  [&](const Sound& s) { return s.name == c.name; });
        ASSERT_NE(found, audio.sounds.end());
        ASSERT_TRUE(found->source);
        const AudioSource& source = *found->source;
        EXPECT_EQ(&source.gameObject(), &audio.gameObject()) << "the sources live on the manager's object";
        ASSERT_TRUE(source.clip);
        EXPECT_EQ(source.clip->name(), c.name);
        // Compares the group objects themselves, so a group of the same name in another mixer
        // would not do.
        EXPECT_EQ(source.outputAudioMixerGroup, Group(c.group));
        EXPECT_EQ(source.loop, c.loop);
        EXPECT_FALSE(source.isPlaying()) << "nothing plays until it is asked for";
    }
}

TEST_F(AudioManagerTest, StartUpCopiesEachRecordIntoItsOwnSource) {
    // The empty braces are the source, which the manager fills in. The two records differ in every
    // value, such as volume 0.25 against 0.75 and pitch 1.5 against 0.5, so a source set up from
    // the wrong record or field shows.
    AudioManager& audio =
        ManagerOf({{"Tick", Silent("tick", 0.2f), 0.25f, 1.5f, {}, Group("Master/SFX"), false},
                   {"Hum", Silent("hum", 2.f), 0.75f, 0.5f, {}, Group("Master/Music"), true}});
    const auto sources = audio.GetComponents<AudioSource>();
    ASSERT_EQ(sources.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        const Sound& s = audio.sounds[i];
        SCOPED_TRACE(s.name);
        EXPECT_EQ(s.source.get(), sources[i]) << "one source per sound, in list order";
        EXPECT_EQ(s.source->clip, s.clip);
        EXPECT_EQ(s.source->volume, s.volume);
        EXPECT_EQ(s.source->pitch, s.pitch);
        EXPECT_EQ(s.source->loop, s.loop);
        EXPECT_EQ(s.source->outputAudioMixerGroup, s.mixerGroup);
    }
}

// --- play and stop by name ---

TEST_F(AudioManagerTest, PlayAndStopActOnTheNamedSoundOnly) {
    test::LogCapture log;
    AudioManager& audio = GameManager();
    audio.Play("ButtonSound");
    audio.Play("MainMusic");
    // MainMusic comes first although it was started second, because Playing follows the list and
    // not the order of the calls.
    EXPECT_EQ(Playing(audio), (Names{"MainMusic", "ButtonSound"}));
    audio.Stop("MainMusic");
    EXPECT_EQ(Playing(audio), (Names{"ButtonSound"}));
    EXPECT_TRUE(log.Contains("Play"));
    EXPECT_TRUE(log.Contains("Stop"));
    EXPECT_FALSE(log.Contains("not found"));
}

TEST_F(AudioManagerTest, UnknownOrMiscasedNameWarnsAndChangesNothing) {
    AudioManager& audio = GameManager();
    audio.Play("MainMusic");
    for (const char* name : {"Nope", "mainmusic", ""}) {
        SCOPED_TRACE(name);
        // Made anew for each name and after MainMusic was started, so the four expected lines are
        // all that one Play and one Stop write. The method's name is logged first, then the
        // warning.
        test::LogCapture log;
        audio.Play(name);
        audio.Stop(name);
        EXPECT_EQ(log.lines, (Names{"Play", "Sound: " + std::string(name) + " not found!", "Stop",
                                    "Sound: " + std::string(name) + " not found!"}));
        EXPECT_EQ(Playing(audio), (Names{"MainMusic"}));
    }
}

TEST_F(AudioManagerTest, OnlyTheFirstOfTwoEqualNamesIsEverPlayedOrStopped) {
    // The lookup ends at the first match, so a second record of the same name gets a source but
    // cannot be reached by name.
    AudioManager& audio = ManagerOf({{"Bell", Silent("a", 1.f), 1.f, 1.f, {}, nullptr, false},
                                     {"Bell", Silent("b", 1.f), 1.f, 1.f, {}, nullptr, false}});
    audio.Play("Bell");
    EXPECT_TRUE(SourceOf(audio, 0).isPlaying());
    EXPECT_FALSE(SourceOf(audio, 1).isPlaying());

    SourceOf(audio, 1).Play(); // started some other way: Stop by name still reaches only the first
    audio.Stop("Bell");
    EXPECT_FALSE(SourceOf(audio, 0).isPlaying());
    EXPECT_TRUE(SourceOf(audio, 1).isPlaying());
}

TEST_F(AudioManagerTest, PlayingMainMusicAgainRestartsItFromTheBeginning) {
    AudioManager& audio = GameManager();
    AudioSource& music = *audio.sounds[0].source;
    ASSERT_EQ(audio.sounds[0].name, "MainMusic");
    audio.Play("MainMusic");
    tw.RunFor(3.f);
    ASSERT_NEAR(music.time(), 3.f, 0.02f);
    audio.Play("MainMusic"); // the scene loader does this after every load
    EXPECT_TRUE(music.isPlaying());
    // Exactly zero, since no frame runs between the second Play and this check.
    EXPECT_EQ(music.time(), 0.f);
    tw.RunFor(0.5f);
    EXPECT_NEAR(music.time(), 0.5f, 0.02f);
}

TEST_F(AudioManagerTest, MainMusicLoopsPastTheEndOfItsClip) {
    AudioManager& audio = GameManager();
    AudioSource& music = *audio.sounds[0].source;
    const float length = music.clip->length();
    audio.Play("MainMusic");
    // Runs one second past the end: a 10 s clip would stand at 1 s after 11 s, where a clip that
    // does not loop would have stopped.
    tw.RunFor(length + 1.f);
    EXPECT_TRUE(music.isPlaying());
    EXPECT_NEAR(music.time(), 1.f, 0.05f) << "wrapped round to the start";

    audio.Play("ButtonSound"); // an effect does not loop
    // Position 3 has to hold ButtonSound, as it does in the table above, or the wait would be
    // measured by another sound's length.
    tw.RunFor(audio.sounds[3].source->clip->length() + 0.1f);
    EXPECT_EQ(Playing(audio), (Names{"MainMusic"}));
}

// Asked for before its first frame the manager has no sources yet; it must not fall over.
TEST_F(AudioManagerTest, PlayBeforeTheFirstFrameWarnsAndPlaysNothing) {
    // Built without ManagerOf, which would already run the first frame.
    auto* audio = tw.Create("AudioManager").AddComponent<AudioManager>();
    audio->sounds = {{"Bell", Silent("a", 1.f), 1.f, 1.f, {}, nullptr, false}};
    test::LogCapture log;
    audio->Play("Bell");
    audio->Stop("Bell");
    EXPECT_TRUE(log.Contains("Sound: Bell has no source yet"));
    // The early calls leave no trace: once the first frame has made the source, the same manager
    // plays normally.
    tw.Step();
    audio->Play("Bell");
    EXPECT_TRUE(audio->sounds[0].source->isPlaying());
}

// --- one manager for the whole game ---

TEST_F(AudioManagerTest, ManagerOfALaterSceneGoesAndTheFirstKeepsPlaying) {
    Scene& startUp = tw.world.CreateScene("StartUp", 0);
    tw.world.SetActiveScene(startUp);
    // Instantiated into the start-up scene, the manager has moved to the persistent scene by the
    // end of its first frame. That is why unloading the start-up scene below does not take it
    // along.
    AudioManager& first = GameManager();
    ASSERT_EQ(AudioManager::Instance(), &first);
    EXPECT_EQ(&first.gameObject().scene(), &tw.world.persistentScene());
    first.Play("MainMusic");

    tw.world.UnloadScene(startUp);
    Scene& menu = tw.world.CreateScene("Menu", 1);
    tw.world.SetActiveScene(menu);
    // Instantiated directly because GameManager would step and then reach into an object that is
    // already destroyed.
    GameObject* copy = Template("AudioManager").Instantiate();
    ASSERT_NE(copy, nullptr);
    // A Ref turns false when its object is destroyed, whereas the plain pointer could no longer be
    // tested after the step.
    Ref<GameObject> copyRef(copy);
    tw.Step();

    EXPECT_FALSE(copyRef) << "the copy is gone by the end of its first frame";
    EXPECT_EQ(AudioManager::Instance(), &first);
    // Nine is the number of records in the game's list; a copy that added its own sources to the
    // first manager would make it more.
    EXPECT_EQ(first.GetComponents<AudioSource>().size(), 9u) << "the first manager's sources, no more";
    EXPECT_EQ(Playing(first), (Names{"MainMusic"})) << "music goes on across the load";
    EXPECT_GT(first.sounds[0].source->time(), 0.f);
}

// --- the click sound ---

TEST_F(AudioManagerTest, PlaySoundPlaysItsSoundOnEveryClickOfItsButton) {
    AudioManager& audio = GameManager();
    GameObject& object = tw.Create("LoadButton");
    auto* button = object.AddComponent<Button>();
    object.AddComponent<PlaySound>()->soundID = "ButtonSound";
    button->Press();
    EXPECT_EQ(Playing(audio), Names{}) << "it listens from its first frame on";

    tw.Step();
    button->Press();
    EXPECT_EQ(Playing(audio), (Names{"ButtonSound"}));
    tw.RunFor(1.f);
    button->Press();
    EXPECT_EQ(Playing(audio), (Names{"ButtonSound"}));
    // Still one listener after all those frames and clicks, so one click asks for the sound once.
    EXPECT_EQ(button->onClick.listenerCount(), 1u);
}

// --- the background theme ---

class BackgroundMusicTest : public ::testing::Test {
public:
    /// A handler with a theme of its own on its object.
    BackgroundMusicHandler& Handler(const char* name = "BackgroundMusic") {
        // The handler looks for its source on its own object, so both go on the same one.
        GameObject& object = tw.Create(name);
        auto* theme = object.AddComponent<AudioSource>();
        // Leaves starting the theme to the handler; otherwise a playing source would prove nothing
        // about it.
        theme->playOnAwake = false;
        theme->loop = true;
        // Longer than any run in these tests, so the position does not wrap and can be compared
        // directly.
        theme->clip = Silent("theme", 30.f);
        return *object.AddComponent<BackgroundMusicHandler>();
    }
    test::TestWorld tw;
};

TEST_F(BackgroundMusicTest, ThemeStartsTwoSecondsAfterCreation) {
    BackgroundMusicHandler& handler = Handler();
    // Both hold without a frame having run: the handler registers and moves to the persistent
    // scene as it is created.
    EXPECT_EQ(BackgroundMusicHandler::Instance(), &handler);
    EXPECT_EQ(&handler.gameObject().scene(), &tw.world.persistentScene());
    // Stops just short of the two seconds; the next run ends at 2.1 s, just past them. Until then
    // mainTheme is empty, so it has to be tested before use.
    tw.RunFor(1.9f);
    EXPECT_FALSE(handler.mainTheme);
    tw.RunFor(0.2f);
    ASSERT_TRUE(handler.mainTheme);
    EXPECT_EQ(handler.mainTheme.get(), handler.GetComponent<AudioSource>());
    EXPECT_TRUE(handler.mainTheme->isPlaying());
}

TEST_F(BackgroundMusicTest, LaterHandlerDestroysItselfAndDoesNotRestartTheTheme) {
    BackgroundMusicHandler& first = Handler();
    tw.RunFor(3.f);
    ASSERT_TRUE(first.mainTheme && first.mainTheme->isPlaying());
    // About 1 s, as the theme starts 2 s into a run of 3 s. After 3 s more it should stand near 4
    // s.
    const float played = first.mainTheme->time();

    BackgroundMusicHandler& copy = Handler("BackgroundMusic (copy)");
    Ref<GameObject> copyRef(&copy.gameObject());
    // Longer than the two-second delay, so a copy that stayed alive would have started its theme
    // by now.
    tw.RunFor(3.f);
    EXPECT_FALSE(copyRef);
    EXPECT_EQ(BackgroundMusicHandler::Instance(), &first);
    EXPECT_NEAR(first.mainTheme->time(), played + 3.f, 0.05f) << "not started over";
}

TEST_F(BackgroundMusicTest, HandlerWithoutASourceWarns) {
    test::LogCapture log;
    tw.Create("BackgroundMusic").AddComponent<BackgroundMusicHandler>();
    // The source is looked up only when the delay is over, so the warning cannot be expected
    // earlier.
    tw.RunFor(2.1f);
    EXPECT_TRUE(log.Contains("has no audio source to play"));
}

} // namespace
} // namespace hp
