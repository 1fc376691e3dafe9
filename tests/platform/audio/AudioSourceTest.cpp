/*
 * Checks when a source starts, holds its position, rewinds and ends, and how its fields are read
 * from content. The clips are silent, since the tests look at isPlaying and time and not at mixed
 * samples. Playback is driven by tw.Step, whose frames last 1/60 s, so 6 steps add 0.1 s at pitch
 * 1. The last test calls the registered field readers directly instead of loading a scene.
 */
#include "AudioTestSupport.h"
#include "platform/content/Registry.h"
#include "platform/time/Time.h"

namespace hp::test {

using AudioSourceTest = AudioTest;

TEST_F(AudioSourceTest, PlayRestartsFromTheStartWhetherPlayingOrPaused) {
    AudioSource& s = Speaker(SilentClip(1.f));
    s.Play();
    EXPECT_TRUE(s.isPlaying());
    tw.Step(30);
    EXPECT_NEAR(s.time(), 0.5f, 1e-4f);

    s.Play();
    EXPECT_TRUE(s.isPlaying());
    EXPECT_EQ(s.time(), 0.f);
    tw.Step(6);
    EXPECT_NEAR(s.time(), 0.1f, 1e-4f);

    s.Pause();
    tw.Step(6);
    s.Play(); // not a resume
    tw.Step(6);
    // Resuming would give 0.2 s, 0.1 from before the pause and 0.1 after it; 0.1 shows that Play
    // began anew.
    EXPECT_NEAR(s.time(), 0.1f, 1e-4f);
}

TEST_F(AudioSourceTest, SourceThatDoesNotLoopStopsAtTheClipEnd) {
    AudioSource& s = Speaker(SilentClip(0.5f));
    s.Play();
    // The clip is 30 frames long: after 29 the source is still playing, and after 31 it is past
    // the end.
    tw.Step(29);
    EXPECT_TRUE(s.isPlaying());
    EXPECT_NEAR(s.time(), 29.f / 60.f, 1e-4f);
    tw.Step(2);
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(s.time(), 0.f);
    tw.Step(30);
    EXPECT_FALSE(s.isPlaying()); // an ended source stays stopped
}

TEST_F(AudioSourceTest, LoopingSourceKeepsPlayingAndWraps) {
    AudioSource& s = Speaker(SilentClip(0.41f)); // not a whole number of frames: the wrap keeps the rest
    s.loop = true;
    s.Play();
    tw.Step(45);
    EXPECT_TRUE(s.isPlaying());
    // 45 frames are 0.75 s; the wrap takes off one clip length and leaves 0.34 s. Going back to 0
    // instead would make a loop drift.
    EXPECT_NEAR(s.time(), 0.75f - 0.41f, 1e-4f);
    tw.Step(600);
    EXPECT_TRUE(s.isPlaying());
    EXPECT_GE(s.time(), 0.f);
    EXPECT_LT(s.time(), 0.41f);
}

TEST_F(AudioSourceTest, StopRewindsAndStaysStopped) {
    AudioSource& s = Speaker(SilentClip(1.f));
    s.loop = true;
    s.Play();
    tw.Step(10);
    s.Stop();
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(s.time(), 0.f);
    tw.Step(10);
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(s.time(), 0.f);
}

TEST_F(AudioSourceTest, PauseHoldsThePositionAndUnPauseCarriesOn) {
    AudioSource& s = Speaker(SilentClip(1.f));
    s.UnPause(); // not paused: nothing starts
    EXPECT_FALSE(s.isPlaying());
    s.Play();
    tw.Step(12);
    s.Pause();
    EXPECT_FALSE(s.isPlaying());
    tw.Step(30);
    EXPECT_NEAR(s.time(), 0.2f, 1e-4f);
    s.UnPause();
    EXPECT_TRUE(s.isPlaying());
    tw.Step(6);
    EXPECT_NEAR(s.time(), 0.3f, 1e-4f);
}

// Playback follows real time times pitch; the game's pause (time scale 0) does not stop sound.
TEST_F(AudioSourceTest, PlaybackRunsOnRealTimeAtThePitchRate) {
    struct Case {
        float timeScale, pitch;
        int frames;
        float expected;
    };
    // The position is frames / 60 * pitch whatever the time scale, so 15 frames at pitch 2 give
    // 0.5 s. At pitch 0 or -1 the source counts as playing but stays at 0.
    const Case cases[] = {{1.f, 1.f, 30, 0.5f}, {0.f, 1.f, 30, 0.5f}, {0.25f, 1.f, 30, 0.5f},
                          {1.f, 2.f, 15, 0.5f}, {1.f, 0.f, 30, 0.f},  {1.f, -1.f, 30, 0.f}};
    for (const Case& c : cases) {
        SCOPED_TRACE("time scale " + std::to_string(c.timeScale) + ", pitch " + std::to_string(c.pitch));
        AudioSource& s = Speaker(SilentClip(2.f));
        s.pitch = c.pitch;
        // The time scale is static and not tied to a source, so each case sets its own; the last
        // three leave it at 1.
        Time::SetTimeScale(c.timeScale);
        s.Play();
        tw.Step(c.frames);
        EXPECT_TRUE(s.isPlaying());
        EXPECT_NEAR(s.time(), c.expected, 1e-4f);
        s.Stop();
    }
}

TEST_F(AudioSourceTest, SourceWithoutClipWarnsAndDoesNothing) {
    LogCapture log;
    AudioSource& s = Speaker(nullptr, "Door");
    s.Play();
    EXPECT_FALSE(s.isPlaying());
    EXPECT_TRUE(log.Contains("AudioSource on \"Door\": no clip to play"));
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    tw.Step(5);
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(s.time(), 0.f);

    s.clip = AudioClip::CreateSilent("nothing", 44100, 1, 0.f); // a clip of no length cannot play either
    s.Play();
    EXPECT_FALSE(s.isPlaying());
    EXPECT_TRUE(log.Contains("is empty"));
}

TEST_F(AudioSourceTest, DisablingStopsAndEnablingPlaysOnAwake) {
    LogCapture log;
    AudioSource& s = Speaker(SilentClip(1.f));
    s.Play();
    tw.Step(10);
    s.SetEnabled(false);
    // Disabling acts like Stop and goes back to 0, where Pause would hold the position.
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(s.time(), 0.f);

    s.Play();
    EXPECT_FALSE(s.isPlaying());
    EXPECT_TRUE(log.Contains("cannot play while disabled"));

    s.SetEnabled(true); // playOnAwake
    EXPECT_TRUE(s.isPlaying());
    tw.Step(6);
    EXPECT_NEAR(s.time(), 0.1f, 1e-4f);

    s.gameObject().SetActive(false);
    EXPECT_FALSE(s.isPlaying());
    // An inactive object's source is no longer counted by the audio system, whereas one that is
    // merely not playing still is.
    EXPECT_EQ(audio().sourceCount(), 0u);
}

TEST_F(AudioSourceTest, ChangingTheClipStopsUnlessPlayFollows) {
    AudioSource& s = Speaker(SilentClip(1.f));
    s.Play();
    tw.Step(10);
    // The new clip has the same length but is another object, and that is enough to stop playback
    // by the next step.
    s.clip = SilentClip(1.f);
    tw.Step(1);
    EXPECT_FALSE(s.isPlaying());

    s.clip = SilentClip(2.f);
    // Play comes after the assignment and before the next step, so the change of clip must not
    // cancel this new start.
    s.Play();
    tw.Step(6);
    EXPECT_TRUE(s.isPlaying());
    EXPECT_NEAR(s.time(), 0.1f, 1e-4f);
}

// Sources swap voice slots when others go away; each must keep its own playback.
TEST_F(AudioSourceTest, SourcesKeepTheirOwnPlaybackWhenOthersAreRemoved) {
    AudioSource& a = Speaker(SilentClip(1.f), "A");
    AudioSource& b = Speaker(SilentClip(5.f), "B");
    AudioSource& c = Speaker(SilentClip(5.f), "C");
    a.Play();
    tw.Step(6);
    c.Play();
    tw.Step(6);
    // c started 6 steps after a, so here a is at 0.2 s and c at 0.1 s. Six steps later c has to
    // show 0.2; 0.3 would be a's playback carried on under c. b was never started and must not
    // begin to play.
    tw.world.Destroy(a.gameObject());
    tw.Step(6);
    EXPECT_FALSE(b.isPlaying());
    EXPECT_TRUE(c.isPlaying());
    EXPECT_NEAR(c.time(), 0.2f, 1e-4f);
    EXPECT_EQ(audio().sourceCount(), 2u);
}

// --- content ---

TEST_F(AudioSourceTest, ContentNamesClipsAndMixerGroups) {
    AudioClip::Register(AudioClip::CreateSilent("test.audio.DoorOpenSound", 44100, 1, 0.8f));
    const TypeInfo* type = Registry::Find("AudioSource");
    ASSERT_NE(type, nullptr);
    AudioSource& s = Speaker(nullptr, "Door");
    FieldReader reader("scenes/test.json", "School/Door");
    auto read = [&](const char* field, const Json& value) {
        // The reader supplies the place named in error messages, so the field has to be set before
        // the read; the message checked below includes field "clip".
        reader.SetField(field);
        type->FindField(field)->read(s, value, reader);
    };

    read("clip", "test.audio.DoorOpenSound");
    read("outputAudioMixerGroup", "Controller:Master/SFX");
    ASSERT_NE(s.clip, nullptr);
    EXPECT_EQ(s.clip->length(), 0.8f);
    ASSERT_NE(s.outputAudioMixerGroup, nullptr);
    EXPECT_EQ(&s.outputAudioMixerGroup->audioMixer(), audio().FindMixer("Controller"));

    try {
        read("clip", "DoorOpenSund");
        FAIL() << "an unknown clip must stop the load";
    } catch (const ContentError& e) {
        EXPECT_NE(std::string(e.what()).find("scenes/test.json: object \"School/Door\", field \"clip\""),
                  std::string::npos)
            << e.what();
        EXPECT_NE(std::string(e.what()).find("unknown audio clip \"DoorOpenSund\""), std::string::npos);
    }
    // An unknown mixer group in content throws, although FindGroup itself just returns null for
    // the same name.
    EXPECT_THROW(read("outputAudioMixerGroup", "Master/Voices"), ContentError);
}

} // namespace hp::test
